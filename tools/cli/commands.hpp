#pragma once
// nook-cli's commands. Each takes the words after its name and returns the exit status: 0 done,
// 1 failed (the failure printed), 2 misused (usage printed by main).
#include <string>
#include <vector>

namespace nook::cli {

using Args = std::vector<std::string>;
inline constexpr int kUsage = 2;

int validateCommand(const Args& args);
int checkCommand(const Args& args);
int bundleCommand(const Args& args);
int publishCommand(const Args& args);
int benchCommand(const Args& args);
int benchWorldCommand(const Args& args);
int benchCatCommand(const Args& args);
int skyCommand(const Args& args);
int weatherCommand(const Args& args);
int seasonCommand(const Args& args);
int renderCommand(const Args& args);
int catCommand(const Args& args);
int benchFrameCommand(const Args& args);
int benchJsonCommand(const Args& args);

}  // namespace nook::cli

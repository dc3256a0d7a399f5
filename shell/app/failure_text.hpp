#pragma once
// The text the window shows in place of a page whose web process keeps dying. The page cannot
// say it then, so the shell reads the message from the carried bundle's locale files, in the
// locale the page chooses for the same preferred languages.
#include <string>
#include <vector>

#include "app/file_table.hpp"

namespace nook::shell {

inline constexpr const char* kStoppedKey = "shell.stopped";

// `preferred` are language tags, most wanted first ("de-AT", "en"). Falls back to `en-US`'s
// message, and to English built in when the table holds no readable message at all.
std::string stoppedWorkingText(const FileTable& files, const std::vector<std::string>& preferred,
                               const std::string& productName);

// POSIX locale names as the system lists them ("de_AT.UTF-8", "de", "C") as language tags,
// in order and without repeats; "C" and "POSIX" name no language.
std::vector<std::string> languageTagsOf(const std::vector<std::string>& localeNames);

}  // namespace nook::shell

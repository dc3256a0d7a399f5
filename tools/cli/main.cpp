// nook-cli: the developer's tool for content. Each command prints its result and exits 0, or
// prints the failure and exits 1; a misused command line exits 2.
#include <iostream>
#include <map>
#include <string>

#include "cli/commands.hpp"

namespace {

// Maps the first word of the command line to its handler. The bench variants have no entries of
// their own: "bench json" reaches benchCommand with "json" as its first argument.
const std::map<std::string, int (*)(const nook::cli::Args&)>& commands() {
  // Built on the first call and kept until exit, so the returned reference stays valid and main
  // can compare find() from one call with end() from another.
  static const std::map<std::string, int (*)(const nook::cli::Args&)> table = {
      {"validate", nook::cli::validateCommand},
      {"check", nook::cli::checkCommand},
      {"bundle", nook::cli::bundleCommand},
      {"publish", nook::cli::publishCommand},
      {"bench", nook::cli::benchCommand},
      {"sky", nook::cli::skyCommand},
      {"weather", nook::cli::weatherCommand},
      {"season", nook::cli::seasonCommand},
      {"render", nook::cli::renderCommand},
      {"cat", nook::cli::catCommand},
  };
  return table;
}

// Written by hand apart from the table above, so a new command has to be added to both. Goes to
// stderr, which keeps stdout for results, and returns the status so that callers can return it
// directly.
int usage() {
  std::cerr << "usage:\n"
               "  nook-cli validate <bundle-dir>\n"
               "  nook-cli check <manifest|game|palette|locale|answer|room|world|cat> <file>\n"
               "  nook-cli bundle <content-dir> <out-dir>\n"
               "  nook-cli publish <bundle-dir> <out-dir>\n"
               "  nook-cli bench load <bundle-dir> [runs]\n"
               "  nook-cli bench world [world-file]\n"
               "  nook-cli bench cat <bundle-dir>\n"
               "  nook-cli bench json [keys]\n"
               "  nook-cli cat day <bundle-dir> [seed,seed,...] [hours]\n"
               "  nook-cli sky --at <timestamp> [--lat <deg>] [--lon <deg>] [--facing <deg>]\n"
               "  nook-cli weather --at <timestamp> --world <file> [--season <name>]\n"
               "  nook-cli season --at <timestamp> --world <file>\n"
               "  nook-cli bench frame --bundle <dir> --room <id> [render options] [--frames n]\n"
               "  nook-cli render --bundle <dir> --room <id> [--at <ISO time>] [--eye x,z] [--height h]\n"
               "                  [--yaw deg] [--pitch deg] [--size WxH] [--lights id,id] [--fov deg]\n"
               "                  [--weather <preset>] [--season <name>] [--seconds s] [--scale k]\n"
               "                  [--cat <place>:<activity>] [--cat-seconds s] [--frames n --every s]\n"
               "                  [--cat-request <routine>] [--cat-until <kind>[:<fields as JSON>]]\n"
               "                  [--seat <id>] [--write s] [--walk x,z] --out <file.png>\n";
  return nook::cli::kUsage;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return usage();
  // The match is exact and case-sensitive; an unknown word ends in the usage text.
  const auto command = commands().find(argv[1]);
  if (command == commands().end()) return usage();
  // Drops the program and command names: "nook-cli bench json 500" has argc 4 and passes {"json",
  // "500"}. With no further words both pointers are equal and the list is empty.
  const int status = command->second(nook::cli::Args(argv + 2, argv + argc));
  // Status 2 is reserved for misuse: a command that returned it for another failure would print
  // the usage text too. Other values pass through unchanged.
  return status == nook::cli::kUsage ? usage() : status;
}

// The command-line side of the server: review list | show N | approve N |
// reject N, sheet add PAGE SONG FILE.jpg, text add SONG FILE.txt and
// import-collection ZIP. Each prints what it did and returns the exit code.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "server/library.h"

namespace mk::server {

// args: the words after the program's options ("review", "list" ...).
int run_command(Library& library, const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// Whether args name one of the commands above.
bool is_command(const std::vector<std::string>& args);

extern const char* const kCommandsHelp;

}  // namespace mk::server

// maqamkeys-server: the library server of the maqamkeys app, and its review
// commands. See server/README.md.
#include <iostream>

#include "server/http_server.h"
#include "server/review_commands.h"
#include "server/settings.h"
#include "server/terminal_text.h"

// Returns 0 after the help text, 2 for bad settings or an unknown command, 1 when an exception
// ends the run, and otherwise what the command or the server returns.
int main(int argc, char** argv) {
  using namespace mk::server;
  std::vector<std::string> args(argv + 1, argv + argc);
  for (const auto& a : args)
    if (a == "--help" || a == "-h") {
      std::cout << "usage: maqamkeys-server [COMMAND] [SETTINGS]\n\n" << kCommandsHelp << "\n" << kSettingsHelp;
      return 0;
    }
  Settings settings;
  if (auto e = read_settings(args, settings); !e.empty()) {
    std::cerr << terminal_text("maqamkeys-server: " + e) << "\n";
    return 2;
  }
  // "serve" is the same as no command: once it is removed, empty args lead to serve below.
  if (!args.empty() && args[0] == "serve") args.erase(args.begin());
  if (!args.empty() && !is_command(args)) {
    std::cerr << terminal_text("maqamkeys-server: unknown command " + args[0]) << " (try --help)\n";
    return 2;
  }
  try {
    std::string url = settings.database.empty() ? (settings.data / "server.db").string() : settings.database;
    // The folder has to exist before the database is opened, since the default database file lies
    // in it.
    std::filesystem::create_directories(settings.data);
    Library library(open_database(url, settings.threads));
    // Runs before review commands as well as before serving.
    library.start_up(settings.data, std::cerr);
    if (!args.empty()) return run_command(library, args, std::cout, std::cerr);
    return serve(library, settings);
  } catch (const std::exception& e) {
    std::cerr << terminal_text(std::string("maqamkeys-server: ") + e.what()) << "\n";
    return 1;
  }
}

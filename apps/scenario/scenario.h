// The scenario runner: drives the whole app on the headless backend from a
// script of frames, touches, waits, dialog answers and network replies, and
// prints one JSON object per line. See the README for the commands.
#pragma once

#include <iosfwd>
#include <string>

namespace mk {

struct ScenarioOptions {
  std::string storage_dir;  // "" for a fresh temporary folder, removed after
  std::string assets_dir;   // "" for the build's asset folder
  std::string server_url;   // a real library server: real network, real time
  std::string access_value; // "" for the deployment's
};

// Runs a script; returns the exit code: 0, or 2 for a line that is not
// understood (the error names the line).
int run_scenario(const std::string& script, const ScenarioOptions& options, std::ostream& out);

// Command-line entry: [--storage DIR] [--assets DIR] [--server-url URL
// [--access-value TEXT]] SCRIPT ("-" for stdin).
int scenario_main(int argc, char** argv);

}  // namespace mk

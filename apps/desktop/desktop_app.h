// The desktop app: the whole app on the SDL backend in a window.
#pragma once

#include <iosfwd>
#include <vector>

#include "apps/desktop/options.h"

namespace mk::desktop {

// Runs the app with parsed options; returns the exit code.
int run_desktop(const Options& options, std::ostream& out, std::ostream& err);

// The command-line entry: parses, then runs the window, the scenario
// runner (--headless) or prints the help.
int desktop_main(int argc, char** argv);

// Median and 99th percentile (nearest rank) of some durations.
struct Percentiles {
  double median = 0, p99 = 0;
};
Percentiles percentiles(std::vector<double> values);

}  // namespace mk::desktop

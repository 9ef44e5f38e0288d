#pragma once
// The difficulty report (`--playtest`): every level played --runs times on each difficulty by the
// --skill autopilot, each run a game of its own (a process of this executable, with its own
// seed and data folder, every level open), --jobs of them at once. Prints the report's table
// ("playtest: " lines) and writes it as playtest.csv and playtest.svg into the data folder.
#include <iosfwd>

#include "app/common/app_options.hpp"

namespace app {

/// Returns 0 when every run gave its results, 1 when one did not, 2 for a bad setting.
int run_playtest(const AppOptions& options, std::ostream& out);

}  // namespace app

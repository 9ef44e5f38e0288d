#pragma once
// What build an executable is: the game's version and the commit it was built from.
#include <string>
#include <string_view>

namespace app {

/// The game's version, as the project declares it ("0.1.0").
std::string_view build_version();
/// The commit the build was made from: a short hash, with "-dirty" after it when the checkout
/// had uncommitted changes, or "unknown" when the sources were not a git checkout.
std::string_view build_commit();
/// "PROGRAM VERSION (commit COMMIT)": what --version prints, and the first line a run writes
/// to its log file.
std::string version_line(std::string_view program);

}  // namespace app

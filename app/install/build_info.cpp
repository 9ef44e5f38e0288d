#include "app/install/build_info.hpp"

// build_version() and build_commit() live in a source file the build writes (build_commit.cpp
// in the build folder), so a new commit recompiles that one file only.

namespace app {

std::string version_line(std::string_view program) {
    std::string line(program);
    line += ' ';
    line += build_version();
    line += " (commit ";
    line += build_commit();
    line += ')';
    return line;
}

}  // namespace app

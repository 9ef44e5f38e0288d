#pragma once
// Where the game's executables find their content: beside themselves in an installed tree
// (BINDIR/../share/ridgeline), else, for an executable still in its build folder, the source
// tree's content/. A --content option wins over both; the callers handle that.
#include <string>

namespace app {

/// The places one executable may find its content in.
struct ContentSearch {
    std::string executable;      // the running executable's path
    std::string installed;       // the installed content, relative to the executable's folder
    std::string build_dir;       // the build folder ("" when the build may not use the sources)
    std::string source_content;  // the source tree's content folder
};

/// The search of the running executable: /proc/self/exe, installed (the executable's own
/// relative path to the installed content, which its build compiles in) and the build's folders.
ContentSearch content_search(const std::string& installed);

/// The first of the search's folders that holds a content folder (its build.yaml): the
/// installed content, else the source tree's when the executable lies inside the build
/// folder. "" when neither does.
std::string find_content_dir(const ContentSearch& search);

/// The folders find_content_dir looks in, for an error that names them ("A, then B").
std::string searched_folders(const ContentSearch& search);

/// The build folder's shipped copies (the encrypted configuration made at build time) when
/// content_dir is the source tree's content folder and this build may use it; "" otherwise.
std::string build_streaming_dir_for(const std::string& content_dir);

}  // namespace app

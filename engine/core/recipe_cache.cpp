/*
 * Finds and parses recipe files: read_recipe() joins the folder from recipe_root() with the
 * recipe's own path and hands the file to Data, with the shorter "content/" path as its label.
 */
#include "engine/core/recipe_cache.hpp"

#include <cstdlib>
#include <filesystem>

#include "engine/core/runtime.hpp"

namespace engine {

std::string recipe_root() {
    const std::string& dir = Runtime::get().content_dir();
    if (!dir.empty()) return dir;
    if (const char* s = std::getenv("RIDGELINE_SOURCE_DIR")) return std::string(s) + "/content";
    return "content";
}

Data read_recipe(std::string_view folder, std::string_view kind, std::string_view name) {
    const std::string rel = std::string(folder) + "/" + std::string(name) + ".yaml";
    const std::string path = recipe_root() + "/" + rel;
    // The name is tested before the disk is asked: an empty name, "/x" and "a/../b" give the same
    // error as a missing file.
    if (name.empty() || name.front() == '/' || name.find("..") != std::string_view::npos ||
        !std::filesystem::exists(path))
        throw ContentError("no " + std::string(kind) + " recipe named '" + std::string(name) + "'");
    return Data::parse_file(path, "content/" + rel);
}

}  // namespace engine

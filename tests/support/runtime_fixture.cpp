#include "tests/support/runtime_fixture.hpp"

#include <unistd.h>
#include <cstdlib>
#include <fstream>

namespace testing_support {

void RuntimeFixture::load_scene_text(const std::string& yaml, const std::string& name) {
    char path[] = "/tmp/ridgeline-scene-XXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    {
        std::ofstream out(path);
        out << yaml;
    }
    rt().load_scene_file_now(path, name);
    std::remove(path);
}

void RuntimeFixture::fail_on_broken_contracts() {
    engine::set_contract_handler([](const char* expr, const char* file, int line) {
        ADD_FAILURE_AT(file, line) << "contract broken: " << expr;
    });
}

void RuntimeFixture::fail_on_unexpected_error_lines() {
    if (!error_lines_expected_)
        for (const std::string& line : every_line_.lines_at(engine::LogLevel::Error)) {
            bool allowed = false;
            for (const std::string& part : allowed_error_parts_)
                allowed = allowed || line.find(part) != std::string::npos;
            if (!allowed) ADD_FAILURE() << "unexpected error line: " << line;
        }
    every_line_.clear();
}

std::string source_dir() {
    if (const char* s = std::getenv("RIDGELINE_SOURCE_DIR")) return s;
#ifdef RIDGELINE_SOURCE_DIR
    return RIDGELINE_SOURCE_DIR;
#else
    return ".";
#endif
}

}  // namespace testing_support

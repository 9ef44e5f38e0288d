#pragma once
// A clean runtime per test, stepped frame by frame with a fixed frame time. A test fails on any
// error line written while it runs (a failed callback, a bad reference, a refused file) unless
// it says it expects that line, and on any broken contract of the engine's API.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/errors.hpp"
#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"

namespace testing_support {

class RuntimeFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::Runtime::get().reset_for_tests();
        fail_on_broken_contracts();
    }
    void TearDown() override {
        fail_on_unexpected_error_lines();
        engine::Runtime::get().reset_for_tests();
        engine::set_contract_handler(nullptr);
    }

    engine::Runtime& rt() { return engine::Runtime::get(); }
    /// Runs n frames of dt seconds of real time.
    void step(int n = 1, float dt = 1.0f / 60.0f) {
        for (int i = 0; i < n; ++i) rt().step(dt);
    }
    /// Runs frames until seconds of real time have passed.
    void run_for(float seconds, float dt = 1.0f / 60.0f) {
        const double end = rt().real_time() + seconds;
        while (rt().real_time() + 1e-9 < end) rt().step(dt);
    }
    engine::Object& make_object(const std::string& name, engine::Object* parent = nullptr) {
        return rt().create_object(name, parent);
    }
    /// Loads a scene from YAML text (written to a temporary file).
    void load_scene_text(const std::string& yaml, const std::string& name = "test");

    /// The test expects error lines of its own: none of them fails it.
    void expect_error_lines() { error_lines_expected_ = true; }
    /// Error lines that contain part are expected; any other error line still fails the test.
    void allow_error_lines(std::string part) { allowed_error_parts_.push_back(std::move(part)); }

    engine::LogCapture log;

  private:
    void fail_on_unexpected_error_lines();
    // A broken contract of the engine fails the test where it broke (instead of aborting).
    static void fail_on_broken_contracts();

    // Kept apart from `log`, which tests clear.
    engine::LogCapture every_line_;
    bool error_lines_expected_ = false;
    std::vector<std::string> allowed_error_parts_;
};

/// Source folder of the project (for content files in tests).
std::string source_dir();

}  // namespace testing_support

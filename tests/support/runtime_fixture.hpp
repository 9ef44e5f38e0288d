#pragma once
// A clean runtime per test, stepped frame by frame with a fixed frame time.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"

namespace testing_support {

class RuntimeFixture : public ::testing::Test {
protected:
    void SetUp() override { engine::Runtime::get().reset_for_tests(); }
    void TearDown() override { engine::Runtime::get().reset_for_tests(); }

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

    engine::LogCapture log;
};

/// Source folder of the project (for content files in tests).
std::string source_dir();

}  // namespace testing_support

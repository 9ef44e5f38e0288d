/*
 * Resets the static platform, ad and analytics state around each test and copies each event the
 * platform sink receives into a vector, in order of arrival, so that tests can compare whole
 * sequences.
 */
#pragma once
// A runtime fixture with clean platforms that records every platform event.
#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/runtime.hpp"
#include "engine/platform/ad_platform.hpp"
#include "engine/platform/platform.hpp"
#include "tests/support/runtime_fixture.hpp"

class PlatformFixture : public testing_support::RuntimeFixture {
  protected:
    void SetUp() override {
        RuntimeFixture::SetUp();
        reset_all();
        sink_ = engine::add_platform_sink([this](std::string_view e) { events_.emplace_back(e); });
    }
    void TearDown() override {
        // The sink captures this, so it has to be unregistered before the fixture and its events_
        // are destroyed.
        engine::remove_platform_sink(sink_);
        reset_all();
        RuntimeFixture::TearDown();
    }
    static void reset_all() {
        engine::Platform::reset_for_tests();
        engine::AdPlatform::reset_for_tests();
        engine::Analytics::reset_for_tests();
    }
    bool emitted(const std::string& e) const {
        return std::find(events_.begin(), events_.end(), e) != events_.end();
    }
    std::vector<std::string> events_;

  private:
    int sink_ = 0;
};

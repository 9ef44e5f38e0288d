#pragma once
// A clean game per test: a clean runtime, every static holder of the game at its start value,
// and a store of its own in memory.
#include "engine/store/store.hpp"
#include "game/gameplay/game_statics.hpp"
#include "tests/support/runtime_fixture.hpp"

namespace testing_support {

class GameFixture : public RuntimeFixture {
  protected:
    void SetUp() override {
        RuntimeFixture::SetUp();
        reset_game_statics();
        engine::set_store(engine::make_memory_store());
    }
    void TearDown() override {
        RuntimeFixture::TearDown();
        reset_game_statics();
    }
};

}  // namespace testing_support

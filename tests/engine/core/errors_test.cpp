// Broken contracts of the engine's API: the default handler aborts, a test's handler hears the
// contract, and the call that broke it goes no further.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/errors.hpp"
#include "engine/ui/ui.hpp"
#include "tests/support/runtime_fixture.hpp"

namespace {

TEST(ContractDeathTest, TheDefaultHandlerAbortsNamingTheBrokenExpression) {
    engine::set_contract_handler(nullptr);
    EXPECT_DEATH(ENGINE_ASSERT(1 + 1 == 3),
                 "errors_test.cpp:[0-9]+: contract broken: 1 \\+ 1 == 3");
}

struct Heard {
    static inline std::vector<std::string> contracts;
    static void handler(const char* expr, const char*, int) { contracts.emplace_back(expr); }
};

TEST(Contract, AReplacedHandlerHearsItAndTheCallGoesNoFurther) {
    Heard::contracts.clear();
    const engine::ContractHandler before = engine::set_contract_handler(Heard::handler);
    bool went_on = false;
    EXPECT_THROW(
        {
            ENGINE_ASSERT(went_on);
            went_on = true;
        },
        engine::ContractBroken);
    EXPECT_FALSE(went_on);
    // The engine's own contracts go the same way: a texture's pixels must fit its size.
    EXPECT_THROW(engine::Texture2D::create(2, 2, std::vector<std::uint8_t>(15)),
                 engine::ContractBroken);
    EXPECT_NE(engine::Texture2D::create(2, 2, std::vector<std::uint8_t>(16)), nullptr);
    EXPECT_EQ(Heard::contracts,
              (std::vector<std::string>{"went_on", "pixels.size() == t->pixels_.size()"}));
    EXPECT_EQ(engine::set_contract_handler(before), &Heard::handler);
}

// In a runtime fixture a broken contract is a failure of the test, where it broke.
class ContractInAFixture : public testing_support::RuntimeFixture {};

TEST_F(ContractInAFixture, FailsTheTest) {
    EXPECT_NONFATAL_FAILURE(
        EXPECT_THROW(engine::Texture2D::create(1, 1, {}), engine::ContractBroken),
        "contract broken: pixels.size() == t->pixels_.size()");
}

}  // namespace

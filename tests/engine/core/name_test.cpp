// Interned names: one number per text, found again by text, and matched by number when a
// class's operations and messages are looked up.
#include <gtest/gtest.h>

#include "engine/core/name.hpp"
#include "engine/core/type_registry.hpp"
#include "tests/support/runtime_fixture.hpp"

namespace {

class Named : public engine::Component {
    ENGINE_COMPONENT(Named)
  public:
    static void describe(engine::TypeBuilder<Named>& t) {
        t.op("Open", &Named::Open);
        t.message("OnHit", &Named::Open);
    }
    void Open() {}
};
ENGINE_REGISTER_COMPONENT(Named)

class MoreNamed : public Named {
    ENGINE_COMPONENT(MoreNamed)
  public:
    static void describe(engine::TypeBuilder<MoreNamed>& t) {
        t.base("Named");
        t.op("Open", &MoreNamed::OpenWide);  // its own Open hides the base's
        t.op("Close", &MoreNamed::Open);
    }
    void OpenWide() {}
};
ENGINE_REGISTER_COMPONENT(MoreNamed)

TEST(Names, OneTextOneNumberAndFindingAddsNothing) {
    const engine::Name a("interned-once"), b(std::string("interned-once"));
    EXPECT_EQ(a, b);
    EXPECT_EQ(a.text(), "interned-once");
    EXPECT_NE(a, engine::Name("interned-twice"));
    EXPECT_TRUE(engine::Name().empty());
    EXPECT_TRUE(engine::Name("").empty());
    EXPECT_EQ(engine::Name::find("interned-once"), a);
    EXPECT_TRUE(engine::Name::find("never-interned-text").empty());
    EXPECT_TRUE(engine::Name::find("never-interned-text").empty());  // the search added nothing
}

TEST(Names, OperationsAndMessagesAreFoundByNameOwnClassFirst) {
    const engine::TypeInfo& base = *engine::TypeRegistry::global().find("Named");
    const engine::TypeInfo& more = *engine::TypeRegistry::global().find("MoreNamed");
    ASSERT_NE(more.lookup_op("Open"), nullptr);
    EXPECT_EQ(more.lookup_op("Open"), &more.ops[0]);
    EXPECT_EQ(more.lookup_op("Close"), &more.ops[1]);
    EXPECT_EQ(more.lookup_message("OnHit"), &base.messages[0]);  // inherited
    EXPECT_EQ(base.lookup_op("Close"), nullptr);
    EXPECT_EQ(more.find_op("Open"), more.lookup_op("Open"));  // by text: the same answer
    EXPECT_EQ(more.find_op("Opening"), nullptr);
}

}  // namespace

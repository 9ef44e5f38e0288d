// Buttons and their bindings, UI fields through scene files, layout, and sprite recipes.
#include <gtest/gtest.h>

#include "engine/core/runtime.hpp"
#include "engine/render/mesh.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/ui.hpp"
#include "tests/support/runtime_fixture.hpp"

namespace {

// The far end of a button binding: counts what it is called with.
class ClickProbe : public engine::Component {
    ENGINE_COMPONENT(ClickProbe)
  public:
    int pings = 0;
    int sum = 0;
    float scale = 0.0f;
    std::string said;
    bool flag = false;

    // The name after the dot in a binding's call is looked up among the operations given here. The
    // argument arrives as text and is converted to the parameter type of the method, so the
    // methods cover none, int, string, float and bool.
    static void describe(engine::TypeBuilder<ClickProbe>& t) {
        t.op("Ping", &ClickProbe::Ping);
        t.op("Add", &ClickProbe::Add);
        t.op("Say", &ClickProbe::Say);
        t.op("Scale", &ClickProbe::Scale);
        t.op("Flag", &ClickProbe::Flag);
        t.op("Fail", &ClickProbe::Fail);
        t.op("LookAtPanel", &ClickProbe::LookAtPanel);
    }
    void Ping() { ++pings; }
    // Adds up instead of overwriting, so a call made twice shows in the sum.
    void Add(int n) { sum += n; }
    void Say(std::string s) { said = s; }
    void Scale(float f) { scale = f; }
    void Flag(bool b) { flag = b; }
    // Stands for an operation that goes wrong: click() has to catch this, log it and go on with
    // the next binding.
    void Fail() { throw engine::MissingReference("no such thing"); }
    // Records whether the object "Panel" is shown at the moment of the call.
    void LookAtPanel() {
        // The result of the search is used unchecked, so a scene that calls this needs an object
        // named Panel at its root.
        panel_seen.push_back(engine::runtime().find_path("Panel")->active_self());
    }
    // One entry per call, in call order, which lets a test see what happened between two calls of
    // one click.
    std::vector<bool> panel_seen;
};
ENGINE_REGISTER_COMPONENT(ClickProbe)

// A process-wide holder whose operations buttons call without a target.
struct ClickTally {
    // Static counts outlive the scene and the test, so a test must set them to zero before it
    // clicks.
    static inline int hits = 0;
    static inline int added = 0;
    static void Hit() { ++hits; }
    static void Add(int n) { added += n; }
    static void describe(engine::TypeBuilder<ClickTally>& t) {
        t.static_op("Hit", &ClickTally::Hit);
        t.static_op("Add", &ClickTally::Add);
    }
};
ENGINE_REGISTER_STATIC(ClickTally)

class Ui : public testing_support::RuntimeFixture {
  protected:
    // Searches anew on each call, so it stays right after another scene is loaded. The scene must
    // have a root object Target with a ClickProbe, as nothing is checked on the way.
    ClickProbe& probe() { return *rt().find_path("Target")->get_component<ClickProbe>(); }
    // The default path fits the scenes that put the button under a canvas; others pass their own.
    engine::Button& button(const char* path = "Canvas/Btn") {
        return *rt().find_path(path)->get_component<engine::Button>();
    }
};

TEST_F(Ui, ClickCallsEveryBindingOnceWithItsArgument) {
    load_scene_text(R"(
objects:
  - name: Target
    components: [ClickProbe]
  - name: Canvas
    components: [Canvas]
    children:
      - name: Btn
        components:
          - Button:
              on_click:
                - {target: Target, call: ClickProbe.Ping}
                - {target: Target, call: ClickProbe.Add, arg: "5"}
                - {target: Target, call: ClickProbe.Say, arg: hello}
                - {target: Target, call: ClickProbe.Scale, arg: "0.25"}
                - {target: Target, call: ClickProbe.Flag, arg: "true"}
)");
    EXPECT_TRUE(button().click());
    EXPECT_EQ(probe().pings, 1);
    EXPECT_EQ(probe().sum, 5);
    EXPECT_EQ(probe().said, "hello");
    EXPECT_FLOAT_EQ(probe().scale, 0.25f);
    EXPECT_TRUE(probe().flag);

    // Frames (with their two GUI passes each) never fire a button by themselves.
    step(5);
    EXPECT_EQ(probe().pings, 1);
    EXPECT_EQ(probe().sum, 5);

    // A second click runs the whole list again, so the sum goes from 5 to 10 and nothing is left
    // over from the first.
    EXPECT_TRUE(button().click());
    EXPECT_EQ(probe().pings, 2);
    EXPECT_EQ(probe().sum, 10);
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(Ui, BindingWithoutArgumentPassesTheZeroOfItsType) {
    auto& target = make_object("Target");
    auto* p = target.add_component<ClickProbe>();
    // Both fields start with a value that is not zero, so a call that passes an empty string or 0
    // can be told from a wrong one.
    p->said = "before";
    p->sum = 3;
    auto* b = make_object("Btn").add_component<engine::Button>();
    // The fields are target, component, operation, argument and has_arg. With has_arg false the
    // argument text is not used, and the operation gets the zero value of its parameter.
    b->on_click = {{target.ref(), "ClickProbe", "Say", "", false},
                   {target.ref(), "ClickProbe", "Add", "", false}};
    EXPECT_TRUE(b->click());
    EXPECT_EQ(p->said, "");
    // 3 + 0: Add ran, but with nothing to add.
    EXPECT_EQ(p->sum, 3);
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(Ui, BindingToAStaticHolderNeedsNoTarget) {
    expect_error_lines();  // the test counts them itself
    // The counts are shared by the process; a repeated run of the tests would otherwise start from
    // the old ones.
    ClickTally::hits = ClickTally::added = 0;
    load_scene_text(R"(
objects:
  - name: Btn
    components:
      - Button:
          on_click:
            - {call: ClickTally.Hit}
            - {call: ClickTally.Add, arg: "4"}
            - {call: ClickTally.Add, arg: "x"}
            - {call: ClickTally.Nope}
)");
    // True means that the click was accepted, not that each binding worked: two of the four fail
    // here.
    EXPECT_TRUE(button("Btn").click());
    EXPECT_EQ(ClickTally::hits, 1);
    // Only "4" was added. "x" is not an int, and Add is then not called at all, not even with 0.
    EXPECT_EQ(ClickTally::added, 4);
    // One line for the argument "x" and one for the unknown operation Nope.
    EXPECT_EQ(log.lines().size(), 2u);
}

TEST_F(Ui, ShowAndHideRunInListOrderBetweenCalls) {
    expect_error_lines();  // the test counts them itself
    load_scene_text(R"(
objects:
  - name: Target
    components: [ClickProbe]
  - name: Panel
    active: false
  - name: Gone
  - name: Btn
    components:
      - Button:
          on_click:
            - {target: Target, call: ClickProbe.LookAtPanel}
            - {show: Panel}
            - {target: Target, call: ClickProbe.LookAtPanel}
            - {hide: Gone}
            - {hide: Panel}
            - {target: Target, call: ClickProbe.LookAtPanel}
            - {show: Panel}
)");
    // Removed only after loading, because a binding to an object that is not in the scene is
    // already refused at load time. This way the binding is good at first and loses its target
    // later.
    rt().destroy(*rt().find_path("Gone"));
    step();
    EXPECT_TRUE(button("Btn").click());
    // Hidden at the start, shown after the first show action, hidden again after the hide: each
    // action takes effect at once, before the next one in the list runs.
    EXPECT_EQ(probe().panel_seen, (std::vector<bool>{false, true, false}));
    // The last entry of the list is a show, so it decides the final state.
    EXPECT_TRUE(rt().find_path("Panel")->active_self());
    // A missing object is logged; the actions after it still run.
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("hide target is missing"), std::string::npos) << log.lines()[0];
}

TEST_F(Ui, ClickIsRefusedUnlessActiveEnabledAndInteractable) {
    load_scene_text(R"(
objects:
  - name: Target
    components: [ClickProbe]
  - name: Canvas
    components: [Canvas]
    children:
      - name: Btn
        components:
          - Button: {on_click: [{target: Target, call: ClickProbe.Ping}]}
)");
    engine::Button& b = button();
    engine::Object& canvas = *rt().find_path("Canvas");
    struct Case {
        const char* what;
        // Called with true it sets one obstacle, with false it takes the same obstacle away again.
        std::function<void(bool)> set_blocked;
    };
    // The lambdas hold the canvas and the button by reference, so the objects must live as long as
    // this table. In the first case the button's own active flag stays on and only its parent is
    // off.
    const Case cases[] = {
        {"parent inactive", [&](bool blocked) { canvas.set_active(!blocked); }},
        {"object inactive", [&](bool blocked) { b.object().set_active(!blocked); }},
        {"not interactable", [&](bool blocked) { b.interactable = !blocked; }},
        {"button disabled", [&](bool blocked) { b.set_enabled(!blocked); }},
    };
    for (const Case& c : cases) {
        c.set_blocked(true);
        EXPECT_FALSE(b.click()) << c.what;
        // The count stays at 0 through all the cases, since no click has been accepted so far.
        EXPECT_EQ(probe().pings, 0) << c.what;
        // Lifted before the next case, so that each one is tested with a single obstacle in place.
        c.set_blocked(false);
    }
    // Shows that the obstacles were to blame: with all of them lifted the same button works.
    EXPECT_TRUE(b.click());
    EXPECT_EQ(probe().pings, 1);
}

TEST_F(Ui, BadBindingsAreLoggedAndSkippedWhileTheRestFire) {
    expect_error_lines();  // the test counts them itself
    load_scene_text(R"(
objects:
  - name: Target
    components: [ClickProbe]
  - name: Gone
  - name: Canvas
    components: [Canvas]
    children:
      - name: Btn
        components:
          - Button:
              on_click:
                - {target: Target, call: NoSuchClass.Ping}
                - {target: Target, call: ClickProbe.NoSuchOp}
                - {target: Target, call: ClickProbe.Add, arg: abc}
                - {target: Target, call: ClickProbe.Fail}
                - {target: Gone, call: ClickProbe.Ping}
                - {target: Target, call: ClickProbe.Ping}
)");
    engine::Object* gone = rt().find_path("Gone");
    // Gone had to exist while the scene was loading; its binding loses the target only now.
    rt().destroy(*gone);
    step();
    EXPECT_TRUE(button().click());
    // The good binding is last in the list, so it is reached only if none of the five failures
    // before it ends the click.
    EXPECT_EQ(probe().pings, 1);
    // "abc" is no number, and Add must not run with a made-up one.
    EXPECT_EQ(probe().sum, 0);
    // Six bindings, of which five fail, with one line for each failure.
    ASSERT_EQ(log.lines().size(), 5u);
    // Looks for a part of any line, so the checks below don't depend on the order or the full
    // wording of the log.
    auto logged = [&](const std::string& part) {
        for (auto& l : log.lines())
            if (l.find(part) != std::string::npos) return true;
        return false;
    };
    EXPECT_TRUE(logged("no NoSuchClass on Target"));
    EXPECT_TRUE(logged("has no operation NoSuchOp"));
    EXPECT_TRUE(logged("'abc'"));
    EXPECT_TRUE(logged("no such thing"));
    EXPECT_TRUE(logged("click target is missing"));
}

TEST_F(Ui, BindingIsCheckedWhenTheSceneLoads) {
    // In turn: no class, no operation, an empty class, two actions at once (twice), a null target,
    // a list as target, and an object that does not exist. B itself is in the scene, so just the
    // last one can fail for a missing object.
    for (const char* binding :
         {"{target: B, call: Ping}", "{target: B, call: ClickProbe.}", "{target: B, call: .Ping}",
          "{show: B, call: ClickProbe.Ping}", "{target: B, hide: B}", "{show: null}", "{hide: [B]}",
          "{show: Nowhere}"}) {
        const std::string yaml = std::string("objects:\n  - name: B\n    components:\n") +
                                 "      - Button: {on_click: [" + binding + "]}\n";
        EXPECT_THROW(load_scene_text(yaml), engine::ContentError) << binding;
    }
}

// Every field of the UI components survives being written out and read back in.
TEST_F(Ui, SceneFieldsRoundTrip) {
    // The argument of Say holds a comma, a colon, a backslash and a quote on purpose. Each has a
    // meaning in YAML, so the writer must quote the text again or the second load would read
    // something else.
    const std::string scene = R"(
objects:
  - name: Target
    components: [ClickProbe]
  - name: Canvas
    components:
      - Canvas: {sort_order: 3}
    children:
      - name: Img
        components:
          - Rect: {anchor_min: [0, 1], anchor_max: [0, 1], offset: [10, -20], size: [64, 32], pivot: [0, 1]}
          - Image:
              color: [0.5, 0.25, 1, 0.75]
              sprite: white
              fill_amount: 0.4
              fill_method: Radial
              preserve_aspect: true
              blocks_pointer: false
      - name: Label
        components:
          - Text: {text: Mission 3, desktop_text: Mission three, font_size: 28, color: [1, 1, 1, 1], alignment: Center}
      - name: Btn
        components:
          - Button:
              interactable: false
              on_click:
                - {target: Target, call: ClickProbe.Add, arg: "7"}
                - {target: Target, call: ClickProbe.Ping}
                - {target: Target, call: ClickProbe.Say, arg: "a, b: \\c\""}
                - {hide: Canvas/Label}
                - {show: Target}
)";
    load_scene_text(scene);
    // The first entry is the parent and the rest are its children; dump() relies on that order.
    const char* paths[] = {"Canvas", "Canvas/Img", "Canvas/Label", "Canvas/Btn"};
    // Writes every component of the objects as a scene, field by field.
    auto dump = [&] {
        // Target is written by hand, since ClickProbe declares operations but no fields. It has to
        // be in the text because the button's bindings name it.
        std::string out = "objects:\n  - name: Target\n    components: [ClickProbe]\n";
        out += "  - name: Canvas\n    components:\n";
        // Gives one line per component, in the form "- Type: {field: value, ...}", with the indent
        // that fits the depth of the object.
        auto components_of = [&](const char* path, const char* indent) {
            std::string s;
            for (auto& c : rt().find_path(path)->components()) {
                s += std::string(indent) + "- " + c->type_name() + ": {";
                bool first = true;
                // Goes through the fields that the type itself declares, so a field added to a
                // component later is covered without a change here.
                for (auto& f : c->type().fields) {
                    s += (first ? "" : ", ") + f.name + ": " + f.write(c.get());
                    first = false;
                }
                s += "}\n";
            }
            return s;
        };
        out += components_of("Canvas", "      ");
        out += "    children:\n";
        for (int i = 1; i < 4; ++i) {
            // Skips the seven characters of "Canvas/", which leaves the child's own name.
            out += std::string("      - name: ") + (paths[i] + 7) + "\n        components:\n";
            out += components_of(paths[i], "          ");
        }
        return out;
    };
    const std::string first = dump();
    // The comparison further down cannot notice a field that the writer drops both times, so a few
    // values are looked for in the text itself.
    EXPECT_NE(first.find("fill_method: Radial"), std::string::npos) << first;
    EXPECT_NE(first.find("sprite: white"), std::string::npos) << first;
    EXPECT_NE(first.find("call: ClickProbe.Add, arg: 7"), std::string::npos) << first;
    EXPECT_NE(first.find("{hide: Canvas/Label}, {show: Target}"), std::string::npos) << first;
    load_scene_text(first);
    // The two dumps are compared with each other and not with the scene above, because writing
    // changes the form: arg: "7" comes out as arg: 7.
    EXPECT_EQ(dump(), first);

    // Looked up after the second load, so the checks from here on see the objects made from the
    // written text.
    auto& img = *rt().find_path("Canvas/Img")->get_component<engine::Image>();
    EXPECT_EQ(img.fill_method, engine::FillMethod::Radial);
    EXPECT_FLOAT_EQ(img.fill_amount, 0.4f);
    ASSERT_TRUE(img.sprite);
    EXPECT_EQ(img.sprite->size(), engine::Vec2(4, 4));
    auto& text = *rt().find_path("Canvas/Label")->get_component<engine::Text>();
    EXPECT_EQ(text.text, "Mission three");  // the desktop wording, applied when created
    EXPECT_EQ(text.alignment, engine::TextAlignment::Center);
    auto& btn = button();
    EXPECT_FALSE(btn.interactable);
    ASSERT_EQ(btn.on_click.size(), 5u);
    // Show and hide entries share the list with the calls and keep their place in it.
    EXPECT_EQ(btn.on_click[3].action, engine::ButtonBinding::Action::Hide);
    EXPECT_EQ(btn.on_click[3].target.get(), rt().find_path("Canvas/Label"));
    EXPECT_EQ(btn.on_click[4].action, engine::ButtonBinding::Action::Show);
    // The YAML text "a, b: \\c\"" stands for a, b: \c" once its escapes are read, and it must
    // still do so after the second load.
    EXPECT_EQ(btn.on_click[2].arg, "a, b: \\c\"");
    EXPECT_EQ(btn.on_click[0].target.get(), rt().find_path("Target"));
    EXPECT_TRUE(btn.on_click[0].has_arg);
    // A call without an argument stays one: it must not come back as a call with an empty
    // argument.
    EXPECT_FALSE(btn.on_click[1].has_arg);
    EXPECT_EQ(img.canvas(), rt().find_path("Canvas")->get_component<engine::Canvas>());
}

TEST_F(Ui, AnObjectsRectResolvesInItsParentsAndScalesWithTheWindowHeight) {
    // The size is global to the UI, so it is set back at the end of the test. 800 by 600 keeps the
    // sums below easy.
    engine::set_ui_screen_size({800, 600});
    auto& canvas = make_object("Canvas");
    auto* c = canvas.add_component<engine::Canvas>();
    c->reference_height = 0;  // window pixels
    auto& panel_obj = make_object("Panel", &canvas);
    auto* panel_rect = panel_obj.add_component<engine::Rect>();
    panel_rect->size = {-100, -100};  // stretched to the canvas, 50 px margin
    auto* panel = panel_obj.add_component<engine::Image>();
    // A group without a Rect passes its parent's rect on.
    auto& group = make_object("Group", &panel_obj);
    // Icon hangs under Group, which has no Rect, so its anchors must refer to the rect of Panel.
    auto& icon_obj = make_object("Icon", &group);
    auto* icon_rect = icon_obj.add_component<engine::Rect>();
    icon_rect->anchor_min = icon_rect->anchor_max = {1, 1};  // top-right corner, 10 px in
    icon_rect->offset = {-10, -10};
    icon_rect->size = {20, 30};
    icon_rect->pivot = {1, 1};
    auto* icon = icon_obj.add_component<engine::Image>();
    auto* icon_text = icon_obj.add_component<engine::Text>();

    // A negative size is taken off the span of the anchors: 800 - 100 = 700 and 600 - 100 = 500,
    // centred, so 50 is left on each side.
    EXPECT_EQ(panel->screen_rect(), engine::Vec4(50, 50, 700, 500));
    // The top-right corner of the panel is at (750, 550), the offset moves that to (740, 540), and
    // the pivot (1, 1) puts the icon's own top-right corner there. Less its size of 20 by 30 this
    // gives (720, 510), with y counted upwards.
    EXPECT_EQ(icon->screen_rect(), engine::Vec4(720, 510, 20, 30));
    EXPECT_EQ(icon_text->screen_rect(), icon->screen_rect());
    // Reference pixels: at 600 px high a 300 px reference canvas doubles sizes and offsets.
    c->reference_height = 300;
    // The scale is 600 / 300 = 2, so the margin grows from 50 to 100 and leaves 600 by 400.
    EXPECT_EQ(panel->screen_rect(), engine::Vec4(100, 100, 600, 400));
    // The panel's corner is now (700, 500), the offset -20 and the size 40 by 60: 700 - 20 - 40 =
    // 640 and 500 - 20 - 60 = 420.
    EXPECT_EQ(icon->screen_rect(), engine::Vec4(640, 420, 40, 60));

    EXPECT_TRUE(icon->visible());
    // The icon and its object stay enabled; a canvas that is off hides what is drawn under it.
    c->set_enabled(false);
    EXPECT_FALSE(icon->visible());
    engine::set_ui_screen_size({1280, 720});
}

TEST_F(Ui, ARectIsTheObjectsAloneSoElementsCannotGiveTheirOwn) {
    try {
        load_scene_text(R"(
objects:
  - name: Canvas
    components: [Canvas]
    children:
      - name: B
        components:
          - Image: {rect: {size: [10, 10]}}
)");
        // Reached only when the scene loads without an error.
        ADD_FAILURE() << "an element's own rect was taken";
    } catch (const engine::ContentError& e) {
        EXPECT_NE(std::string(e.what()).find("unknown field 'rect' of Image"), std::string::npos)
            << e.what();
    }
}

TEST_F(Ui, SpriteRecipesLoadByNameAndAreCached) {
    engine::SpriteRef ring = engine::load_sprite("ring");
    ASSERT_TRUE(ring && ring->texture());
    const auto& tex = *ring->texture();
    ASSERT_EQ(tex.width(), 64);
    // Four values per pixel.
    EXPECT_EQ(tex.pixels().size(), 64u * 64u * 4u);
    EXPECT_FLOAT_EQ(tex.get_pixel(32, 32).a, 0.0f);       // hollow middle
    // 28 px from the middle is 0.4375 of the width, just inside the ring's radius of 0.45 * 64 =
    // 28.8, so the pixel lies on the stroke.
    EXPECT_FLOAT_EQ(tex.get_pixel(32, 32 + 28).a, 1.0f);  // on the ring (0.45 * 64)
    EXPECT_FLOAT_EQ(tex.get_pixel(1, 1).a, 0.0f);         // outside
    // The same sprite must come back, not an equal copy made from the recipe again.
    EXPECT_EQ(engine::load_sprite("ring"), ring);

    engine::SpriteRef scope = engine::load_sprite("scope");
    const auto& st = *scope->texture();
    EXPECT_EQ(st.get_pixel(0, 0), engine::Vec4(0, 0, 0, 1));    // dark surround
    // 40 px off the middle along both axes is about 57 px away, still within the lens.
    EXPECT_FLOAT_EQ(st.get_pixel(128 + 40, 128 + 40).a, 0.0f);  // clear lens

    EXPECT_THROW(engine::load_sprite("no_such_sprite"), engine::ContentError);
    // A name must not lead out of the sprite folder, even towards a recipe that exists elsewhere.
    EXPECT_THROW(engine::load_sprite("../sounds/click"), engine::ContentError);
    try {
        load_scene_text("objects:\n  - name: A\n    components:\n      - Image: {sprite: nope}\n");
        ADD_FAILURE() << "no error for a missing sprite";
    } catch (const engine::ContentError& e) {
        // The Image entry is on the fourth line of the text, and the message has to carry that
        // number so that the place can be found.
        EXPECT_NE(std::string(e.what()).find(":4:"), std::string::npos) << e.what();
    }
}

TEST_F(Ui, SpriteRecipeErrorsNameTheProblem) {
    // The recipe is parsed first and then built. The message must contain the expected part, so a
    // recipe refused for some other reason does not pass.
    auto bad = [](const std::string& yaml, const std::string& expect) {
        try {
            engine::make_sprite_from_recipe(engine::Data::parse_text(yaml, "r"), "r");
            ADD_FAILURE() << "no error for " << yaml;
        } catch (const engine::ContentError& e) {
            EXPECT_NE(std::string(e.what()).find(expect), std::string::npos) << e.what();
        }
    };
    bad("size: [0, 4]\n", "size");
    bad("colour: [1, 1, 1, 1]\n", "unknown recipe key 'colour'");
    bad("shapes:\n  - {type: star}\n", "unknown shape type 'star'");
}

TEST_F(Ui, BuiltInMeshesAreClosedTriangleLists) {
    for (const char* name : {"cube", "plane", "quad", "sphere"}) {
        auto m = engine::Mesh::primitive(name);
        ASSERT_TRUE(m) << name;
        // Three indices make one triangle, so a remainder would mean a cut-off one.
        EXPECT_EQ(m->indices.size() % 3, 0u) << name;
        EXPECT_EQ(m->normals.size(), m->positions.size()) << name;
        // An index past the last position would read outside the vertex data. ASSERT stops at the
        // first bad one instead of reporting each.
        for (auto i : m->indices) ASSERT_LT(i, m->positions.size()) << name;
    }
    // An unknown name gives an empty result here, not an error as load_sprite does.
    EXPECT_FALSE(engine::Mesh::primitive("teapot"));
    auto& o = make_object("M");
    auto* f = o.add_component<engine::MeshFilter>();
    f->mesh = "cube";
    // A cube has 6 faces with 4 corners each. The corners are not shared between faces, since each
    // face needs its own normals.
    EXPECT_EQ(f->resolved_mesh()->positions.size(), 24u);
}

}  // namespace

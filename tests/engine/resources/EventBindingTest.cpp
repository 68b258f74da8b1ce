// Authored event bindings: a template wires a signal field of one component to a handler of
// another object's component, by path and handler name.
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/Signal.h"
#include "engine/core/TypeRegistry.h"
#include "engine/resources/Resources.h"
#include "engine/resources/Template.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Passed by const reference through the signal, so a handler can read the damage but cannot alter
// it for the handlers that follow.
struct HitArgs {
    int damage = 0;
};

// The sender: an event without arguments and one that carries a record.
class Switch : public Component {
    ZB_COMPONENT(Switch)
public:
    Signal<> pressed;
    Signal<const HitArgs&> hit;
    // The names given here are the keys a template uses. "pressed" in the JSON reaches the signal
    // through this list, so renaming an entry breaks the templates below.
    void Reflect(FieldList& f) override {
        f("pressed", pressed);
        f("hit", hit);
    }
};

// The listener: handlers registered beside its fields.
class Door : public Component {
    ZB_COMPONENT(Door)
public:
    int opened = 0;
    int damage = 0;
    int counted = 0;
    // Open takes nothing and can be bound to either signal. TakeHit matches "hit" alone. Count
    // takes an int, which neither signal gives, so it serves as the handler whose arguments do not
    // fit.
    void Open() { ++opened; }
    void TakeHit(const HitArgs& a) { damage += a.damage; }
    void Count(int n) { counted += n; }
    // The order of registration shows in an error text: the "BadHandler" case expects the list
    // "Open, TakeHit, Count". Reordering or adding a handler here means changing that case too.
    void Reflect(FieldList& f) override {
        f.Handler("Open", &Door::Open);
        f.Handler("TakeHit", &Door::TakeHit);
        f.Handler("Count", &Door::Count);
    }
};

// The switch sits on the root and each target is the name of a child. Right's Open is bound to
// both events, so one "pressed" and one "hit" open Right twice, while Left opens once and takes
// the damage.
constexpr const char* kGate = R"({
  "name": "Gate",
  "components": [ { "type": "Switch",
    "pressed": [ { "target": "Left", "handler": "Open" }, { "target": "Right", "handler": "Open" } ],
    "hit": [ { "target": "Left", "handler": "TakeHit" }, { "target": "Right", "handler": "Open" } ] } ],
  "children": [ { "name": "Left", "components": [ { "type": "Door" } ] },
                { "name": "Right", "components": [ { "type": "Door" } ] } ]
})";

// Over the gate: "pressed" now opens a lamp only; "hit" stays as the base has it.
constexpr const char* kLampGate = R"({
  "base": "Events/Gate",
  "name": "LampGate",
  "components": [ { "type": "Switch", "pressed": [ { "target": "Lamp", "handler": "Open" } ] } ],
  "children": [ { "name": "Lamp", "components": [ { "type": "Door" } ] } ]
})";

class EventBindings : public ::testing::Test {
protected:
    void SetUp() override {
        ComponentRegistry::Register<Switch>();
        ComponentRegistry::Register<Door>();
        // The process id keeps test processes that run at the same time out of each other's files.
        // Within one process the tests reuse the same directory, which TearDown removes after
        // each.
        root_ = fs::temp_directory_path() / ("zorbatek-events-" + std::to_string(::getpid()));
        fs::create_directories(root_ / "Events");
        Write("Gate", kGate);
        Write("LampGate", kLampGate);
        // From here "Events/Gate" means root_/Events/Gate.json: load paths are relative to a root
        // and leave out the extension.
        Resources::SetRoots({root_.string()});
        Scene::SetActive(&scene);
    }
    void TearDown() override {
        // The roots are static state that outlives the fixture, so they are put back before the
        // directory they name is removed.
        Resources::SetRoots({Resources::DefaultRoot()});
        // With an error code remove_all reports a failure instead of throwing, so a file that
        // cannot be deleted does not fail the test.
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    // The stream is a temporary, destroyed at the end of the statement. The file is therefore
    // flushed and closed before a following load reads it. An existing file of that name is
    // overwritten.
    void Write(const std::string& name, const std::string& text) { std::ofstream(root_ / "Events" / (name + ".json")) << text; }
    // Neither the lookup nor the object found is checked for null, so the path must name an object
    // that still exists under root.
    static Door* DoorAt(GameObject* root, const char* path) {
        return root->GetTransform()->Find(path)->GetGameObject()->GetComponent<Door>();
    }
    fs::path root_;
    Scene scene{"Test"};
};

TEST_F(EventBindings, LoadedBindingsCallTheHandlersOfTheirOwnClone) {
    auto t = Resources::Load<Template>("Events/Gate");
    ASSERT_TRUE(t);
    GameObject* a = Instantiate(*t);
    // The second clone never emits in the first part of the test. It is there to show that a's
    // signals reach a's own doors, not those of a sibling made from the same template.
    GameObject* b = Instantiate(*t);
    a->GetComponent<Switch>()->pressed.Emit();
    // Left's TakeHit adds the 5. Right is bound with Open, which ignores the record and counts one
    // more opening on top of the one from "pressed".
    a->GetComponent<Switch>()->hit.Emit(HitArgs{5});
    EXPECT_EQ(DoorAt(a, "Left")->opened, 1);
    EXPECT_EQ(DoorAt(a, "Left")->damage, 5);
    EXPECT_EQ(DoorAt(a, "Right")->opened, 2);  // a handler without arguments serves the hit event too
    EXPECT_EQ(DoorAt(b, "Left")->opened, 0);   // the other clone and the prototype hear nothing
    EXPECT_EQ(DoorAt(t->Root(), "Left")->opened, 0);

    // The debug dump writes bindings as paths from the root.
    Json dump = WriteRecord(*a->GetComponent<Switch>(), WriteContext{a});
    // Both sides are compared as parsed JSON, so spacing and member order do not matter, but the
    // order of the array does: Left before Right, as bound in the template.
    EXPECT_EQ(dump["pressed"], Json::parse(R"([{"target": "Left", "handler": "Open"}, {"target": "Right", "handler": "Open"}])"));

    // A destroyed listener is no longer called; the others still are.
    DestroyImmediate(a->GetTransform()->Find("Left")->GetGameObject());
    // Left is gone, so this emission raises Right alone, from 2 to 3, and one connection is left
    // of the two.
    a->GetComponent<Switch>()->pressed.Emit();
    EXPECT_EQ(DoorAt(a, "Right")->opened, 3);
    EXPECT_EQ(a->GetComponent<Switch>()->pressed.ConnectionCount(), 1);

    // A clone of a clone follows the live bindings; from code, a binding is made by name too.
    GameObject* c = Instantiate(*a);
    // The source of this clone had already lost its left door, so the copy starts with the one
    // binding to its own Right.
    Switch* sc = c->GetComponent<Switch>();
    EXPECT_EQ(sc->pressed.ConnectionCount(), 1);
    // The new binding joins the one already there and may lead out of the tree: c's switch now
    // also opens a door of b.
    EXPECT_TRUE(BindHandler(sc->pressed, *b->GetTransform()->Find("Left")->GetGameObject(), "Open"));
    EXPECT_FALSE(BindHandler(sc->pressed, *b, "Open"));  // the root holds no handler
    // Right in c reaches 1, not 4: the counters are not listed in Reflect, and the clone starts
    // from 0 although a's door stood at 3. That a's door stays at 3 shows the copied binding was
    // redirected to c.
    sc->pressed.Emit();
    EXPECT_EQ(DoorAt(c, "Right")->opened, 1);
    EXPECT_EQ(DoorAt(a, "Right")->opened, 3);
    EXPECT_EQ(DoorAt(b, "Left")->opened, 1);
}

// An overriding list takes the place of the base's list as a whole; nothing is appended. "pressed"
// therefore opens Lamp and leaves Left at 0, while the untouched "hit" still gives Left 2 damage
// and opens Right once.
TEST_F(EventBindings, ADerivedTemplateReplacesTheBindingsItOverrides) {
    auto t = Resources::Load<Template>("Events/LampGate");
    ASSERT_TRUE(t);
    GameObject* g = Instantiate(*t);
    Switch* s = g->GetComponent<Switch>();
    s->pressed.Emit();
    s->hit.Emit(HitArgs{2});
    EXPECT_EQ(DoorAt(g, "Lamp")->opened, 1);
    EXPECT_EQ(DoorAt(g, "Left")->opened, 0);
    EXPECT_EQ(DoorAt(g, "Left")->damage, 2);
    EXPECT_EQ(DoorAt(g, "Right")->opened, 1);
}

TEST_F(EventBindings, ABadBindingFailsTheLoadWithOneErrorNamingFilePlaceAndProblem) {
    struct Case {
        const char* name;
        const char* pressed;  // the "pressed" member of the switch
        // A path into the JSON document that stops at the faulty element: at the member when its
        // value is wrong, at the binding when a member is absent, at the field when the whole
        // value has the wrong type.
        const char* where;
        const char* problem;
    };
    const Case cases[] = {
        {"BadPath", R"([{"target": "Middle", "handler": "Open"}])", "/components/0/pressed/0/target",
         "dangling reference: no object at \"Middle\""},
        {"BadHandler", R"([{"target": "Left", "handler": "Opne"}])", "/components/0/pressed/0/handler",
         "the object at \"Left\" has no handler \"Opne\" (handlers there: Open, TakeHit, Count)"},
        {"NoHandlers", R"([{"target": "", "handler": "Open"}])", "/components/0/pressed/0/handler",
         "the object at \"\" has no handler \"Open\" (no handlers there)"},
        {"BadArguments", R"([{"target": "Left", "handler": "Count"}])", "/components/0/pressed/0/handler",
         "has a handler \"Count\" that takes other arguments than this event gives"},
        {"NotAList", R"("Left")", "/components/0/pressed", "expected an array of event bindings or null, got a string"},
        {"NoHandlerName", R"([{"target": "Left"}])", "/components/0/pressed/0", "an event binding needs a \"handler\" name"},
        {"ExtraMember", R"([{"target": "Left", "handler": "Open", "delay": 1}])", "/components/0/pressed/0/delay",
         "unknown field \"delay\" of an event binding"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The member is pasted in as raw JSON, which lets a case supply a plain string where a
        // list belongs. The tree is a root with the switch and one child, so "Left" resolves and
        // "Middle" does not.
        Write(c.name, std::string(R"({"components": [{"type": "Switch", "pressed": )") + c.pressed +
                          R"(}], "children": [{"name": "Left", "components": [{"type": "Door"}]}]})");
        // Declared inside the loop so that each case counts its own messages from zero.
        LogCapture log;
        EXPECT_EQ(Resources::Load<Template>(std::string("Events/") + c.name), nullptr);
        // Exactly one error is allowed, and the assertion stops the test before an entry is read
        // that may not exist.
        ASSERT_EQ(log.Count(LogLevel::Error), 1);
        const std::string text = log.Entries()[0].text;
        EXPECT_NE(text.find(std::string("Events/") + c.name + ".json"), std::string::npos) << text;
        // The colon pins the end of the place. Without it "/components/0/pressed/0" would also be
        // found in a message about "/components/0/pressed/0/handler".
        EXPECT_NE(text.find(std::string("at ") + c.where + ":"), std::string::npos) << text;
        EXPECT_NE(text.find(c.problem), std::string::npos) << text;
    }
}

}  // namespace

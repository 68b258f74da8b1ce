/*
 * Checks how a list of components behaves when it is walked, above all when a call made by the
 * walk changes the list itself. The tests fill a list with pieces, give some of them a hook where
 * a change is wanted, and compare the names heard with the order expected. A piece notes its name
 * before its hook runs, so the names are a trace of the calls made. Hooks and name lists belong to
 * the test and outlive the pieces, the list and its owner.
 */
#include <gtest/gtest.h>

#include "engine/core/DrivenList.h"
#include "engine/core/Scene.h"

#include <functional>
#include <string>
#include <vector>

using namespace engine;

namespace {

// An inhabitant: its call notes its name, then runs the test's hook (which lives with the test,
// so a hook may destroy the piece and return).
class Piece : public Component {
    ZB_COMPONENT(Piece)
public:
    const std::function<void()>* hook = nullptr;
    // The name goes in first because the hook may destroy this piece; nothing here may touch a
    // member once the hook has returned.
    void ManualUpdate(std::vector<std::string>& heard) {
        heard.push_back(GetGameObject()->Name());
        if (hook) (*hook)();
    }
};

// Owns a driven list, as the level owns its blocks.
class Owner : public Component {
    ZB_COMPONENT(Owner)
public:
    // Held by value, so destroying the owner destroys the list too, even in the middle of a walk.
    DrivenList<Piece> pieces;
};

class DrivenListFixture : public ::testing::Test {
protected:
    void SetUp() override { Scene::SetActive(&scene); }
    Piece* Make(const std::string& name) { return GameObject::Create(name)->AddComponent<Piece>(); }
    std::vector<std::string> Walk(DrivenList<Piece>& list) {
        std::vector<std::string> heard;
        list.ForEach([&](Piece& p) { p.ManualUpdate(heard); });
        return heard;
    }
    Scene scene{"Test"};
};

TEST_F(DrivenListFixture, CallsInOrderSkipsAbsentEntriesAndCompacts) {
    DrivenList<Piece> list;
    Piece* a = Make("a");
    Piece* b = Make("b");
    Piece* c = Make("c");
    Piece* d = Make("d");
    for (Piece* p : {a, b, c, a, d}) list.Add(p);  // a second time: ignored
    list.Add(nullptr);
    EXPECT_EQ(Walk(list), (std::vector<std::string>{"a", "b", "c", "d"}));

    DestroyImmediate(b->GetGameObject());
    // The destroyed b no longer counts but still takes a slot, 3 entries in 4 slots, until the
    // next walk closes the gap.
    EXPECT_EQ(list.Count(), 3);
    EXPECT_EQ(list.SlotCount(), 4);
    EXPECT_EQ(Walk(list), (std::vector<std::string>{"a", "c", "d"}));
    EXPECT_EQ(list.SlotCount(), 3);  // compacted, order kept

    EXPECT_TRUE(list.Remove(c));
    EXPECT_FALSE(list.Remove(c));
    EXPECT_FALSE(list.Contains(c));
    list.Add(c);  // back at the end
    EXPECT_EQ(Walk(list), (std::vector<std::string>{"a", "d", "c"}));
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_TRUE(Walk(list).empty());
}

// What a call may do to the list during a walk, and what the rest of that walk then does.
TEST_F(DrivenListFixture, CallsMayChangeTheListWhileItIsWalked) {
    struct Case {
        const char* what;
        std::vector<std::string> first, second;
    };
    // A piece added during a walk is first heard in the next one. So b, removed and added again in
    // its own call, is not heard twice: the first walk gives a, b, c and the second a, c, b.
    const Case cases[] = {
        {"add", {"a", "b", "c"}, {"a", "b", "c", "new"}},
        {"remove the next", {"a", "b"}, {"a", "b"}},
        {"destroy the next", {"a", "b"}, {"a", "b"}},
        {"remove itself and come back", {"a", "b", "c"}, {"a", "c", "b"}},
        {"destroy itself", {"a", "b", "c"}, {"a", "c"}},
        {"walk again", {"a", "a", "b", "c", "b", "c"}, {"a", "a", "b", "c", "b", "c"}},
        {"clear", {"a", "b"}, {}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        const std::string what = k.what;
        DrivenList<Piece> list;
        Piece* a = Make("a");
        Piece* b = Make("b");
        Piece* c = Make("c");
        for (Piece* p : {a, b, c}) list.Add(p);
        // once limits hookB to the first walk, so the second shows the list as the change left it;
        // nested keeps hookA from starting walks without end.
        bool once = true, nested = false;
        std::vector<std::string> inner;
        const std::function<void()> hookB = [&] {
            if (!once) return;
            if (what == "add") list.Add(Make("new"));
            if (what == "remove the next") list.Remove(c);
            if (what == "destroy the next") DestroyImmediate(c->GetGameObject());
            if (what == "remove itself and come back") {
                list.Remove(b);
                list.Add(b);
            }
            if (what == "destroy itself") DestroyImmediate(b->GetGameObject());
            if (what == "clear") list.Clear();
        };
        const std::function<void()> hookA = [&] {
            if (what != "walk again" || nested) return;
            nested = true;
            inner = Walk(list);
            nested = false;
        };
        a->hook = &hookA;
        b->hook = &hookB;
        std::vector<std::string> first = Walk(list);
        // The inner walk fills its own list of names. It ran inside a's call, after a was noted
        // and before b, so its a, b, c go in at index 1: a, then a, b, c, then b, c.
        if (what == "walk again") first.insert(first.begin() + 1, inner.begin(), inner.end());
        once = false;
        std::vector<std::string> second = Walk(list);
        if (what == "walk again") second.insert(second.begin() + 1, inner.begin(), inner.end());
        EXPECT_EQ(first, k.first);
        EXPECT_EQ(second, k.second);
        while (!scene.Roots().empty()) DestroyImmediate(scene.Roots().back().get());
    }
}

TEST_F(DrivenListFixture, AWalkSurvivesTheDestructionOfTheListsOwner) {
    Owner* owner = GameObject::Create("owner")->AddComponent<Owner>();
    Piece* a = Make("a");
    Piece* b = Make("b");
    Piece* c = Make("c");
    for (Piece* p : {a, b, c}) owner->pieces.Add(p);
    // True until the first call of hookA clears it, so only the outer walk's a starts an inner
    // walk.
    bool nested = true;
    std::vector<std::string> heard;
    const std::function<void()> hookA = [&] {
        if (!nested) return;
        nested = false;
        owner->pieces.ForEach([&](Piece& p) { p.ManualUpdate(heard); });
    };
    const std::function<void()> hookB = [&] { DestroyImmediate(owner->GetGameObject()); };
    a->hook = &hookA;
    b->hook = &hookB;
    owner->pieces.ForEach([&](Piece& p) { p.ManualUpdate(heard); });
    // The inner walk reaches b, which destroys the owner and its list: both walks stop there.
    EXPECT_EQ(heard, (std::vector<std::string>{"a", "a", "b"}));
}

}  // namespace

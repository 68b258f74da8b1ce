// Signals end their connections with their listeners, and stay sound whatever a handler does during
// an emit. Emitting and walking a driven list must not touch the heap (both run inside the physics
// step): this binary counts its allocations while a flag is up.
#include <gtest/gtest.h>

#include "engine/core/DrivenList.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Signal.h"

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

namespace {
std::atomic<bool> counting{false};
std::atomic<int> allocations{0};
}  // namespace

// Kept out of line, so that every delete reaches the replacement (and tools that watch the heap,
// valgrind or ASan, see matched pairs).
__attribute__((noinline)) void* operator new(std::size_t n) {
    if (counting) ++allocations;
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
__attribute__((noinline)) void operator delete(void* p) noexcept { std::free(p); }
__attribute__((noinline)) void operator delete(void* p, std::size_t) noexcept { std::free(p); }

using namespace engine;

namespace {

// Writes what it heard into a shared journal as "name:value".
class Listener : public Component {
    ZB_COMPONENT(Listener)
public:
    static std::vector<std::string>& Journal() {
        static std::vector<std::string> j;
        return j;
    }
    void OnValue(int v) { Journal().push_back(GetGameObject()->Name() + ":" + std::to_string(v)); }
    void OnPing() { Journal().push_back(GetGameObject()->Name() + ":ping"); }
};

// Owns the signal, so a handler can destroy the signal with its owner.
class Emitter : public Component {
    ZB_COMPONENT(Emitter)
public:
    Signal<int> changed;
};

class SignalFixture : public ::testing::Test {
protected:
    void SetUp() override {
        Scene::SetActive(&scene);
        Listener::Journal().clear();
    }
    Listener* Make(const char* name) { return GameObject::Create(name)->AddComponent<Listener>(); }
    static const std::vector<std::string>& Heard() { return Listener::Journal(); }
    Scene scene{"Test"};
};

TEST_F(SignalFixture, ConnectionsCallInOrderAndEndByHandleListenerOrListenerDeath) {
    Signal<int> s;
    Listener* a = Make("a");
    Listener* b = Make("b");
    Listener* c = Make("c");
    Connection ca = s.Connect(a, &Listener::OnValue);
    s.Connect(b, [b](int v) { b->OnValue(v * 10); });
    s.Connect(b, &Listener::OnValue);
    Connection cc = s.Connect(c, &Listener::OnValue);
    s.Emit(1);
    EXPECT_EQ(Heard(), (std::vector<std::string>{"a:1", "b:10", "b:1", "c:1"}));

    ca.Disconnect();
    ca.Disconnect();  // twice is harmless
    s.Disconnect(b);  // every connection of b
    EXPECT_FALSE(ca.Connected());
    EXPECT_TRUE(cc.Connected());
    Listener::Journal().clear();
    s.Emit(2);
    EXPECT_EQ(Heard(), (std::vector<std::string>{"c:2"}));

    DestroyImmediate(c->GetGameObject());
    EXPECT_FALSE(cc.Connected());
    EXPECT_EQ(s.ConnectionCount(), 0);
    Listener::Journal().clear();
    s.Emit(3);
    EXPECT_TRUE(Heard().empty());
    EXPECT_EQ(s.SlotCount(), 0);  // the dead listener's slot is gone after the emit

    Signal<> ping;  // no arguments
    ping.Connect(a, &Listener::OnPing);
    ping.Emit();
    EXPECT_EQ(Heard(), (std::vector<std::string>{"a:ping"}));

    LogCapture log;
    EXPECT_FALSE(ping.Connect(nullptr, [] {}).Connected());
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
    EXPECT_EQ(ping.ConnectionCount(), 1);
}

// What a handler may do during an emit, and what the rest of that emit then does.
TEST_F(SignalFixture, HandlersMayChangeTheSignalWhileItEmits) {
    struct Case {
        const char* what;
        std::vector<std::string> first, second;
    };
    const Case cases[] = {
        {"connect", {"a:1", "c:1"}, {"a:2", "c:2", "new:2"}},
        {"disconnect the next", {"a:1"}, {"a:2"}},
        {"destroy the next listener", {"a:1"}, {"a:2"}},
        {"destroy its own listener", {"c:1"}, {"c:2"}},
        {"emit again", {"a:1", "a:7", "c:7", "c:1"}, {"a:2", "a:7", "c:7", "c:2"}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        const std::string what = k.what;
        Signal<int> s;
        Listener* a = Make("a");
        Listener* c = Make("c");
        Connection toC;
        bool nested = false;
        s.Connect(a, [&, a](int v) {
            const bool first = v == 1;  // the changes happen in the first emit only
            if (what == "connect" && first) s.Connect(Make("new"), &Listener::OnValue);
            if (what == "destroy its own listener") {
                DestroyImmediate(a->GetGameObject());
                return;
            }
            a->OnValue(v);
            if (what == "disconnect the next" && first) toC.Disconnect();
            if (what == "destroy the next listener" && first) DestroyImmediate(c->GetGameObject());
            if (what == "emit again" && !nested) {
                nested = true;
                s.Emit(7);
                nested = false;
            }
        });
        toC = s.Connect(c, &Listener::OnValue);
        Listener::Journal().clear();
        s.Emit(1);
        EXPECT_EQ(Heard(), k.first);
        Listener::Journal().clear();
        s.Emit(2);
        EXPECT_EQ(Heard(), k.second);
        while (!scene.Roots().empty()) DestroyImmediate(scene.Roots().back().get());
    }
}

TEST_F(SignalFixture, AHandlerThatDestroysTheSignalsOwnerEndsTheEmit) {
    Emitter* owner = GameObject::Create("owner")->AddComponent<Emitter>();
    Listener* a = Make("a");
    Listener* b = Make("b");
    Connection toB;
    owner->changed.Connect(a, [&](int v) {
        a->OnValue(v);
        DestroyImmediate(owner->GetGameObject());  // the signal goes with it
    });
    toB = owner->changed.Connect(b, &Listener::OnValue);
    owner->changed.Emit(1);
    EXPECT_EQ(Heard(), (std::vector<std::string>{"a:1"}));
    EXPECT_FALSE(toB.Connected());
    toB.Disconnect();  // a handle on a dead signal is harmless
}

TEST_F(SignalFixture, EmittingAndWalkingAllocateNothing) {
    Signal<int> s;
    DrivenList<Listener> list;
    std::vector<Listener*> ls;
    for (const char* n : {"a", "b", "c", "d"}) {
        ls.push_back(Make(n));
        s.Connect(ls.back(), &Listener::OnValue);
        list.Add(ls.back());
    }
    Listener::Journal().reserve(64);
    int sum = 0;
    DestroyImmediate(ls[1]->GetGameObject());
    allocations = 0;
    counting = true;
    for (int i = 0; i < 8; ++i) {
        s.Emit(i);
        list.ForEach([&](Listener& l) { sum += l.GetInstanceID(); });
    }
    counting = false;
    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(Heard().size(), 24u);
    EXPECT_NE(sum, 0);
}

}  // namespace

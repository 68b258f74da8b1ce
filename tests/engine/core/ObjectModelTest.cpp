/*
 * Checks the object model: the transform hierarchy, the order of component callbacks, references
 * that notice destruction, and cloning. Tests build objects in the fixture's scene and change
 * them; those about callbacks then compare the journal, a list of "name:callback" entries from
 * Recorder components, with the exact order expected. Holder components carry plain fields and
 * references for the search, cloning and dump tests. Scenes made with false as their second
 * argument keep prototypes, whose callbacks run only for a copy put into the live scene.
 */
#include <gtest/gtest.h>

#include "engine/core/InterfaceRef.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/Scene.h"
#include "support/TestComponents.h"

#include <vector>

using namespace engine;
using testing_support::Holder;
using testing_support::Recorder;

namespace {

class ObjectModel : public ::testing::Test {
protected:
    void SetUp() override {
        testing_support::RegisterTestComponents();
        // The journal is shared by the recorders and outlasts a test, so entries left by the test
        // before must go first.
        Recorder::Journal().clear();
        Scene::SetActive(&scene);
    }
    Scene scene{"Test"};

    // root ─┬─ A ─┬─ A1
    //       │     └─ A2
    //       └─ B ─── B1
    GameObject* Tree() {
        GameObject* root = GameObject::Create("root");
        GameObject* a = GameObject::Create("A", root->GetTransform());
        GameObject::Create("A1", a->GetTransform());
        GameObject::Create("A2", a->GetTransform());
        GameObject* b = GameObject::Create("B", root->GetTransform());
        GameObject::Create("B1", b->GetTransform());
        return root;
    }
    static std::vector<std::string> Names(const std::vector<Holder*>& hs) {
        std::vector<std::string> n;
        for (auto* h : hs) n.push_back(h->GetGameObject()->Name());
        return n;
    }
};

TEST_F(ObjectModel, WorldPoseComposesDownTheHierarchy) {
    GameObject* p = GameObject::Create("p");
    p->GetTransform()->SetLocalPosition({1, 0, 0});
    p->GetTransform()->SetLocalRotation(math::AngleAxis(90, math::Up));
    p->GetTransform()->SetLocalScale({2, 2, 2});
    GameObject* c = GameObject::Create("c", p->GetTransform());
    c->GetTransform()->SetLocalPosition({0, 0, 1});
    // Scale, rotation, then position of the parent: (0, 0, 1) becomes (0, 0, 2), then (2, 0, 0),
    // then (3, 0, 0).
    Vec3 w = c->GetTransform()->Position();
    EXPECT_NEAR(w.x, 3, 1e-5f);
    EXPECT_NEAR(w.z, 0, 1e-5f);
    EXPECT_NEAR(glm::dot(c->GetTransform()->Forward(), math::Right), 1, 1e-5f);
    c->GetTransform()->SetPosition({1, 5, 0});
    EXPECT_NEAR(c->GetTransform()->LocalPosition().y, 2.5f, 1e-5f);
    Vec3 back = c->GetTransform()->InverseTransformPoint(c->GetTransform()->TransformPoint({1, 2, 3}));
    EXPECT_NEAR(glm::length(back - Vec3(1, 2, 3)), 0, 1e-4f);
}

TEST_F(ObjectModel, ReparentingKeepsOrDropsTheWorldPose) {
    GameObject* p = GameObject::Create("p");
    p->GetTransform()->SetPosition({10, 0, 0});
    p->GetTransform()->SetRotation(math::AngleAxis(90, math::Up));
    GameObject* c = GameObject::Create("c");
    c->GetTransform()->SetPosition({1, 2, 3});

    // With true the local pose is worked out anew so that the world pose stays; with false the
    // local numbers stay and the world pose follows the new parent.
    c->GetTransform()->SetParent(p->GetTransform(), true);
    EXPECT_NEAR(glm::length(c->GetTransform()->Position() - Vec3(1, 2, 3)), 0, 1e-4f);
    EXPECT_EQ(p->GetTransform()->GetChild(0), c->GetTransform());

    c->GetTransform()->SetParent(nullptr, false);
    EXPECT_NEAR(glm::length(c->GetTransform()->Position() - c->GetTransform()->LocalPosition()), 0, 1e-5f);
    c->GetTransform()->SetParent(p->GetTransform(), false);
    EXPECT_NE(c->GetTransform()->Position(), c->GetTransform()->LocalPosition());  // local kept, world moved

    LogCapture log;
    EXPECT_FALSE(p->GetTransform()->SetParent(c->GetTransform()));  // a cycle is refused
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
}

TEST_F(ObjectModel, SearchesFollowHierarchyOrder) {
    GameObject* root = Tree();
    // The order of adding is scrambled, so a search that followed it, and not the tree, would fail
    // below.
    for (const char* n : {"B1", "A2", "A", "root", "A1", "B"}) scene.Find(n)->AddComponent<Holder>();
    std::vector<Holder*> all;
    root->GetComponentsInChildren(all);
    EXPECT_EQ(Names(all), (std::vector<std::string>{"root", "A", "A1", "A2", "B", "B1"}));

    // An inactive object hides its whole branch: A1 and A2 are still active themselves but are
    // skipped too, unless the search is told to include inactive objects.
    scene.Find("A")->SetActive(false);
    all.clear();
    root->GetComponentsInChildren(all);
    EXPECT_EQ(Names(all), (std::vector<std::string>{"root", "B", "B1"}));
    all.clear();
    root->GetComponentsInChildren(all, true);
    EXPECT_EQ(all.size(), 6u);

    GameObject* b1 = root->GetTransform()->Find("B/B1")->GetGameObject();
    std::vector<Holder*> up;
    b1->GetComponentsInParent(up);
    EXPECT_EQ(Names(up), (std::vector<std::string>{"B1", "B", "root"}));
    EXPECT_EQ(root->GetComponentInChildren<Holder>()->GetGameObject(), root);
    EXPECT_EQ(root->GetTransform()->Find("A/A3"), nullptr);
}

TEST_F(ObjectModel, ActiveInHierarchyAndEnableCallbacks) {
    GameObject* root = Tree();
    GameObject* a1 = scene.Find("A1");
    a1->AddComponent<Recorder>();
    EXPECT_EQ(Recorder::Journal(), (std::vector<std::string>{"A1:Awake", "A1:OnEnable"}));
    Recorder::Journal().clear();

    // ActiveSelf is the object's own switch; ActiveInHierarchy also needs every ancestor to be on.
    // Callbacks follow the second, so the four SetActive calls from here on give just one
    // OnDisable, from root going off, and one OnEnable, from the last call.
    root->SetActive(false);
    EXPECT_TRUE(a1->ActiveSelf());
    EXPECT_FALSE(a1->ActiveInHierarchy());
    a1->SetActive(false);  // already inactive in the hierarchy: nothing more
    root->SetActive(true);  // a1 stays off
    a1->SetActive(true);
    EXPECT_EQ(Recorder::Journal(), (std::vector<std::string>{"A1:OnDisable", "A1:OnEnable"}));
}

TEST_F(ObjectModel, AwakeWaitsForFirstActivationAndStartPrecedesFirstUpdate) {
    GameObject* g = GameObject::Create("g");
    // Switched off before the component is added; on an active object AddComponent would run Awake
    // and OnEnable at once.
    g->SetActive(false);
    g->AddComponent<Recorder>();
    EXPECT_TRUE(Recorder::Journal().empty());
    g->SetActive(true);
    scene.Update();
    scene.Update();
    EXPECT_EQ(Recorder::Journal(), (std::vector<std::string>{"g:Awake", "g:OnEnable", "g:Start", "g:Update", "g:Update"}));
}

// Start belongs to the first frame a component runs in: one that is disabled (authored so, switched
// off before its first frame, or on an inactive object) gets no Start until it is on again, and a
// component switched off and on after its Start gets no second one.
TEST_F(ObjectModel, StartWaitsUntilTheComponentIsOnAndComesOnce) {
    Scene prototypes("P", false);
    GameObject* proto = prototypes.CreateGameObject("authored");
    // Disabled in a scene without callbacks, so the copy made from it wakes but gets no OnEnable.
    // The object named switched is disabled in the live scene, where it has already had its
    // OnEnable, and so gets an OnDisable.
    proto->AddComponent<Recorder>()->SetEnabled(false);
    GameObject* authored = InstantiateTree(*proto, nullptr, &scene);
    GameObject* switched = GameObject::Create("switched");
    switched->AddComponent<Recorder>()->SetEnabled(false);
    GameObject* inactive = GameObject::Create("inactive");
    inactive->AddComponent<Recorder>();
    inactive->SetActive(false);
    GameObject* cycled = GameObject::Create("cycled");
    Recorder* cycledRecorder = cycled->AddComponent<Recorder>();
    // Only cycled is on here, so it alone gets Start and Update; off and on again, it gets a
    // second Update and no second Start. FixedUpdate must not bring a Start to the three that are
    // off.
    scene.Update();
    cycledRecorder->SetEnabled(false);
    cycledRecorder->SetEnabled(true);
    scene.Update();
    scene.FixedUpdate();
    EXPECT_EQ(Recorder::Journal(),
              (std::vector<std::string>{"authored:Awake", "switched:Awake", "switched:OnEnable", "switched:OnDisable",
                                        "inactive:Awake", "inactive:OnEnable", "inactive:OnDisable", "cycled:Awake",
                                        "cycled:OnEnable", "cycled:Start", "cycled:Update", "cycled:OnDisable",
                                        "cycled:OnEnable", "cycled:Update"}));

    Recorder::Journal().clear();
    authored->GetComponent<Recorder>()->SetEnabled(true);
    switched->GetComponent<Recorder>()->SetEnabled(true);
    inactive->SetActive(true);
    // The Starts all come before the first Update. The order matches that of the first OnEnable:
    // authored was created first but is enabled only now, so it comes last, while switched and
    // inactive keep their places before cycled.
    scene.Update();
    EXPECT_EQ(Recorder::Journal(),
              (std::vector<std::string>{"authored:OnEnable", "switched:OnEnable", "inactive:OnEnable",
                                        "switched:Start", "inactive:Start", "authored:Start", "switched:Update",
                                        "inactive:Update", "cycled:Update", "authored:Update"}));
}

TEST_F(ObjectModel, RefsReadAbsentAfterDestruction) {
    GameObject* g = GameObject::Create("g");
    Holder* h = g->AddComponent<Holder>();
    Ref<GameObject> rg(g);
    Ref<Holder> rh(h);
    Ref<Component> rbase = rh;
    EXPECT_TRUE(rg && rh && rbase);
    // Destroying the object takes its components along, so all three Refs must read absent.
    DestroyImmediate(g);
    EXPECT_FALSE(rg);
    EXPECT_FALSE(rh);
    EXPECT_FALSE(rbase);
    // WasSet tells a Ref whose object is gone from one that was never filled.
    EXPECT_TRUE(rg.WasSet());
    // A new object in the same slot is not mistaken for the old one.
    GameObject* again = GameObject::Create("again");
    EXPECT_FALSE(rg);
    EXPECT_NE(again->GetInstanceID(), 0);
}

TEST_F(ObjectModel, RefsSurviveTheHandleTableGrowing) {
    // Refs read the table directly; it moves in memory as it grows, and a Ref made before must
    // still find its object, and read absent once it is gone, after thousands more objects.
    GameObject* first = GameObject::Create("first");
    // Made before the table grows, and so the one that would go wrong if a Ref kept an address
    // inside the table.
    Ref<GameObject> early(first);
    std::vector<Ref<GameObject>> many;
    for (int i = 0; i < 5000; ++i) many.emplace_back(GameObject::Create("n"));
    EXPECT_EQ(early.Get(), first);
    EXPECT_TRUE(many.back());
    DestroyImmediate(first);
    DestroyImmediate(many.back().Get());
    EXPECT_FALSE(early);
    EXPECT_FALSE(many.back());
    EXPECT_TRUE(many.front());
}

TEST_F(ObjectModel, ComponentsKnowTheirTransformWhereverTheyAreMade) {
    GameObject* root = Tree();
    Holder* added = scene.Find("A1")->AddComponent<Holder>();
    EXPECT_EQ(added->GetTransform(), scene.Find("A1")->GetTransform());
    EXPECT_EQ(root->GetTransform()->GetTransform(), root->GetTransform());
    // The clone's Holder must point to the clone's own A1, not to the A1 it was copied from. Only
    // the root is given a position, 5 on x, and A1 inherits it.
    GameObject* clone = Instantiate(*root, {5, 0, 0}, math::Identity);
    Transform* cloneA1 = clone->GetTransform()->Find("A/A1");
    Holder* cloned = cloneA1->GetGameObject()->GetComponent<Holder>();
    ASSERT_NE(cloned, nullptr);
    EXPECT_EQ(cloned->GetTransform(), cloneA1);
    EXPECT_NEAR(cloned->GetTransform()->Position().x, 5, 1e-6f);
}

// Knows nothing of Component, so a reference to it needs the component behind the pointer to find
// out whether the object still lives.
struct IPing {
    virtual ~IPing() = default;
    virtual int Ping() = 0;
};
// The interface second, so its pointer differs from the component's.
class Pinger : public Component, public IPing {
    ZB_COMPONENT(Pinger)
public:
    int Ping() override { return 7; }
};
struct PlainPinger : IPing {
    int Ping() override { return 1; }
};

TEST_F(ObjectModel, InterfaceRefsReadAbsentWithTheirComponent) {
    GameObject* g = GameObject::Create("g");
    Pinger* p = g->AddComponent<Pinger>();
    Holder* h = g->AddComponent<Holder>();
    // Three ways to the same reference: from the class that is both, from the interface pointer,
    // and from the component pointer. Get gives back the interface, GetComponent the component.
    InterfaceRef<IPing> direct(p);
    auto viaInterface = InterfaceRef<IPing>::FromInterface(static_cast<IPing*>(p));
    auto viaComponent = InterfaceRef<IPing>::FromComponent(p);
    EXPECT_EQ(direct->Ping(), 7);
    EXPECT_EQ(viaInterface.Get(), static_cast<IPing*>(p));
    EXPECT_EQ(viaComponent.GetComponent(), p);
    EXPECT_TRUE(direct == viaInterface);
    EXPECT_FALSE(InterfaceRef<IPing>::FromComponent(h));  // does not implement it
    PlainPinger plain;
    EXPECT_FALSE(InterfaceRef<IPing>::FromInterface(&plain));  // no handle: not kept
    EXPECT_FALSE(InterfaceRef<IPing>().WasSet());

    // Only the component goes; g lives on. The next Pinger may take over the freed slot, and the
    // old references must not pick it up.
    DestroyImmediate(p);
    GameObject::Create("reuses the slot")->AddComponent<Pinger>();
    EXPECT_FALSE(direct);
    EXPECT_EQ(viaInterface.Get(), nullptr);
    EXPECT_EQ(viaComponent.GetComponent(), nullptr);
    EXPECT_TRUE(direct.WasSet());
}

TEST_F(ObjectModel, DestroyWaitsForTheFrameEndDestroyImmediateDoesNot) {
    GameObject* root = Tree();
    GameObject* a = scene.Find("A");
    a->AddComponent<Recorder>();
    scene.Find("A1")->AddComponent<Recorder>();
    Recorder::Journal().clear();
    Ref<GameObject> ra(a), ra1(scene.Find("A1"));

    // Destroy only queues the object: until ProcessDestroyQueue runs, Refs still find it and root
    // still has two children.
    Destroy(a);
    Destroy(a);  // twice is harmless
    EXPECT_TRUE(ra);
    EXPECT_EQ(root->GetTransform()->ChildCount(), 2);
    scene.ProcessDestroyQueue();
    EXPECT_FALSE(ra);
    EXPECT_FALSE(ra1);  // children go with their parent
    EXPECT_EQ(root->GetTransform()->ChildCount(), 1);
    // The whole branch is disabled before anything in it is destroyed, parent before child in both
    // rounds.
    EXPECT_EQ(Recorder::Journal(), (std::vector<std::string>{"A:OnDisable", "A1:OnDisable", "A:OnDestroy", "A1:OnDestroy"}));

    Holder* h = root->AddComponent<Holder>();
    Ref<Holder> rh(h);
    DestroyImmediate(h);
    EXPECT_FALSE(rh);
    EXPECT_EQ(root->GetComponent<Holder>(), nullptr);
}

TEST_F(ObjectModel, InstantiateClonesFieldsAndRemapsInternalReferences) {
    GameObject* outside = GameObject::Create("outside");
    GameObject* root = Tree();
    root->GetTransform()->SetLocalPosition({1, 2, 3});
    GameObject* a1 = scene.Find("A1");
    a1->SetLayer(8);
    Holder* h = root->AddComponent<Holder>();
    Holder* hb = scene.Find("B1")->AddComponent<Holder>();
    h->count = 7;
    h->label = "hi";
    h->gains.kp = 3;
    h->gainList = {{1, 2}, {3, 4}};
    // The references set here are of three kinds: into the cloned tree, out of it, and empty. h
    // and hb point at each other, so remapping has to work both down and up the tree.
    h->target = a1;
    h->peer = hb;
    h->targets = {a1, outside, nullptr};
    // Not a field that cloning copies: the clone reads 0, not 99.
    h->runtimeOnly = 99;
    hb->peer = h;
    hb->SetEnabled(false);

    GameObject* clone = Instantiate(*root, {5, 0, 0}, math::Identity);
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->Name(), "root");
    EXPECT_EQ(scene.ObjectCount(), 13);  // outside, the tree and its clone
    Holder* ch = clone->GetComponent<Holder>();
    Holder* chb = clone->GetTransform()->Find("B/B1")->GetGameObject()->GetComponent<Holder>();
    GameObject* ca1 = clone->GetTransform()->Find("A/A1")->GetGameObject();
    EXPECT_EQ(ch->count, 7);
    EXPECT_EQ(ch->label, "hi");
    EXPECT_EQ(ch->gains.kp, 3);
    EXPECT_EQ(ch->gainList.size(), 2u);
    EXPECT_EQ(ch->runtimeOnly, 0);
    EXPECT_EQ(ch->target.Get(), ca1);              // into the tree: remapped
    EXPECT_EQ(ch->peer.Get(), chb);
    EXPECT_EQ(chb->peer.Get(), ch);
    EXPECT_EQ(ch->targets[0].Get(), ca1);
    EXPECT_EQ(ch->targets[1].Get(), outside);     // outside the tree: kept
    EXPECT_FALSE(ch->targets[2]);
    EXPECT_FALSE(chb->Enabled());
    EXPECT_EQ(ca1->Layer(), 8);
    EXPECT_NEAR(clone->GetTransform()->Position().x, 5, 1e-6f);

    // Cloning a live inner part: its references into the original stay with the original.
    GameObject* a1Clone = Instantiate(*scene.Find("B1"));
    EXPECT_EQ(a1Clone->GetComponent<Holder>()->peer.Get(), h);
}

TEST_F(ObjectModel, CloneGetsLifecycleAndComponentsByName) {
    GameObject* proto = GameObject::Create("proto");
    proto->AddComponent("Recorder");
    // Drops proto's own callbacks, so that what follows comes from the clone, which has the same
    // name.
    Recorder::Journal().clear();
    Instantiate(*proto);
    EXPECT_EQ(Recorder::Journal(), (std::vector<std::string>{"proto:Awake", "proto:OnEnable"}));
    LogCapture log;
    EXPECT_EQ(proto->AddComponent("NoSuchType"), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "NoSuchType"));
}

TEST_F(ObjectModel, PrototypeScenesRunNoLifecycle) {
    Scene prototypes("Prototypes", false);
    GameObject* g = prototypes.CreateGameObject("p");
    g->AddComponent<Recorder>();
    g->SetActive(false);
    g->SetActive(true);
    EXPECT_TRUE(Recorder::Journal().empty());
    GameObject* live = InstantiateTree(*g, nullptr, &scene);
    EXPECT_EQ(live->GetScene(), &scene);
    EXPECT_EQ(Recorder::Journal(), (std::vector<std::string>{"p:Awake", "p:OnEnable"}));
}

TEST_F(ObjectModel, DebugDumpWritesFieldsAndReferencePaths) {
    GameObject* root = Tree();
    Holder* h = root->AddComponent<Holder>();
    h->target = scene.Find("A2");
    // Paths are written from this root and leave its name out, so A2 is A/A2. An unset reference
    // is written as null, and kp, not set here, shows its initial value.
    WriteContext w{root};
    Json j = WriteRecord(*h, w);
    EXPECT_EQ(j["target"], "A/A2");
    EXPECT_EQ(j["peer"], nullptr);
    EXPECT_EQ(j["gains"]["kp"], 1.0);
}

}  // namespace

namespace {

// Switches its own object off as it wakes.
class SelfDisabling : public engine::Component {
    ZB_COMPONENT(SelfDisabling)
public:
    void Awake() override { GetGameObject()->SetActive(false); }
};

TEST_F(ObjectModel, ComponentsAfterOneThatSwitchesItsObjectOffWakeWhenItIsOnAgain) {
    Scene prototypes("P", false);
    GameObject* proto = prototypes.CreateGameObject("p");
    proto->AddComponent<SelfDisabling>();
    proto->AddComponent<Recorder>();
    ComponentRegistry::Register<SelfDisabling>();
    // Components wake in the order they were added. SelfDisabling goes first and switches the
    // object off, so Recorder has neither woken nor been enabled when the call returns.
    GameObject* live = InstantiateTree(*proto, nullptr, &scene);
    EXPECT_FALSE(live->ActiveSelf());
    EXPECT_TRUE(Recorder::Journal().empty());
    // Recorder now catches up on both callbacks. SelfDisabling has had its Awake and does not get
    // another, which would switch the object off again.
    live->SetActive(true);
    EXPECT_EQ(Recorder::Journal(), (std::vector<std::string>{"p:Awake", "p:OnEnable"}));
}

}  // namespace

/*
 * Loads templates, data tables and materials by path and checks both the objects that result and
 * the messages logged when a load fails. Before each test the fixture registers the types, points
 * the shared resource roots at the test data and makes a scene active; afterwards it restores the
 * default root, since the roots outlive a test. Template tests read the prototype tree and then
 * clone it, while failure tests hold a log capture around the load and expect null. Broken data
 * logs an error, a refused path logs a warning and a missing asset logs nothing. Assets are shared
 * pointers, so the cache tests compare identity and depend on who still holds a reference.
 */
#include <gtest/gtest.h>

#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/resources/Material.h"
#include "engine/resources/Resources.h"
#include "engine/resources/Template.h"
#include "support/TestComponents.h"

#include <filesystem>
#include <fstream>

using namespace engine;
using testing_support::Holder;

namespace {

// A small data asset with one plain field and a list of records. Reflect supplies the JSON keys,
// which is why a wrongly typed name is reported at "/name".
struct GainTable : DataAsset {
    std::string name;
    std::vector<testing_support::Gains> gains;
    void Reflect(FieldList& f) override {
        f("name", name);
        f("gains", gains);
    }
};

class ResourcesFixture : public ::testing::Test {
protected:
    void SetUp() override {
        testing_support::RegisterTestComponents();
        // ZORBATEK_TEST_DATA must be a string literal: the table of bad files further down joins
        // it to its neighbours at compile time.
        Resources::SetRoots({std::string(ZORBATEK_TEST_DATA) + "/resources"});
        // Ties the name to the C++ type, so that LoadAny can build a GainTable with no type given
        // by the caller. It runs again before every test, so repeating a registration has to be
        // harmless.
        Resources::RegisterAssetType<GainTable>("GainTable");
        Scene::SetActive(&scene);
    }
    void TearDown() override { Resources::SetRoots({Resources::DefaultRoot()}); }
    Scene scene{"Test"};
};

TEST_F(ResourcesFixture, TemplateBuildsTreeWithReferencesLayersAndPoses) {
    auto t = Resources::Load<Template>("Chars/Body");
    ASSERT_TRUE(t);
    GameObject* root = t->Root();
    EXPECT_EQ(root->Name(), "Body");
    EXPECT_EQ(root->Layer(), Layers::NameToLayer("TackleTrigger"));
    Holder* h = root->GetComponent<Holder>();
    // References are written as paths in the data. One can lead to an object, as here, or to a
    // component on an object, as with peer below.
    EXPECT_EQ(h->target.Get(), root->GetTransform()->Find("Arm/Hand")->GetGameObject());
    EXPECT_EQ(h->peer.Get(), root->GetTransform()->Find("Leg")->GetGameObject()->GetComponent<Holder>());
    EXPECT_EQ(h->targets[0].Get(), root);
    // An empty reference still takes up its place in the list, so the indices of its neighbours do
    // not shift.
    EXPECT_FALSE(h->targets[2]);
    EXPECT_EQ(h->gains.kd, 0.5f);
    Transform* arm = root->GetTransform()->Find("Arm");
    // Half a turn about z takes up from (0, 1, 0) to (0, -1, 0). The comparison needs a tolerance
    // because the rotation is computed in floating point.
    EXPECT_NEAR(glm::length(arm->Up() - Vec3(0, -1, 0)), 0, 1e-5f);  // rolled 180 about z
    // Find also reaches objects that are inactive; the hand is switched off in the template and is
    // still found.
    EXPECT_FALSE(root->GetTransform()->Find("Arm/Hand")->GetGameObject()->ActiveSelf());
    // Compares the shared pointers, so this asks for the very same asset and not for one with
    // equal content.
    EXPECT_EQ(Resources::Load<Template>("Chars/Body"), t);  // cached

    // Instances are independent clones with their references remapped.
    GameObject* a = Instantiate(*t, {1, 0, 0}, math::Identity);
    GameObject* b = Instantiate(*t);
    // The clone's reference must lead to the clone's own hand. Had it been copied as it stands, a
    // and b would both point into the prototype and the next check would fail.
    EXPECT_EQ(a->GetComponent<Holder>()->target.Get(), a->GetTransform()->Find("Arm/Hand")->GetGameObject());
    EXPECT_NE(a->GetComponent<Holder>()->target.Get(), b->GetComponent<Holder>()->target.Get());
}

TEST_F(ResourcesFixture, TemplateOverBaseMergesByNameAndType) {
    auto t = Resources::Load<Template>("Chars/Hero");
    ASSERT_TRUE(t);
    GameObject* root = t->Root();
    Holder* h = root->GetComponent<Holder>();
    EXPECT_EQ(root->Name(), "Hero");
    EXPECT_EQ(h->count, 5);                 // overridden
    EXPECT_EQ(h->gains.kp, 2);              // nested record kept from the base
    EXPECT_EQ(h->gains.kd, 0.25f);          // and merged member by member
    // After merging, the reference must resolve inside this tree, not inside the prototype of the
    // base.
    EXPECT_EQ(h->target.Get(), root->GetTransform()->Find("Arm/Hand")->GetGameObject());
    Holder* leg = root->GetTransform()->Find("Leg")->GetGameObject()->GetComponent<Holder>();
    EXPECT_EQ(leg->label, "hero leg");
    EXPECT_EQ(leg->mode, Holder::Mode::Fast);
    // Arm, Leg and Tail: children that share a name are merged into one, and the new one is added
    // after them, at index 2.
    EXPECT_EQ(root->GetTransform()->ChildCount(), 3);
    EXPECT_EQ(root->GetTransform()->GetChild(2)->GetGameObject()->Name(), "Tail");
}

TEST_F(ResourcesFixture, BadDataFailsWithOneErrorNamingFilePlaceAndProblem) {
    // The place is a path into the document where the JSON could be parsed. Malformed JSON has no
    // document to point into, so there it is a line and a column.
    struct Case { const char* path; const char* where; const char* problem; };
    const Case cases[] = {
        {"Chars/BadField", "/components/0/cuont", "unknown field \"cuont\""},
        {"Chars/BadType", "/children/0/components/0/power", "expected a number, got a string"},
        {"Chars/BadRef", "/components/0/target", "dangling reference: no object at \"Arm/Finger\""},
        {"Chars/BadRefComponent", "/components/0/peer", "lacks the referenced component"},
        {"Chars/BadComponent", "/components/1/type", "unknown component type \"Jetpack\""},
        {"Chars/BadJson", "line 2, column 39", "malformed JSON: syntax error while parsing object key"},
        {"Chars/BadNumber", "line 2, column 48", "malformed JSON: number overflow parsing '1e400'"},
        {"Chars/BadRange", "/components/0/count", "out of range"},
        {"Chars/Loop", "/base", "the chain of bases loops back to \"Chars/Loop\""},
        {"Chars/BadBase", "/base", "the base template \"Chars/BadField\" (" ZORBATEK_TEST_DATA "/resources/Chars/BadField.json) is broken: at /components/0/cuont"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        LogCapture log;
        EXPECT_EQ(Resources::Load<Template>(c.path), nullptr);
        // One error per load holds for a broken base as well: the derived template's message
        // quotes the fault in the base, and the base adds no message of its own.
        ASSERT_EQ(log.Count(LogLevel::Error), 1);
        const std::string text = log.Entries()[0].text;
        EXPECT_NE(text.find(std::string(c.path) + ".json"), std::string::npos) << text;
        EXPECT_NE(text.find(c.where), std::string::npos) << text;
        EXPECT_NE(text.find(c.problem), std::string::npos) << text;
    }
    // This capture spans the rest of the test, so its counts add up: 1 after the bad table, still
    // 1 after the missing template, 2 after LoadAny.
    LogCapture log;
    EXPECT_EQ(Resources::Load<GainTable>("Tables/BadGains"), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "/name: expected a string, got an integer"));
    EXPECT_EQ(Resources::Load<Template>("Chars/Missing"), nullptr);  // missing: null, silently
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
    // The any-type load (the asset check's) reports a number the parser cannot hold the same way.
    EXPECT_EQ(Resources::LoadAny("Chars/BadNumber"), nullptr);
    EXPECT_EQ(log.Count(LogLevel::Error), 2);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "line 2, column 48: malformed JSON: number overflow"));
}

TEST_F(ResourcesFixture, PathsLeavingTheRootAreRefused) {
    namespace fs = std::filesystem;
    fs::path outside = fs::temp_directory_path() / "zorbatek-outside.json";
    // The content is well-formed JSON, so a null result cannot be put down to a parse failure.
    std::ofstream(outside) << R"({ "name": "secret" })";
    fs::path link = fs::path(ZORBATEK_TEST_DATA) / "resources" / "Escape.json";
    std::error_code ec;
    // A link left by a run that was cut short would make create_symlink fail, so it is removed
    // first.
    fs::remove(link, ec);
    // If the link could not be made, "Escape" would merely be missing. That loads as null without
    // a message, and the warning count below would catch it.
    fs::create_symlink(outside, link, ec);

    // The rule covers the form of a path, not just where it ends: "Chars/../Chars/Body" stays
    // within the root and is refused all the same. "Escape" looks harmless, so refusing it takes
    // following the link.
    for (const char* p : {"/etc/passwd", "../resources/Chars/Body", "Chars/../Chars/Body", "./Chars/Body",
                          "Chars\\Body", "C:Chars/Body", "~/x", "", "Chars//Body", "Escape"}) {
        SCOPED_TRACE(p);
        LogCapture log;
        EXPECT_EQ(Resources::Load<Template>(p), nullptr);
        EXPECT_EQ(log.Count(LogLevel::Warning), 1);
        EXPECT_TRUE(log.Contains(LogLevel::Warning, "refused path"));
    }
    // The link lies in the test data directory itself, so it must not stay behind for other tests.
    fs::remove(link, ec);
}

TEST_F(ResourcesFixture, DataAssetsOverlayRootsAndLoadAny) {
    auto g = Resources::Load<GainTable>("Tables/Gains");
    ASSERT_TRUE(g);
    EXPECT_EQ(g->name, "base");
    ASSERT_EQ(g->gains.size(), 2u);
    EXPECT_EQ(g->gains[1].kd, 3);
    EXPECT_EQ(g->Path(), "Tables/Gains");

    Resources::AddRootFront(std::string(ZORBATEK_TEST_DATA) + "/overlay");
    // The same path gives another asset although the first was loaded a moment ago and g still
    // holds it. A new root in front therefore takes precedence over what was cached before.
    EXPECT_EQ(Resources::Load<GainTable>("Tables/Gains")->name, "overlay");
    EXPECT_TRUE(Resources::Load<Template>("Chars/Body"));  // still found in the next root

    Resources::SetRoots({std::string(ZORBATEK_TEST_DATA) + "/resources"});
    // LoadAny returns a pointer to a common base, so the cast is what proves which type was built.
    EXPECT_TRUE(std::dynamic_pointer_cast<GainTable>(Resources::LoadAny("Tables/Gains")));
    EXPECT_TRUE(std::dynamic_pointer_cast<Template>(Resources::LoadAny("Chars/Hero")));
}

TEST_F(ResourcesFixture, AsyncLoadFinishesOnTheMainThreadAndUnusedAssetsCanBeReleased) {
    auto request = Resources::LoadAsync<Template>("Chars/Body");
    EXPECT_FALSE(request->IsDone());
    // The load completes through the queue, so this loop has to drain it or the request would
    // never be done. The limit of 1000 rounds, about a second or more, turns a load that hangs
    // into a failed test.
    for (int frame = 0; frame < 1000 && !request->IsDone(); ++frame) {
        MainThreadQueue::Drain();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(request->IsDone());
    ASSERT_TRUE(request->Asset());
    EXPECT_EQ(request->Asset()->Root()->Name(), "Body");

    auto missing = Resources::LoadAsync<Template>("Chars/Nothing");
    // A path that does not exist is settled at once, without a drain, and leaves a request that is
    // done but has no asset.
    EXPECT_TRUE(missing->IsDone());
    EXPECT_FALSE(missing->Asset());

    auto kept = Resources::Load<GainTable>("Tables/Gains");
    // The request holds the template, so it must go before the unused assets are released. "kept"
    // holds the table, which is why exactly one asset remains in the cache.
    request.reset();
    size_t before = Resources::CachedCount();
    auto op = Resources::UnloadUnusedAssets();
    // The release is deferred too: nothing is finished until the queue is drained.
    EXPECT_FALSE(op->IsDone());
    MainThreadQueue::Drain();
    EXPECT_TRUE(op->IsDone());
    EXPECT_EQ(Resources::CachedCount(), 1u);
    EXPECT_LT(Resources::CachedCount(), before);
    // Equal pointers show that the table stayed in the cache and was not read again from disk.
    EXPECT_EQ(Resources::Load<GainTable>("Tables/Gains"), kept);
}

TEST_F(ResourcesFixture, MaterialsLoadAndCopyIndependently) {
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / "zorbatek-materials";
    fs::create_directories(dir / "Materials");
    std::ofstream(dir / "Materials" / "Skin.json") << R"({ "shader": "Toon", "color": [1, 0.5, 0.25, 1], "floats": { "_Glossiness": 0.2 } })";
    Resources::AddRootFront(dir.string());
    auto m = Resources::Load<Material>("Materials/Skin");
    ASSERT_TRUE(m);
    // The "color" member of the file is read back as the property "_Color".
    EXPECT_EQ(m->GetColor("_Color"), Vec4(1, 0.5f, 0.25f, 1));
    auto copy = m->Copy();
    // Turning the copy black must leave the original's red at 1. The last check shows that the
    // copy also took over the values from "floats".
    copy->SetColor({0, 0, 0, 1});
    EXPECT_EQ(m->GetColor().x, 1);
    EXPECT_TRUE(copy->HasProperty("_Glossiness"));
}

}  // namespace

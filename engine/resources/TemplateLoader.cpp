/*
 * Turns template JSON into a tree of game objects in a scene of its own, and copies such trees
 * into the active scene. A load first merges the chain of bases, deepest base first, into one JSON
 * object, then builds objects and components from it, and assigns references last, when every
 * object they may name exists. Each stage reports trouble by throwing, and only the loader's entry
 * point catches for good, logs and returns null. Merging works on JSON alone, so the builder knows
 * nothing of bases.
 */
#include "engine/resources/TemplateLoader.h"

#include "engine/core/Layers.h"
#include "engine/core/Reflection.h"
#include "engine/core/TypeRegistry.h"
#include "engine/resources/Resources.h"
#include "engine/resources/Template.h"

namespace engine {
namespace {

// Compared with a chain that already contains the template itself, so a template can have at most
// 15 bases above it.
constexpr int kMaxBaseDepth = 16;

bool ComponentMatches(const Json& a, const Json& b) {
    return a.is_object() && b.is_object() && a.contains("type") && b.contains("type") && a["type"] == b["type"];
}

// Anything but a pair of objects is replaced whole: an override's array or null takes the place of
// the base's value.
Json MergeValue(const Json& base, const Json& over) {
    if (base.is_object() && over.is_object()) return MergeTemplateJson(base, over);
    return over;
}

// Plain deep merge for component field objects (nested records merge member by member).
Json MergeFields(const Json& base, const Json& over) {
    // Unlike MergeTemplateJson, this gives no key a special meaning, so a component field may be
    // called "children" or "base" and still merge as plain data.
    if (!base.is_object() || !over.is_object()) return over;
    Json out = base;
    for (auto it = over.begin(); it != over.end(); ++it)
        out[it.key()] = out.contains(it.key()) ? MergeFields(out[it.key()], it.value()) : it.value();
    return out;
}

// Children are paired by name and the base's order is kept: base [A, B] with override [B, C] gives
// [A, merged B, C]. An override can change or add children but not remove or reorder them. With
// duplicate names the first match takes the change.
Json MergeChildren(const Json& base, const Json& over) {
    if (!base.is_array() || !over.is_array()) return over;
    Json out = base;
    for (const auto& child : over) {
        bool merged = false;
        if (child.is_object() && child.contains("name"))
            for (auto& existing : out)
                if (existing.is_object() && existing.value("name", Json()) == child["name"]) {
                    existing = MergeTemplateJson(existing, child);
                    merged = true;
                    break;
                }
        // A child without a name cannot be paired, so it is added as a new one.
        if (!merged) out.push_back(child);
    }
    return out;
}

// Components have no names, so the nth override of a type goes with the nth component of that
// type. Base [Box, Mesh, Box] with three Box overrides merges the first into index 0 and the
// second into index 2, and appends the third.
Json MergeComponents(const Json& base, const Json& over) {
    if (!base.is_array() || !over.is_array()) return over;
    Json out = base;
    std::map<std::string, int> seen;  // per type: how many of the override's we placed
    for (const auto& comp : over) {
        bool merged = false;
        if (comp.is_object() && comp.contains("type") && comp["type"].is_string()) {
            // Counted even when the component ends up appended, so the next of its type looks one
            // further on.
            int nth = seen[comp["type"].get<std::string>()]++;
            // Counts matches of this type only; the increment below runs just when the types
            // agree.
            int k = 0;
            for (auto& existing : out)
                if (ComponentMatches(existing, comp) && k++ == nth) {
                    existing = MergeFields(existing, comp);
                    merged = true;
                    break;
                }
        }
        if (!merged) out.push_back(comp);
    }
    return out;
}

// State of one build. ctx carries the place for error messages and the references still to be
// assigned, so one Builder serves one tree and its SettleReferences must follow its BuildObject.
struct Builder {
    ReadContext ctx;
    Scene& scene;
    GameObject* root = nullptr;

    GameObject* BuildObject(const Json& j, Transform* parent) {
        // The code after a Fail call relies on it not returning, here and in the methods below.
        if (!j.is_object()) ctx.Fail(std::string("expected an object, got ") + detail::JsonTypeName(j));
        // Read ahead of the loop, because the object is created with its name whatever the order
        // of the keys.
        std::string name = "GameObject";
        if (j.contains("name")) {
            ReadContext::Scope s(ctx, "name");
            FieldTraits<std::string>::Read(name, j["name"], ctx);
        }
        GameObject* g = scene.CreateGameObject(name, parent);
        // A parent is created before its children, so the first object made is the top of the
        // tree.
        if (!root) root = g;
        for (auto it = j.begin(); it != j.end(); ++it) {
            const std::string& key = it.key();
            ReadContext::Scope s(ctx, key);
            if (key == "name") continue;
            if (key == "active") {
                bool active = true;
                FieldTraits<bool>::Read(active, it.value(), ctx);
                g->SetActive(active);
            } else if (key == "layer") {
                g->SetLayer(ReadLayer(it.value()));
            } else if (key == "position" || key == "rotation" || key == "scale") {
                FieldList f;
                g->GetTransform()->Reflect(f);
                // Goes through the transform's own field list, so its Reflect has to list these
                // three names: the lookup is not checked for null.
                f.Find(key)->ops->read(f.Find(key)->field, it.value(), ctx);
            } else if (key == "components") {
                if (!it.value().is_array()) ctx.Fail("expected an array of components");
                for (size_t i = 0; i < it.value().size(); ++i) {
                    ReadContext::Scope si(ctx, std::to_string(i));
                    BuildComponent(it.value()[i], g);
                }
            } else if (key == "children") {
                if (!it.value().is_array()) ctx.Fail("expected an array of children");
                for (size_t i = 0; i < it.value().size(); ++i) {
                    ReadContext::Scope si(ctx, std::to_string(i));
                    // Recursion goes as deep as the JSON does, which the parser's nesting limit
                    // bounds.
                    BuildObject(it.value()[i], g->GetTransform());
                }
            } else if (key == "base" || key == "$type") {
                // handled by the loader
            } else {
                // Failing here makes a misspelt key an error instead of a setting that silently
                // does nothing.
                ctx.Fail("unknown field \"" + key + "\"");
            }
        }
        return g;
    }

    // Takes a known layer name or a number from 0 to 31; 32 or -1 fails the load.
    int ReadLayer(const Json& v) {
        if (v.is_string()) {
            int l = Layers::NameToLayer(v.get<std::string>());
            if (l < 0) ctx.Fail("unknown layer \"" + v.get<std::string>() + "\"");
            return l;
        }
        int l = 0;
        FieldTraits<int>::Read(l, v, ctx);
        if (l < 0 || l > 31) ctx.Fail("a layer is 0..31");
        return l;
    }

    void BuildComponent(const Json& j, GameObject* g) {
        if (!j.is_object()) ctx.Fail(std::string("expected a component object, got ") + detail::JsonTypeName(j));
        if (!j.contains("type") || !j["type"].is_string()) ctx.Fail("a component needs a \"type\" name");
        std::string type = j["type"].get<std::string>();
        auto c = ComponentRegistry::Create(type);
        if (!c) {
            ReadContext::Scope s(ctx, "type");
            ctx.Fail("unknown component type \"" + type + "\"");
        }
        // The list refers to the fields of this component, so each read below writes straight into
        // it.
        FieldList f;
        c->Reflect(f);
        for (auto it = j.begin(); it != j.end(); ++it) {
            if (it.key() == "type") continue;
            ReadContext::Scope s(ctx, it.key());
            // "type" and "enabled" are taken before the field lookup, so a component's own field
            // under either name could not be set from a template.
            if (it.key() == "enabled") {
                bool enabled = true;
                FieldTraits<bool>::Read(enabled, it.value(), ctx);
                c->SetEnabled(enabled);
                continue;
            }
            const FieldList::Entry* e = f.Find(it.key());
            if (!e) ctx.Fail("unknown field \"" + it.key() + "\" of " + type);
            e->ops->read(e->field, it.value(), ctx);
        }
        // Attached last, so the object only receives a component whose fields have all been read.
        g->Attach(std::move(c));
    }

    void SettleReferences() {
        for (auto& ref : ctx.pending) {
            // Paths start at the root of the tree, not at the object holding the reference; an
            // empty path means the root itself.
            Transform* t = ref.path.empty() ? root->GetTransform() : root->GetTransform()->Find(ref.path);
            if (!t) throw LoadError(ref.where, "dangling reference: no object at \"" + ref.path + "\"");
            std::string problem = ref.assign(t->GetGameObject());
            // assign returns an empty text on success. A problem is reported at its own place when
            // it gives one, else at the reference.
            if (!problem.empty()) throw LoadError(ref.problemWhere.empty() ? ref.where : ref.problemWhere, problem);
        }
    }
};

// The template's JSON with its base chain merged in. A broken base fails the load with an error
// that names the base's own file and place, so the fault is found where it is.
Json LoadMergedJson(const AssetSource& src, std::vector<std::string>& chain) {
    Json j = ParseJsonText(src.text);
    // The end of the chain: a template without a base is used as written.
    if (!j.is_object() || !j.contains("base")) return j;
    const Json& b = j["base"];
    if (!b.is_string()) throw LoadError("/base", "expected the path of the base template");
    std::string basePath = b.get<std::string>();
    std::string why;
    if (!Resources::IsSafePath(basePath, &why)) throw LoadError("/base", "refused base path \"" + basePath + "\": " + why);
    // The chain holds the template and the bases followed so far. If A is based on B and B on A,
    // it is [A, B] when A comes up again, and the load fails instead of recursing forever.
    for (const auto& p : chain)
        if (p == basePath) throw LoadError("/base", "the chain of bases loops back to \"" + basePath + "\"");
    if (chain.size() >= static_cast<size_t>(kMaxBaseDepth)) throw LoadError("/base", "the chain of bases is too long");
    AssetSource baseSrc{basePath, Resources::ResolveFile(basePath, {".json"}), {}};
    if (baseSrc.file.empty() || !Resources::ReadFile(baseSrc.file, baseSrc.text))
        throw LoadError("/base", "the base template \"" + basePath + "\" is missing");
    Json base;
    chain.push_back(basePath);
    try {
        base = LoadMergedJson(baseSrc, chain);
        Scene scratch("Check", false);
        // Built only to check the base by itself, then dropped with the scratch scene. Without it,
        // a fault in the base would show up in the merged tree and be blamed on the derived file.
        BuildTemplateTree(base, scratch);
    } catch (const LoadError& e) {
        if (e.where == "/base") throw;  // a deeper base already said what is wrong
        throw LoadError("/base", "the base template \"" + basePath + "\" (" + baseSrc.file + ") is broken: at " +
                                     e.where + ": " + e.what());
    }
    // Only reached on success; after a throw the whole load is given up, chain included.
    chain.pop_back();
    Json over = j;
    over.erase("base");
    return MergeTemplateJson(base, over);
}

}  // namespace

// Lays an override over a base. Keys found only in the base stay, so an override cannot delete
// one: {layer 3, children [A]} with {layer 5} gives {layer 5, children [A]}. Neither input is
// changed.
Json MergeTemplateJson(const Json& base, const Json& over) {
    if (!base.is_object() || !over.is_object()) return over;
    Json out = base;
    for (auto it = over.begin(); it != over.end(); ++it) {
        const std::string& key = it.key();
        if (key == "base") continue;
        if (!out.contains(key)) out[key] = it.value();
        else if (key == "children") out[key] = MergeChildren(out[key], it.value());
        else if (key == "components") out[key] = MergeComponents(out[key], it.value());
        else out[key] = MergeValue(out[key], it.value());
    }
    return out;
}

// Throws on bad input and leaves what it has built in the scene, so callers pass a scene they can
// discard. The returned root lives in that scene.
GameObject* BuildTemplateTree(const Json& j, Scene& scene) {
    Builder b{ReadContext{}, scene};
    b.ctx.allowRefs = true;
    b.BuildObject(j, nullptr);
    b.SettleReferences();
    return b.root;
}

std::shared_ptr<Template> ResourceLoader<Template>::Load(const AssetSource& src) {
    auto t = std::make_shared<Template>();
    try {
        // Starts with the template's own path, so a template naming itself as base is caught at
        // the first step.
        std::vector<std::string> chain{src.path};
        Json j = LoadMergedJson(src, chain);
        t->SetRoot(BuildTemplateTree(j, t->Prototypes()));
        return t;
    } catch (const LoadError& e) {
        Resources::ReportLoadError(src, e.where, e.what());
    } catch (const std::exception& e) {
        Resources::ReportLoadError(src, "", e.what());
    }
    return nullptr;  // the half-built prototype goes with t
}

Template::Template() : prototypes_(std::make_unique<Scene>("Prototypes", false)) {}
Template::~Template() = default;

GameObject* Instantiate(const Template& t, Transform* parent) {
    // A template without a root gives null.
    return t.Root() ? InstantiateTree(*t.Root(), parent, Scene::Active()) : nullptr;
}

GameObject* Instantiate(const Template& t, const Vec3& position, const Quat& rotation, Transform* parent) {
    // Position and rotation are passed by address, which tells this call from the one above that
    // gives none.
    return t.Root() ? InstantiateTree(*t.Root(), parent, Scene::Active(), &position, &rotation) : nullptr;
}

}  // namespace engine

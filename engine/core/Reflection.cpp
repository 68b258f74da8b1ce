/*
 * Moves reflected fields and event bindings between objects and JSON. ReadFields and WriteFields
 * walk a FieldList and leave each value to the read or write function of its entry. Bindings are
 * stored as a target path and a handler name: WriteBindings gets the path from PathFromRoot, while
 * ReadBindings checks the form at once and queues the lookup as a pending reference. The readers
 * report bad input through ReadContext::Fail and rely on it not returning.
 */
#include "engine/core/Reflection.h"

#include <algorithm>

namespace engine {
namespace detail {

const char* JsonTypeName(const Json& j) {
    switch (j.type()) {
        case Json::value_t::null: return "null";
        case Json::value_t::object: return "an object";
        case Json::value_t::array: return "an array";
        case Json::value_t::string: return "a string";
        case Json::value_t::boolean: return "a boolean";
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned: return "an integer";
        case Json::value_t::number_float: return "a number";
        case Json::value_t::binary: return "binary data";
        case Json::value_t::discarded: return "nothing";
    }
    return "something else";
}

// Goes by the keys present in the JSON, so a field left out keeps the value it had. Fields before
// a bad one have already been read into place when Fail is reached.
void ReadFields(const FieldList& fields, const Json& obj, ReadContext& ctx, const char* what) {
    if (!obj.is_object()) ctx.Fail(std::string("expected an object (") + what + "), got " + JsonTypeName(obj));
    for (auto it = obj.begin(); it != obj.end(); ++it) {
        ReadContext::Scope scope(ctx, it.key());
        const FieldList::Entry* e = fields.Find(it.key());
        if (!e) ctx.Fail("unknown field \"" + it.key() + "\"");
        e->ops->read(e->field, it.value(), ctx);
    }
}

Json WriteFields(const FieldList& fields, const WriteContext& ctx) {
    Json out = Json::object();
    for (auto& e : fields.Entries()) out[e.name] = e.ops->write(e.field, ctx);
    return out;
}

// Climbs from the target to the root and joins the names in reverse, leaving out the root's own:
// Hand under Arm under the root gives "Arm/Hand", the root itself "". Returns false, with outPath
// untouched, when the target is not below the root or either is null.
bool PathFromRoot(const GameObject* root, const GameObject* target, std::string& outPath) {
    if (!root || !target) return false;
    std::vector<const std::string*> names;
    const Transform* t = target->GetTransform();
    while (t && t->GetGameObject() != root) {
        names.push_back(&t->GetGameObject()->Name());
        t = t->Parent();
    }
    if (!t) return false;
    outPath.clear();
    for (auto it = names.rbegin(); it != names.rend(); ++it) {
        if (!outPath.empty()) outPath += '/';
        outPath += **it;
    }
    return true;
}

// Returns empty text on success and sets the two outputs only then. The problem texts start with a
// verb so that a caller can put the object in front.
std::string FindHandler(const GameObject& g, std::string_view name, bool (*accepts)(const EventHandler&),
                        Component*& outComponent, EventHandler& outHandler) {
    std::vector<std::string> known;
    bool nameSeen = false;
    for (auto& c : g.Components()) {
        FieldList f;
        c->Reflect(f);
        for (auto& h : f.Handlers()) {
            if (name != h.name) {
                if (std::find(known.begin(), known.end(), h.name) == known.end()) known.emplace_back(h.name);
                continue;
            }
            nameSeen = true;
            // A later component may have a handler of this name with fitting arguments, so the
            // search goes on.
            if (!accepts(h.handler)) continue;
            outComponent = c.get();
            outHandler = h.handler;
            return {};
        }
    }
    if (nameSeen) return "has a handler \"" + std::string(name) + "\" that takes other arguments than this event gives";
    std::string list;
    for (auto& k : known) list += (list.empty() ? "" : ", ") + k;
    return "has no handler \"" + std::string(name) + "\"" + (list.empty() ? " (no handlers there)" : " (handlers there: " + list + ")");
}

void ReadBindings(const Json& j, ReadContext& c,
                  const std::function<std::string(GameObject*, const std::string& handler)>& bind) {
    if (j.is_null()) return;
    if (!j.is_array()) c.Fail(std::string("expected an array of event bindings or null, got ") + JsonTypeName(j));
    for (size_t i = 0; i < j.size(); ++i) {
        ReadContext::Scope s(c, std::to_string(i));
        const Json& b = j[i];
        if (!b.is_object())
            c.Fail(std::string("expected an event binding {\"target\": path, \"handler\": name}, got ") + JsonTypeName(b));
        std::string target, handler;
        // Tracked apart from the strings because an empty target is valid and means the root.
        bool hasTarget = false, hasHandler = false;
        for (auto it = b.begin(); it != b.end(); ++it) {
            ReadContext::Scope m(c, it.key());
            if (it.key() == "target") {
                FieldTraits<std::string>::Read(target, it.value(), c);
                hasTarget = true;
            } else if (it.key() == "handler") {
                FieldTraits<std::string>::Read(handler, it.value(), c);
                if (handler.empty()) c.Fail("a handler name must not be empty");
                hasHandler = true;
            } else {
                c.Fail("unknown field \"" + it.key() + "\" of an event binding");
            }
        }
        if (!hasTarget) c.Fail("an event binding needs a \"target\" path (\"\" is the template root)");
        if (!hasHandler) c.Fail("an event binding needs a \"handler\" name");
        // bind runs only once the target object is handed in. The lambda holds copies, since the
        // local target and handler are gone by then.
        c.AddPendingRef({target, c.Where() + "/target",
                         [bind, target, handler](GameObject* go) -> std::string {
                             std::string problem = bind(go, handler);
                             return problem.empty() ? problem : "the object at \"" + target + "\" " + problem;
                         },
                         c.Where() + "/handler"});
    }
}

Json WriteBindings(const std::vector<std::pair<const Component*, std::string>>& bindings, const WriteContext& w) {
    Json out = Json::array();
    for (auto& [target, handler] : bindings) {
        std::string path;
        // A target outside the root has no path, so its instance id stands in, such as "#42".
        if (!PathFromRoot(w.root, target->GetGameObject(), path)) path = "#" + std::to_string(target->GetInstanceID());
        out.push_back(Json{{"target", path}, {"handler", handler}});
    }
    return out;
}

// out needs room for n floats. They are read in one by one, so when the third element is bad the
// first two have already been stored.
void ReadFloats(float* out, int n, const Json& j, ReadContext& c) {
    if (!j.is_array() || static_cast<int>(j.size()) != n)
        c.Fail("expected an array of " + std::to_string(n) + " numbers, got " +
               (j.is_array() ? std::to_string(j.size()) + " elements" : std::string(JsonTypeName(j))));
    for (int i = 0; i < n; ++i) {
        ReadContext::Scope s(c, std::to_string(i));
        FieldTraits<float>::Read(out[i], j[i], c);
    }
}

}  // namespace detail

void FieldTraits<Quat>::Read(Quat& v, const Json& j, ReadContext& c) {
    if (j.is_array() && j.size() == 3) {
        Vec3 e;
        detail::ReadFloats(&e.x, 3, j, c);
        v = math::Euler(e);
        return;
    }
    if (j.is_array() && j.size() == 4) {
        float q[4];
        detail::ReadFloats(q, 4, j, c);
        // The constructor takes w first while the JSON has it last: [0, 0, 0, 2] gives w = 2 and
        // becomes the identity once divided by its length.
        Quat r(q[3], q[0], q[1], q[2]);
        float len = glm::length(r);
        // Negated so that a NaN length fails too.
        if (!(len > 1e-6f)) c.Fail("a rotation quaternion must not be zero");
        v = r / len;
        return;
    }
    c.Fail("expected a rotation: [x, y, z] Euler degrees or [x, y, z, w] quaternion");
}

}  // namespace engine

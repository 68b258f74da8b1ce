#include "engine/core/Reflection.h"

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
        Quat r(q[3], q[0], q[1], q[2]);
        float len = glm::length(r);
        if (!(len > 1e-6f)) c.Fail("a rotation quaternion must not be zero");
        v = r / len;
        return;
    }
    c.Fail("expected a rotation: [x, y, z] Euler degrees or [x, y, z, w] quaternion");
}

}  // namespace engine

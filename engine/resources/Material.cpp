/*
 * Stores the main colour in its own member and other named colours in a map, with the name-based
 * accessors choosing between them. Reflect and Copy each list the fields by hand, so a new field
 * belongs in both.
 */
#include "engine/resources/Material.h"

#include "engine/core/Reflection.h"

namespace engine {

void Material::Reflect(FieldList& f) {
    f("shader", shader);
    f("color", color);
    f("texture", texture);
    f("floats", floats);
    f("colors", colors_);
}

Vec4 Material::GetColor(const std::string& name) const {
    if (name == ColorProperty) return color;
    auto it = colors_.find(name);
    // An absent colour looks the same as a stored white; HasProperty tells them apart.
    return it == colors_.end() ? Vec4(1, 1, 1, 1) : it->second;
}

void Material::SetColor(const Vec4& c, const std::string& name) {
    if (name == ColorProperty) color = c;
    else colors_[name] = c;
}

bool Material::HasProperty(const std::string& name) const {
    return name == ColorProperty || colors_.count(name) || floats.count(name);
}

std::shared_ptr<Material> Material::Copy() const {
    auto m = std::make_shared<Material>();
    m->SetName(Name());
    m->shader = shader;
    m->color = color;
    m->texture = texture;
    m->floats = floats;
    m->colors_ = colors_;
    return m;
}

}  // namespace engine

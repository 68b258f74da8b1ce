#pragma once
// A material: a shader name, named colour and float properties and an optional texture path.
// Authored in JSON; copies made at run time (fog, darkened skins) are independent.
#include "engine/core/Math.h"
#include "engine/resources/Resource.h"

#include <map>
#include <memory>
#include <string>

namespace engine {

class Material : public DataAsset {
public:
    /// The colour property that shaders tint with.
    static constexpr const char* ColorProperty = "_Color";
    /// Colour property added to the lit colour (a glow); black when absent.
    static constexpr const char* EmissionColorProperty = "_EmissionColor";
    /// Colour property read as the texture's tiling (x, y) and offset (z, w); (1, 1, 0, 0) when absent.
    static constexpr const char* TextureTransformProperty = "_MainTex_ST";

    std::string shader = "Toon";
    Vec4 color{1, 1, 1, 1};
    std::string texture;                   ///< resource path of the texture, or empty
    std::map<std::string, float> floats;   ///< further named float properties

    void Reflect(FieldList& f) override;

    /// A colour property; "_Color" is the main colour. Unknown names read as white.
    Vec4 GetColor(const std::string& name = ColorProperty) const;
    void SetColor(const Vec4& c, const std::string& name = ColorProperty);
    bool HasProperty(const std::string& name) const;
    /// An independent copy (not cached, no path).
    std::shared_ptr<Material> Copy() const;

private:
    std::map<std::string, Vec4> colors_;  // colours other than "_Color"
};

}  // namespace engine

#pragma once
// Base of loaded assets, and of authored data assets (tables, settings records, materials).
#include "engine/core/Object.h"

#include <string>

namespace engine {

class FieldList;

/// Something loaded by path and shared through the resource cache.
class Resource : public Object {
public:
    /// The path it was loaded from ("Levels/Level_001"); empty for assets made at run time.
    const std::string& Path() const { return path_; }
    void SetPath(std::string p) { path_ = std::move(p); }

private:
    std::string path_;
};

/// An authored record loaded from a JSON object of its fields. Derived types list the fields in
/// Reflect; unknown keys, wrong types and out-of-range numbers fail the load.
class DataAsset : public Resource {
public:
    virtual void Reflect(FieldList&) {}
};

}  // namespace engine

#pragma once
// A keyframed UI animation authored as a data asset ("$type": "AnimationClip"):
//
//     { "$type": "AnimationClip", "length": 0.8, "loop": false,
//       "tracks": [ { "target": "Panel/Title", "property": "anchoredPosition",
//                     "keys": [ { "time": 0, "value": [0, 300], "ease": "easeOut" },
//                               { "time": 0.5, "value": [0, 0] } ] } ] }
//
// A track drives one property of the object at a path of names below the player's object ("" is
// that object itself). Values between keys are interpolated by the ease of the earlier key.
#include "engine/core/FieldList.h"
#include "engine/core/Math.h"
#include "engine/resources/Resource.h"

#include <string>
#include <vector>

namespace engine {

/// One key of a track: a time and the property's value there.
struct AnimationKey {
    /// How the value moves from this key to the next one.
    enum class Ease { Linear = 0, EaseIn = 1, EaseOut = 2, EaseInOut = 3, Step = 4 };

    /// Seconds from the clip's start.
    float time = 0;
    /// The value: as many numbers as the track's property has (one for alpha and rotation).
    Vec4 value{0, 0, 0, 0};
    Ease ease = Ease::Linear;
    /// How many numbers the data gave for value (checked against the track's property).
    int valueCount = 0;

    /// The eased fraction of the way to the next key for a linear fraction u in [0, 1].
    static float Apply(Ease ease, float u);
};

/// The keys of one property of one target.
struct AnimationTrack {
    /// What a track animates.
    enum class Property {
        AnchoredPosition = 0,  ///< RectTransform anchoredPosition (x, y)
        SizeDelta = 1,         ///< RectTransform sizeDelta (x, y)
        Scale = 2,             ///< Transform local scale (x, y, z)
        Rotation = 3,          ///< Transform local rotation about z, degrees
        Alpha = 4,             ///< CanvasGroup alpha
        Color = 5,             ///< colour of the target's Image, RawImage or Text (r, g, b, a)
    };

    /// Path of names from the player's object; "" is the player's object.
    std::string target;
    Property property = Property::AnchoredPosition;
    /// Keys in ascending time (at least one).
    std::vector<AnimationKey> keys;

    /// Numbers per value of a property (2, 3, 1 or 4).
    static int Arity(Property p);
    /// The property's name in data ("anchoredPosition"), and back (false when unknown).
    static const char* PropertyName(Property p);
    static bool ParseProperty(const std::string& name, Property& out);
    /// The value at a time in seconds: the first key's before it, the last key's after it.
    Vec4 Sample(float time) const;
};

/// A set of tracks with a length; shared by every player whose states name it.
class AnimationClip : public DataAsset {
public:
    /// Seconds one play lasts; 0 takes the last key's time.
    float length = 0;
    /// Whether the clip starts over at its end (the normalized time keeps counting up).
    bool loop = false;
    std::vector<AnimationTrack> tracks;

    void Reflect(FieldList& f) override;
    /// The length in seconds (authored, or the last key's time).
    float Length() const;
};

/// Keys read as {"time", "value", "ease"}; a value is a number or an array of up to 4 numbers.
template <>
struct FieldTraits<AnimationKey> {
    static void Read(AnimationKey& v, const Json& j, ReadContext& c);
    static Json Write(const AnimationKey& v, const WriteContext& w);
    static void Copy(void* d, const void* s) { *static_cast<AnimationKey*>(d) = *static_cast<const AnimationKey*>(s); }
    static void Remap(void*, const RemapTable&) {}
};

/// Tracks read as {"target", "property", "keys"} and checked: a known property, at least one key,
/// each value with the property's count of numbers, times finite, not negative and ascending.
template <>
struct FieldTraits<AnimationTrack> {
    static void Read(AnimationTrack& v, const Json& j, ReadContext& c);
    static Json Write(const AnimationTrack& v, const WriteContext& w);
    static void Copy(void* d, const void* s) { *static_cast<AnimationTrack*>(d) = *static_cast<const AnimationTrack*>(s); }
    static void Remap(void*, const RemapTable&) {}
};

}  // namespace engine

#pragma once
// JSON at the boundary to stored text that a user can edit: parsing, writing and field reads that
// never throw, with nesting limited and numbers range-checked, so bad text gets a fallback.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

/// Guarded JSON helpers. Stored text is read into Json, whose objects are sorted maps: a key is
/// found in logarithmic time however wide the object. Records that must be written with their
/// fields in a fixed order build an OrderedJson (keys in insertion order) instead; its key
/// insertion is linear, so it suits small records only, never parsing.
class JsonText {
public:
    using Json = nlohmann::json;
    using OrderedJson = nlohmann::ordered_json;

    /// Deepest nesting of arrays and objects accepted; stored records need two or three levels.
    static constexpr int MaxDepth = 64;

    /// Parse text into out. False with a readable error for bad JSON, invalid UTF-8 or deep nesting.
    static bool Parse(std::string_view text, Json& out, std::string& error);
    /// Compact text of a value. False with an error when a string in it is not valid UTF-8.
    static bool Dump(const Json& value, std::string& out, std::string& error);
    /// Compact text of a value built in field order. False with an error as Dump.
    static bool Dump(const OrderedJson& value, std::string& out, std::string& error);
    /// Whether bytes are well-formed UTF-8 (no overlongs, no surrogates, at most U+10FFFF).
    static bool IsValidUtf8(std::string_view text);
    /// Deepest nesting of brackets outside strings (0 for a scalar).
    static int NestingDepth(std::string_view text);

    /// A 32-bit integer from an integral number in range (5 and 5.0 alike), else none.
    static std::optional<std::int32_t> ToInt32(const Json& value);
    /// A finite float from a number in float range, else none.
    static std::optional<float> ToFloat(const Json& value);
    /// A finite double from a number, else none.
    static std::optional<double> ToDouble(const Json& value);

    /// Field readers for records. A missing key leaves the field as it is. A value of the wrong
    /// type or range also leaves it and logs a warning naming the owner and the key; they return
    /// false only then.
    static bool ReadInt32(const Json& object, const char* key, std::int32_t& inOut, std::string_view owner);
    static bool ReadFloat(const Json& object, const char* key, float& inOut, std::string_view owner);
    static bool ReadDouble(const Json& object, const char* key, double& inOut, std::string_view owner);
    static bool ReadBool(const Json& object, const char* key, bool& inOut, std::string_view owner);
    /// A string field; null reads as none.
    static bool ReadNullableString(const Json& object, const char* key, std::optional<std::string>& inOut,
                                   std::string_view owner);
    /// An array of 32-bit integers; null reads as empty, bad elements are dropped with a warning.
    static bool ReadInt32Array(const Json& object, const char* key, std::vector<std::int32_t>& inOut,
                               std::string_view owner);
    /// An array of strings; null reads as empty, a bad element reads as "" so positions stay.
    static bool ReadStringArray(const Json& object, const char* key, std::vector<std::string>& inOut,
                                std::string_view owner);

    /// Log the standard warning for a field that kept its default (counted as dropped).
    static void WarnField(std::string_view owner, std::string_view key, std::string_view problem);
    /// Stored values that readers on this thread dropped or replaced so far. A caller compares it
    /// before and after a read to learn whether the read lost anything worth keeping a copy of.
    static std::uint64_t DroppedCount();
    /// Count values that a reader of its own dropped (the readers above count theirs).
    static void NoteDropped(std::uint64_t count = 1);
};

}  // namespace engine

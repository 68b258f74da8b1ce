#include "engine/platform/JsonText.h"

#include "engine/core/Log.h"

#include <cmath>
#include <exception>
#include <limits>

namespace engine {

// One pass with a small string state machine and no recursion, so deep input cannot exhaust the
// stack here. Brackets inside strings are skipped: {"a":[1,"]"]} gives 2. Kinds of brackets are
// not matched against each other; the parser rejects such text later.
int JsonText::NestingDepth(std::string_view text) {
    int depth = 0;
    int deepest = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : text) {
        if (inString) {
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                inString = false;
            }
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // A surplus closing bracket is ignored at depth 0. Otherwise the count would go
            // negative and hide the depth of what follows.
            if (++depth > deepest) deepest = depth;
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return deepest;
}

bool JsonText::Parse(std::string_view text, Json& out, std::string& error) {
    // The pre-scan bounds the work of parsing and of destroying a hostile tree.
    const int depth = NestingDepth(text);
    // Depth 64 still passes, 65 is refused before the library sees the text.
    if (depth > MaxDepth) {
        error = fmt::format("nesting depth {} exceeds {}", depth, MaxDepth);
        return false;
    }
    try {
        // The parser throws before the assignment happens, so out keeps its old value on failure.
        out = Json::parse(text.begin(), text.end());
        return true;
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
}

namespace {
// A template because Json and OrderedJson are unrelated types to the compiler. The library's dump
// throws on a string that is not valid UTF-8, and out is then left as it was.
template <class J>
bool DumpAny(const J& value, std::string& out, std::string& error) {
    try {
        out = value.dump();
        return true;
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
}
}  // namespace

bool JsonText::Dump(const Json& value, std::string& out, std::string& error) { return DumpAny(value, out, error); }

bool JsonText::Dump(const OrderedJson& value, std::string& out, std::string& error) {
    return DumpAny(value, out, error);
}

// Decodes each sequence to its code point and checks that, rather than only the bit patterns.
// Empty text is valid.
bool JsonText::IsValidUtf8(std::string_view text) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    while (p < end) {
        const unsigned c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        // Number of continuation bytes the lead byte announces. A stray continuation byte (0x80 to
        // 0xBF) or a lead from 0xF8 up matches no pattern and fails.
        int extra = 0;
        std::uint32_t cp = 0;
        if ((c & 0xE0) == 0xC0) {
            extra = 1;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        // The sequence needs extra + 1 bytes. Without this test the loop would read past the end
        // of text cut off mid-character.
        if (end - p <= extra) return false;
        for (int i = 1; i <= extra; ++i) {
            if ((p[i] & 0xC0) != 0x80) return false;
            // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
            cp = (cp << 6) | (p[i] & 0x3F);
        }
        // Smallest code point that needs this many continuation bytes, indexed by extra. C0 80
        // decodes to 0, below 0x80, so the overlong form is refused.
        static constexpr std::uint32_t kMin[4] = {0, 0x80, 0x800, 0x10000};
        if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        p += extra + 1;
    }
    return true;
}

std::optional<std::int32_t> JsonText::ToInt32(const Json& value) {
    constexpr auto lo = std::numeric_limits<std::int32_t>::min();
    constexpr auto hi = std::numeric_limits<std::int32_t>::max();
    // Must come before the signed test, because is_number_integer is also true for unsigned
    // values. Read as int64, 18446744073709551615 would become -1 and pass the range check.
    if (value.is_number_unsigned()) {
        const auto v = value.get<std::uint64_t>();
        if (v <= static_cast<std::uint64_t>(hi)) return static_cast<std::int32_t>(v);
        return std::nullopt;
    }
    if (value.is_number_integer()) {
        const auto v = value.get<std::int64_t>();
        if (v >= lo && v <= hi) return static_cast<std::int32_t>(v);
        return std::nullopt;
    }
    if (value.is_number_float()) {
        // 5.0 gives 5, while 5.5 and 2147483648.0 give none. Both limits are exact as doubles, so
        // the comparison loses nothing.
        const double v = value.get<double>();
        // Range-check before the cast: converting an out-of-range double is undefined.
        if (std::isfinite(v) && v == std::floor(v) && v >= lo && v <= hi) return static_cast<std::int32_t>(v);
    }
    return std::nullopt;
}

// Booleans and numeric strings are not numbers here. Integers beyond 2^53 are accepted but may be
// rounded.
std::optional<double> JsonText::ToDouble(const Json& value) {
    if (!value.is_number()) return std::nullopt;
    const double v = value.get<double>();
    if (!std::isfinite(v)) return std::nullopt;
    return v;
}

std::optional<float> JsonText::ToFloat(const Json& value) {
    const std::optional<double> v = ToDouble(value);
    // Compared as double before the cast, because converting a value outside float's range is
    // undefined: 1e39 gives none. Precision is not checked, so 0.1 is rounded to the nearest
    // float.
    if (!v || std::fabs(*v) > static_cast<double>(std::numeric_limits<float>::max())) return std::nullopt;
    return static_cast<float>(*v);
}

namespace {
// Kept per thread, so reads on another thread cannot disturb a caller's before-and-after
// comparison. It only grows and is not reset between reads.
thread_local std::uint64_t t_dropped = 0;
}  // namespace

std::uint64_t JsonText::DroppedCount() { return t_dropped; }

void JsonText::NoteDropped(std::uint64_t count) { t_dropped += count; }

void JsonText::WarnField(std::string_view owner, std::string_view key, std::string_view problem) {
    NoteDropped();
    Log::WarningF("{}: \"{}\" {}; the default is kept", owner, key, problem);
}

namespace {
// Shared body of the single-value readers: convert returns an optional, and inOut is written only
// when it holds a value. An explicit null is not treated as missing; it fails the conversion and
// is warned about.
template <class T, class Convert>
bool ReadScalar(const JsonText::Json& object, const char* key, T& inOut, std::string_view owner,
                const char* expected, Convert convert) {
    const auto it = object.find(key);
    if (it == object.end()) return true;
    if (const std::optional<T> v = convert(*it)) {
        inOut = *v;
        return true;
    }
    JsonText::WarnField(owner, key, fmt::format("is not {} (found {})", expected, it->type_name()));
    return false;
}
}  // namespace

bool JsonText::ReadInt32(const Json& object, const char* key, std::int32_t& inOut, std::string_view owner) {
    return ReadScalar(object, key, inOut, owner, "a 32-bit integer", [](const Json& v) { return ToInt32(v); });
}

bool JsonText::ReadFloat(const Json& object, const char* key, float& inOut, std::string_view owner) {
    return ReadScalar(object, key, inOut, owner, "a float in range", [](const Json& v) { return ToFloat(v); });
}

bool JsonText::ReadDouble(const Json& object, const char* key, double& inOut, std::string_view owner) {
    return ReadScalar(object, key, inOut, owner, "a finite number", [](const Json& v) { return ToDouble(v); });
}

bool JsonText::ReadBool(const Json& object, const char* key, bool& inOut, std::string_view owner) {
    // No coercion: 0, 1 and "true" are refused.
    return ReadScalar(object, key, inOut, owner, "true or false", [](const Json& v) -> std::optional<bool> {
        if (v.is_boolean()) return v.get<bool>();
        return std::nullopt;
    });
}

// Three outcomes leave no warning: a missing key keeps the current value, null clears it and a
// string replaces it.
bool JsonText::ReadNullableString(const Json& object, const char* key, std::optional<std::string>& inOut,
                                  std::string_view owner) {
    const auto it = object.find(key);
    if (it == object.end()) return true;
    if (it->is_null()) {
        inOut.reset();
        return true;
    }
    if (it->is_string()) {
        inOut = it->get<std::string>();
        return true;
    }
    WarnField(owner, key, fmt::format("is not a string (found {})", it->type_name()));
    return false;
}

namespace {

// The array under key: false (with a warning) when it is something else; null out when the key is
// absent or null.
bool FindArray(const JsonText::Json& object, const char* key, std::string_view owner, const JsonText::Json*& out) {
    out = nullptr;
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) return true;
    if (!it->is_array()) {
        JsonText::WarnField(owner, key, fmt::format("is not an array (found {})", it->type_name()));
        return false;
    }
    // Points into object, so it is valid only while object is unchanged.
    out = &*it;
    return true;
}

}  // namespace

bool JsonText::ReadInt32Array(const Json& object, const char* key, std::vector<std::int32_t>& inOut,
                              std::string_view owner) {
    const Json* array = nullptr;
    if (!FindArray(object, key, owner, array)) return false;
    if (!array) {
        // FindArray gives a null pointer for both an absent key and a null value; contains tells
        // them apart, since an absent key must keep the field.
        if (object.contains(key)) inOut.clear();  // null reads as empty
        return true;
    }
    const auto it = array;
    std::vector<std::int32_t> values;
    values.reserve(it->size());
    int dropped = 0;
    for (const Json& element : *it) {
        if (const std::optional<std::int32_t> v = ToInt32(element)) {
            values.push_back(*v);
        } else {
            ++dropped;
        }
    }
    if (dropped > 0) {
        // Counts each lost element but logs once for the array. [1,"x",3] stores {1,3}, adds 1 to
        // the count and returns false.
        NoteDropped(static_cast<std::uint64_t>(dropped));
        Log::WarningF("{}: \"{}\" had {} element(s) that are not 32-bit integers; they were dropped", owner, key,
                      dropped);
    }
    // The field is replaced even when elements were lost, so false here does not mean it kept its
    // old value.
    inOut = std::move(values);
    return dropped == 0;
}

bool JsonText::ReadStringArray(const Json& object, const char* key, std::vector<std::string>& inOut,
                               std::string_view owner) {
    const Json* array = nullptr;
    if (!FindArray(object, key, owner, array)) return false;
    if (!array) {
        if (object.contains(key)) inOut.clear();  // null reads as empty
        return true;
    }
    const auto it = array;
    std::vector<std::string> values;
    values.reserve(it->size());
    int replaced = 0;
    for (const Json& element : *it) {
        if (element.is_string()) {
            values.push_back(element.get<std::string>());
        } else {
            // A null element becomes "" without counting as a loss. ["a",null,7] stores
            // {"a","",""}, counts 1 and returns false.
            if (!element.is_null()) ++replaced;
            values.emplace_back();
        }
    }
    if (replaced > 0) {
        NoteDropped(static_cast<std::uint64_t>(replaced));
        Log::WarningF("{}: \"{}\" had {} element(s) that are not strings; they read as empty", owner, key, replaced);
    }
    inOut = std::move(values);
    return replaced == 0;
}

}  // namespace engine

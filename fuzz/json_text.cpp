// JsonText: any bytes parse or fail with an error, never throw or crash; what parses dumps (or
// reports bad UTF-8) and the dump parses again to the same value.
#include "engine/platform/JsonText.h"
#include "fuzz/FuzzSupport.h"

using engine::JsonText;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::QuietEngine();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Stored records are small; the cap keeps each run short (wide objects have their own benchmark).
    if (size > 16384) return 0;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    JsonText::NestingDepth(text);
    const bool utf8 = JsonText::IsValidUtf8(text);
    JsonText::Json value;
    std::string error;
    if (!JsonText::Parse(text, value, error)) {
        fuzz::Require(!error.empty(), "a failed parse names its error");
        return 0;
    }
    std::string dumped;
    if (!JsonText::Dump(value, dumped, error)) {
        fuzz::Require(!utf8, "valid UTF-8 input dumps");
        return 0;
    }
    JsonText::Json again;
    fuzz::Require(JsonText::Parse(dumped, again, error), "a dump parses again");
    fuzz::Require(again == value, "a dump parses to the same value");
    if (value.is_number()) {
        JsonText::ToInt32(value);
        JsonText::ToFloat(value);
        JsonText::ToDouble(value);
    }
    if (value.is_object()) {
        std::int32_t i = 0;
        float f = 0;
        double d = 0;
        bool b = false;
        std::optional<std::string> s;
        std::vector<std::int32_t> ints;
        std::vector<std::string> strings;
        for (const auto& item : value.items()) {
            const std::string key = item.key();
            JsonText::ReadInt32(value, key.c_str(), i, "fuzz");
            JsonText::ReadFloat(value, key.c_str(), f, "fuzz");
            JsonText::ReadDouble(value, key.c_str(), d, "fuzz");
            JsonText::ReadBool(value, key.c_str(), b, "fuzz");
            JsonText::ReadNullableString(value, key.c_str(), s, "fuzz");
            JsonText::ReadInt32Array(value, key.c_str(), ints, "fuzz");
            JsonText::ReadStringArray(value, key.c_str(), strings, "fuzz");
        }
    }
    return 0;
}

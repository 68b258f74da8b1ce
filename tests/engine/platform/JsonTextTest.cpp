/*
 * Checks how JSON text is parsed, converted, written and read into fields. Parse turns text into a
 * Json value or reports failure with an error string. The To functions then return an empty
 * optional where a value does not fit the type, while the Read functions return false and log a
 * warning under the owner's name. Bad input is expected to show up in these results and not as an
 * exception.
 */
#include "engine/platform/JsonText.h"

#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <limits>

using engine::JsonText;
using engine::LogCapture;
using engine::LogLevel;

namespace {

TEST(JsonTextTest, Int32AcceptsOnlyIntegralNumbersInRange) {
    struct Case {
        const char* text;
        std::optional<std::int32_t> expected;
    };
    // 5.0 passes because its value is whole, however it is written. The range cases go one step
    // past each end, and 18446744073709551615 would become -1 if it were simply cut down to 32
    // bits.
    const Case cases[] = {
        {"5", 5},
        {"-5", -5},
        {"5.0", 5},
        {"5.5", std::nullopt},
        {"2147483647", 2147483647},
        {"2147483648", std::nullopt},
        {"-2147483648", std::numeric_limits<std::int32_t>::min()},
        {"-2147483649", std::nullopt},
        {"18446744073709551615", std::nullopt},
        {"99999999999999999999999", std::nullopt},  // beyond 64 bits: parsed as a float
        {"1e300", std::nullopt},
        {"\"5\"", std::nullopt},
        {"true", std::nullopt},
        {"null", std::nullopt},
    };
    for (const Case& c : cases) {
        JsonText::Json j;
        std::string error;
        ASSERT_TRUE(JsonText::Parse(c.text, j, error)) << c.text << ": " << error;
        EXPECT_EQ(JsonText::ToInt32(j), c.expected) << c.text;
    }
}

TEST(JsonTextTest, FloatRejectsValuesBeyondFloatRange) {
    JsonText::Json j;
    std::string error;
    ASSERT_TRUE(JsonText::Parse("[1e39, 2.5, 1e300, -3]", j, error));
    // The largest float is about 3.4e38, so 1e39 fits a double but not a float.
    EXPECT_FALSE(JsonText::ToFloat(j[0]));
    EXPECT_EQ(JsonText::ToFloat(j[1]), 2.5f);
    EXPECT_FALSE(JsonText::ToFloat(j[2]));
    EXPECT_EQ(JsonText::ToDouble(j[2]), 1e300);
    EXPECT_EQ(JsonText::ToFloat(j[3]), -3.0f);
    EXPECT_FALSE(JsonText::Parse("1e400", j, error));  // overflowing literal: not a number we keep
}

TEST(JsonTextTest, ParseRefusesDeepNestingInvalidUtf8AndJunk) {
    JsonText::Json j;
    std::string error;
    // One level past the limit must fail and the limit itself must pass, which fixes the
    // comparison exactly.
    const std::string deep = std::string(JsonText::MaxDepth + 1, '[') + std::string(JsonText::MaxDepth + 1, ']');
    EXPECT_FALSE(JsonText::Parse(deep, j, error));
    EXPECT_NE(error.find("nesting"), std::string::npos);
    const std::string atLimit = std::string(JsonText::MaxDepth, '[') + std::string(JsonText::MaxDepth, ']');
    EXPECT_TRUE(JsonText::Parse(atLimit, j, error));
    // Brackets inside strings do not count.
    EXPECT_EQ(JsonText::NestingDepth(R"({"a":"[[[[\"[[[","b":[1]})"), 2);
    // A huge unbalanced run is refused before the parser sees it.
    EXPECT_FALSE(JsonText::Parse(std::string(1000000, '['), j, error));
    // C3 opens a two-byte sequence, but 28 is no continuation byte; those run from 80 to BF.
    EXPECT_FALSE(JsonText::Parse("\"\xC3\x28\"", j, error));
    EXPECT_FALSE(JsonText::Parse("{\"a\":1,}", j, error));
    EXPECT_FALSE(JsonText::Parse("", j, error));
}

TEST(JsonTextTest, Utf8Validation) {
    EXPECT_TRUE(JsonText::IsValidUtf8("plain ascii"));
    EXPECT_TRUE(JsonText::IsValidUtf8("日本語 \xF0\x9F\x98\x80"));
    EXPECT_FALSE(JsonText::IsValidUtf8("\xC0\x80"));          // overlong NUL
    EXPECT_FALSE(JsonText::IsValidUtf8("\xED\xA0\x80"));      // surrogate
    EXPECT_FALSE(JsonText::IsValidUtf8("\xF4\x90\x80\x80"));  // above U+10FFFF
    EXPECT_FALSE(JsonText::IsValidUtf8("\xE6\x97"));          // cut short
    // A continuation byte with no lead byte before it.
    EXPECT_FALSE(JsonText::IsValidUtf8("\x80"));
}

TEST(JsonTextTest, DumpReportsInvalidUtf8InsteadOfThrowing) {
    std::string out, error;
    EXPECT_FALSE(JsonText::Dump(JsonText::Json("\xFF"), out, error));
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(JsonText::Dump(JsonText::OrderedJson{{"b", 1}, {"a", 2}}, out, error));
    EXPECT_EQ(out, R"({"b":1,"a":2})");  // written order kept, compact
    // The bad bytes sit inside a container here, so checking only a top-level string would not be
    // enough.
    EXPECT_FALSE(JsonText::Dump(JsonText::OrderedJson{{"k", "\xC3\x28"}}, out, error));
}

TEST(JsonTextTest, FieldReadersKeepTheDefaultAndWarnOnBadValues) {
    JsonText::Json j;
    std::string error;
    ASSERT_TRUE(JsonText::Parse(R"({"i":"x","b":1,"a":[1,"2",3.5,4],"s":["x",5,null],"n":null})", j, error));
    LogCapture log;
    std::int32_t i = 7;
    bool b = true;
    std::vector<std::int32_t> a;
    std::vector<std::string> s;
    std::optional<std::string> n = "was";
    EXPECT_FALSE(JsonText::ReadInt32(j, "i", i, "Owner"));
    EXPECT_EQ(i, 7);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Owner: \"i\""));
    EXPECT_FALSE(JsonText::ReadBool(j, "b", b, "Owner"));
    EXPECT_TRUE(b);
    // Bad elements are dropped from an integer array, so 1 and 4 close up, while a string array
    // puts an empty string in their place and keeps the indices. Both calls still return false.
    EXPECT_FALSE(JsonText::ReadInt32Array(j, "a", a, "Owner"));
    EXPECT_EQ(a, (std::vector<std::int32_t>{1, 4}));
    EXPECT_FALSE(JsonText::ReadStringArray(j, "s", s, "Owner"));
    EXPECT_EQ(s, (std::vector<std::string>{"x", "", ""}));
    // Null is a valid value for this reader and clears the old string.
    EXPECT_TRUE(JsonText::ReadNullableString(j, "n", n, "Owner"));
    EXPECT_FALSE(n);
    // A missing key is no error: the reader returns true and leaves the 7 alone.
    EXPECT_TRUE(JsonText::ReadInt32(j, "absent", i, "Owner"));
    EXPECT_EQ(i, 7);
}

}  // namespace

/*
 * Tests the conversions between UTF-8 and UTF-16 from tables of named cases, then the character
 * helpers directly. The two directions treat bad input differently: utf8_to_utf16 refuses the
 * whole text and yields no value, while utf16_to_utf8 replaces a lone surrogate and carries on.
 */
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "support/utf8.h"

namespace kv {
namespace {

// ---- text that crosses both ways unchanged -----------------------------------

struct BothWaysCase {
    const char* name;
    std::string utf8;
    std::u16string utf16;

    // GoogleTest finds this friend by argument-dependent lookup, so a failure prints the case name
    // instead of a dump of the struct's bytes.
    friend void PrintTo(const BothWaysCase& c, std::ostream* out) { *out << c.name; }
};

class Utf8BothWays : public testing::TestWithParam<BothWaysCase> {};

TEST_P(Utf8BothWays, ConvertsToTheOtherFormAndBack) {
    const BothWaysCase& c = GetParam();
    // The result is an optional, so this fails on a missing value as well as on a different text.
    // The Empty case therefore expects an empty string that is present, not nullopt.
    EXPECT_EQ(utf8_to_utf16(c.utf8), c.utf16);
    EXPECT_EQ(utf16_to_utf8(c.utf16), c.utf8);
}

// A pair can be worked out by hand: U+1F3A5 less 0x10000 is 0xF3A5, whose upper ten bits, 0x3C,
// give D83C and whose lower ten, 0x3A5, give DFA5. UD7FF and UE000 lie on either side of the
// surrogates, so both stay one unit and three bytes.
INSTANTIATE_TEST_SUITE_P(
    Table, Utf8BothWays,
    testing::Values(BothWaysCase{"Empty", "", u""}, BothWaysCase{"Ascii", "CAM 1", u"CAM 1"},
                    BothWaysCase{"TwoBytes", "\xC3\xA9t\xC3\xA9", u"\u00E9t\u00E9"},
                    BothWaysCase{"TwoBytesMixed", "Ünïcødé", u"Ünïcødé"},
                    BothWaysCase{"Chinese", "十六画面", u"十六画面"},
                    BothWaysCase{"ChineseAndDigit", "摄像机 1", u"摄像机 1"},
                    // Outside the BMP: four bytes one way, a surrogate pair the other.
                    BothWaysCase{"Astral", "\xF0\x9F\x8E\xA5", u"\U0001F3A5"},
                    BothWaysCase{"AstralThenAscii", "😀 cam", u"\U0001F600 cam"},
                    // The edges of each sequence length.
                    BothWaysCase{"U007F", "\x7F", u"\u007F"},
                    BothWaysCase{"U0080", "\xC2\x80", u"\u0080"},
                    BothWaysCase{"U07FF", "\xDF\xBF", u"\u07FF"},
                    BothWaysCase{"U0800", "\xE0\xA0\x80", u"\u0800"},
                    BothWaysCase{"UD7FF", "\xED\x9F\xBF", u"\uD7FF"},
                    BothWaysCase{"UE000", "\xEE\x80\x80", u"\uE000"},
                    BothWaysCase{"UFFFF", "\xEF\xBF\xBF", std::u16string(1, char16_t{0xFFFF})},
                    BothWaysCase{"U10000", "\xF0\x90\x80\x80", u"\U00010000"},
                    BothWaysCase{"U10FFFF", "\xF4\x8F\xBF\xBF", u"\U0010FFFF"}),
    [](const testing::TestParamInfo<BothWaysCase>& info) { return std::string(info.param.name); });

// ---- strict: bytes that are not UTF-8 are refused ----------------------------

struct MalformedCase {
    const char* name;
    std::string bytes;

    friend void PrintTo(const MalformedCase& c, std::ostream* out) { *out << c.name; }
};

class Utf8Refuses : public testing::TestWithParam<MalformedCase> {};

TEST_P(Utf8Refuses, BytesThatAreNotUtf8) {
    EXPECT_EQ(utf8_to_utf16(GetParam().bytes), std::nullopt);
}

// The overlong, surrogate and out-of-range rows have the right number of continuation bytes, so
// counting them is not enough: C0 AF would give 0x2F, F0 8F BF BF U+FFFF, ED A0 80 the surrogate
// U+D800, and F4 90 80 80 U+110000.
INSTANTIATE_TEST_SUITE_P(
    Table, Utf8Refuses,
    testing::Values(
        MalformedCase{"LoneContinuation", "\x80"}, MalformedCase{"ContinuationAfterAscii", "A\x80"},
        MalformedCase{"NeverALead", "\xFF"}, MalformedCase{"CutAfterTwoByteLead", "\xC3"},
        MalformedCase{"CutInsideThreeBytes", "\xE5\x8D"},
        MalformedCase{"CutInsideThreeBytesOther", "\xE6\x91"},
        MalformedCase{"AsciiWhereAContinuationBelongs", "\xC3\x28"},
        MalformedCase{"AsciiInsideACutText", "ok\xC3("}, MalformedCase{"OverlongSlash", "\xC0\xAF"},
        MalformedCase{"OverlongZeroTwoBytes", "\xC0\x80"},
        MalformedCase{"OverlongZeroThreeBytes", "\xE0\x80\x80"},
        MalformedCase{"OverlongFourBytes", "\xF0\x8F\xBF\xBF"},
        MalformedCase{"EncodedSurrogate", "\xED\xA0\x80"},
        MalformedCase{"PastU10FFFF", "\xF4\x90\x80\x80"},
        MalformedCase{"LeadPastF4", "\xF5\x80\x80\x80"}),
    [](const testing::TestParamInfo<MalformedCase>& info) { return std::string(info.param.name); });

// ---- lossy: a lone half of a pair still writes out ---------------------------

struct LoneHalfCase {
    const char* name;
    std::u16string utf16;
    std::string utf8;

    friend void PrintTo(const LoneHalfCase& c, std::ostream* out) { *out << c.name; }
};

class Utf16LoneHalf : public testing::TestWithParam<LoneHalfCase> {};

TEST_P(Utf16LoneHalf, BecomesTheReplacementCharacter) {
    EXPECT_EQ(utf16_to_utf8(GetParam().utf16), GetParam().utf8);
}

// The first literal is split before b because a hex escape takes in every hex digit that follows,
// so \xBDb would be one value too large for a char. In HighThenPair only the first D800 is
// replaced; D83D still pairs with DE00 and becomes U+1F600.
INSTANTIATE_TEST_SUITE_P(
    Table, Utf16LoneHalf,
    testing::Values(LoneHalfCase{"HighBetweenLetters",
                                 {u'a', char16_t{0xD800}, u'b'},
                                 "a\xEF\xBF\xBD"
                                 "b"},
                    LoneHalfCase{"HighAlone", {char16_t{0xD800}}, "\xEF\xBF\xBD"},
                    LoneHalfCase{"LowAlone", {char16_t{0xDC00}}, "\xEF\xBF\xBD"},
                    LoneHalfCase{"HighAtTheEnd", {u'A', char16_t{0xDBFF}}, "A\xEF\xBF\xBD"},
                    // Low before high is no pair: two halves, two replacements.
                    LoneHalfCase{"LowThenHigh",
                                 {char16_t{0xDC00}, char16_t{0xD800}},
                                 "\xEF\xBF\xBD\xEF\xBF\xBD"},
                    LoneHalfCase{"HighThenPair",
                                 {char16_t{0xD800}, char16_t{0xD83D}, char16_t{0xDE00}},
                                 "\xEF\xBF\xBD\xF0\x9F\x98\x80"}),
    [](const testing::TestParamInfo<LoneHalfCase>& info) { return std::string(info.param.name); });

// ---- character by character ------------------------------------------------

TEST(Utf16CodePoints, APairIsOneCodePointAndALoneHalfIsItself) {
    const std::u16string text = {u'C', char16_t{0xD83D}, char16_t{0xDE00}, char16_t{0xDC00},
                                 char16_t{0xD800}};
    std::vector<char32_t> seen;
    std::vector<std::size_t> positions;
    // The loop has no step of its own: next_code_point moves the index past what it read, here
    // from 1 to 3 over the pair and by one over each lone half.
    for (std::size_t at = 0; at < text.size();) {
        seen.push_back(next_code_point(text, at));
        positions.push_back(at);
    }
    EXPECT_EQ(seen, (std::vector<char32_t>{U'C', U'\U0001F600', 0xDC00, 0xD800}));
    EXPECT_EQ(positions, (std::vector<std::size_t>{1, 3, 4, 5}));
}

TEST(Utf16CodePoints, SurrogatesAreD800ToDFFF) {
    for (char32_t c : {char32_t{0xD800}, char32_t{0xDBFF}, char32_t{0xDC00}, char32_t{0xDFFF}}) {
        EXPECT_TRUE(is_surrogate(c)) << static_cast<unsigned>(c);
    }
    // The neighbours just outside the range, a code point that needs a pair, and plain ASCII.
    for (char32_t c : {char32_t{0xD7FF}, char32_t{0xE000}, char32_t{0x10000}, char32_t{'A'}}) {
        EXPECT_FALSE(is_surrogate(c)) << static_cast<unsigned>(c);
    }
}

TEST(Utf8Append, AddsOneCodePointAfterWhatIsThere) {
    std::string out = "x";
    append_utf8(out, U'\u00E9');
    append_utf8(out, U'\U0001F3A5');
    append_utf8(out, U'\0');
    // The NUL is added by count because a string built from a bare literal ends at the first zero
    // byte. The 7 is one byte for x, two for U+00E9 and four for U+1F3A5.
    EXPECT_EQ(out, std::string("x\xC3\xA9\xF0\x9F\x8E\xA5", 7) + std::string(1, '\0'));
}

}  // namespace
}  // namespace kv

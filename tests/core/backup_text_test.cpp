/*
 * Checks the text helpers behind the backup format: conversion between UTF-8 and UTF-16, and the
 * names and numbers of colours, resolutions and layouts. Broken UTF-8 is refused, while broken
 * UTF-16 is repaired.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "backup/field_text.h"
#include "support/utf_text.h"

namespace kv {
namespace {

struct Utf8Row {
    const char* name;
    std::string utf8;
    std::u16string utf16;
};

class Utf8Text : public testing::TestWithParam<Utf8Row> {};

TEST_P(Utf8Text, ConvertsBothWays) {
    EXPECT_EQ(utf8_of_utf16(GetParam().utf16), GetParam().utf8);
    EXPECT_EQ(utf16_of_utf8(GetParam().utf8), GetParam().utf16);
}

// The Astral row is one character that takes four bytes in UTF-8 and a surrogate pair in UTF-16.
INSTANTIATE_TEST_SUITE_P(Table, Utf8Text,
                         testing::Values(Utf8Row{"Empty", "", u""},
                                         Utf8Row{"Ascii", "CAM 1", u"CAM 1"},
                                         Utf8Row{"TwoBytes", "\xC3\xA9t\xC3\xA9", u"\u00E9t\u00E9"},
                                         Utf8Row{"Chinese", "十六画面", u"十六画面"},
                                         Utf8Row{"Astral", "\xF0\x9F\x8E\xA5", u"\U0001F3A5"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Utf8Text, LoneSurrogatesBecomeTheReplacementCharacter) {
    // The expected text is split before "b", since a hex escape would otherwise take that letter
    // as another digit.
    EXPECT_EQ(utf8_of_utf16(std::u16string{u'a', char16_t(0xD800), u'b'}),
              "a\xEF\xBF\xBD"
              "b");
    EXPECT_EQ(utf8_of_utf16(std::u16string{char16_t(0xDC00)}), "\xEF\xBF\xBD");
}

TEST(Utf8Text, RefusesBytesThatAreNotUtf8) {
    // Covers cut-off sequences, a stray continuation byte, an overlong form, an encoded surrogate,
    // a value above U+10FFFF, a byte UTF-8 never uses, and a wrong second byte.
    for (const char* bad : {"\xC3", "\xE5\x8D", "\x80", "\xC0\xAF", "\xED\xA0\x80",
                            "\xF4\x90\x80\x80", "\xFF", "ok\xC3("}) {
        EXPECT_EQ(utf16_of_utf8(bad), std::nullopt) << testing::PrintToString(bad);
    }
}

TEST(FieldText, NamesAndNumbers) {
    using namespace backup;
    EXPECT_EQ(colour_of_text("lightyellow"), 13);
    EXPECT_EQ(colour_of_text("HALFTRANS"), 15);
    EXPECT_EQ(colour_of_text("15"), 15);
    EXPECT_EQ(colour_of_text("16"), std::nullopt);
    EXPECT_EQ(colour_of_text("Pink"), std::nullopt);
    EXPECT_EQ(colour_of_text(""), std::nullopt);
    EXPECT_EQ(colour_text(9), "VioletRed");
    // Numbers outside a table still produce text.
    EXPECT_EQ(colour_text(200), "200");
    EXPECT_EQ(resolution_of_text("720P50"), 8);
    EXPECT_EQ(resolution_of_text("1080p61"), std::nullopt);
    EXPECT_EQ(resolution_text(3), "1080i50");
    EXPECT_EQ(resolution_text(9), "#9");
    EXPECT_EQ(layout_of_windows(10), 5);
    EXPECT_EQ(layout_of_windows(5), std::nullopt);
    // 272 cut down to one byte would be 16, a real window count, so the check must come before any
    // narrowing.
    EXPECT_EQ(layout_of_windows(256 + 16), std::nullopt);
    EXPECT_EQ(layout_windows(6), 16);
    EXPECT_EQ(layout_windows(7), 0);
    EXPECT_EQ(quoted(u"摄像机"), "\"摄像机\"");
}

}  // namespace
}  // namespace kv

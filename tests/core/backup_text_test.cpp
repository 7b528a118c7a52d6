/*
 * Checks the conversions between field values and the text shown for them, in both directions,
 * including what happens to names and numbers outside the tables.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "backup/field_text.h"

namespace kv {
namespace {

TEST(FieldText, NamesAndNumbers) {
    using namespace backup;
    EXPECT_EQ(colour_of_text("lightyellow"), 13);
    EXPECT_EQ(colour_of_text("HALFTRANS"), 15);
    EXPECT_EQ(colour_of_text("15"), 15);
    EXPECT_EQ(colour_of_text("16"), std::nullopt);
    EXPECT_EQ(colour_of_text("Pink"), std::nullopt);
    EXPECT_EQ(colour_of_text(""), std::nullopt);
    EXPECT_EQ(colour_text(9), "VioletRed");
    EXPECT_EQ(colour_text(200), "200");
    EXPECT_EQ(resolution_of_text("720P50"), 8);
    EXPECT_EQ(resolution_of_text("1080p61"), std::nullopt);
    EXPECT_EQ(resolution_text(3), "1080i50");
    EXPECT_EQ(resolution_text(9), "#9");
    EXPECT_EQ(layout_of_windows(10), 5);
    EXPECT_EQ(layout_of_windows(5), std::nullopt);
    // 272 cut down to one byte would be 16, a valid window count, so the range must be checked
    // before any narrowing.
    EXPECT_EQ(layout_of_windows(256 + 16), std::nullopt);
    EXPECT_EQ(layout_windows(6), 16);
    EXPECT_EQ(layout_windows(7), 0);
    EXPECT_EQ(quoted(u"摄像机"), "\"摄像机\"");
    // What a unit may already hold stays on one line.
    EXPECT_EQ(quoted(u"CAM\r\n7\tX\x7F\x85"), "\"CAM\\u000D\\u000A7\\u0009X\\u007F\\u0085\"");
    // The camera sign is a surrogate pair and stays whole; inner quotes are not escaped.
    EXPECT_EQ(quoted(u"\U0001F3A5 say \"hi\""), "\"\U0001F3A5 say \"hi\"\"");
}

}  // namespace
}  // namespace kv

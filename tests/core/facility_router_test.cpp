/*
 * Covers the router text protocol in three steps: take_blocks cuts a byte stream into blocks, the
 * read_ functions turn a block's lines into typed items, and prelude writes a router's state back
 * out as blocks. A BlockStream carries an unfinished line or block from one read to the next, so
 * successive reads must go through the same one in order. The item readers return either the whole
 * list or a BadLine, so a caller does not get half a block.
 */
#include <gtest/gtest.h>

#include "router_protocol/router_blocks.h"
#include "router_protocol/router_dump.h"
#include "router_protocol/router_items.h"

namespace kv::router {
namespace {

std::vector<Block> blocks_of(std::string_view text, std::size_t chunk = 0) {
    BlockStream stream;
    std::vector<Block> blocks;
    if (chunk == 0) {
        // A chunk of 0 means the text goes in as one piece. The added 1 keeps the step above zero
        // even for empty text.
        chunk = text.size() + 1;
    }
    for (std::size_t at = 0; at < text.size(); at += chunk) {
        for (Block& b : take_blocks(stream, text.substr(at, chunk)).blocks) {
            blocks.push_back(std::move(b));
        }
    }
    return blocks;
}

TEST(RouterBlocks, ReadsBlocksWhateverTheReadsCutAndDropsCarriageReturns) {
    const std::string text =
        "VIDEO OUTPUT ROUTING:\n7 2\r\n0 1\n\nPING:\n\nstray line\nINPUT LABELS:\n0 CAM 1\n\n";
    const std::vector<Block> expected{
        {"VIDEO OUTPUT ROUTING", {"7 2", "0 1"}}, {"PING", {}}, {"INPUT LABELS", {"0 CAM 1"}}};
    for (std::size_t chunk : {0, 1, 2, 5}) {
        EXPECT_EQ(blocks_of(text, chunk), expected) << "chunk " << chunk;
    }
}

TEST(RouterBlocks, ABlockIsNotCompleteUntilItsBlankLine) {
    BlockStream stream;
    EXPECT_TRUE(take_blocks(stream, "VIDEO OUTPUT ROUTING:\n7 2\n").blocks.empty());
    const StreamRead read = take_blocks(stream, "\n");
    ASSERT_EQ(read.blocks.size(), 1u);
    EXPECT_EQ(read.blocks[0].lines, std::vector<std::string>{"7 2"});
}

TEST(RouterBlocks, AnOverLongLineDropsItsBlockAndHoldsNoMoreThanTheLimit) {
    BlockStream stream;
    // The header is 21 characters and fits within 24, so it is the run of ones that breaks the
    // limit.
    const Limits limits{24, 4};
    std::string text = "VIDEO OUTPUT ROUTING:\n7 2\n" + std::string(10'000, '1');
    StreamRead read = take_blocks(stream, text, limits);
    ASSERT_EQ(read.faults, std::vector<StreamFault>{StreamFault::LineTooLong});
    EXPECT_LE(stream.line.size(), limits.max_line);
    // The newline ends the long line, "0 1" belongs to the dropped block, and the blank line
    // closes it. Skipping stops there, so PING is read as a header again.
    read = take_blocks(stream, "\n0 1\n\nPING:\n\n", limits);
    ASSERT_EQ(read.blocks.size(), 1u) << "the dropped block's rest is skipped, the next is read";
    EXPECT_EQ(read.blocks[0].header, "PING");
}

TEST(RouterBlocks, ABlockOfTooManyLinesIsDropped) {
    const Limits limits{64, 3};
    BlockStream stream;
    const StreamRead read =
        take_blocks(stream, "VIDEO OUTPUT ROUTING:\n0 0\n1 1\n2 2\n3 3\n4 4\n\nPING:\n\n", limits);
    // Five lines against a limit of three still give a single fault, since the rest of the block
    // is skipped up to its blank line.
    EXPECT_EQ(read.faults, std::vector<StreamFault>{StreamFault::BlockTooLarge});
    ASSERT_EQ(read.blocks.size(), 1u);
    EXPECT_EQ(read.blocks[0].header, "PING");
}

TEST(RouterBlocks, OnlyCapitalLinesEndingInAColonOpenABlock) {
    EXPECT_TRUE(blocks_of("video output routing:\n7 2\n\nVIDEO OUTPUT ROUTING\n7 2\n\n").empty());
}

TEST(RouterItems, RoutesAreReadWholeAndAnyBadLineRefusesTheBlock) {
    const auto good = read_routes({"VIDEO OUTPUT ROUTING", {"7 2", "0 0", "3 7"}}, 8, 8);
    ASSERT_TRUE(std::holds_alternative<std::vector<RouteItem>>(good));
    EXPECT_EQ(std::get<std::vector<RouteItem>>(good),
              (std::vector<RouteItem>{{7, 2}, {0, 0}, {3, 7}}));

    // Each bad line follows a good "0 1", so the reported line must be 1, counted from 0. The list
    // covers numbers out of range, missing or extra fields, signs, letters, hex, doubled or stray
    // spaces, and a number too large for 32 bits.
    for (const char* bad : {"8 1", "1 8", "1", "1 2 3", "-1 2", "a 2", "1  2", " 1 2", "1 2 ",
                            "99999999999 1", "1 0x2", ""}) {
        const auto result = read_routes({"VIDEO OUTPUT ROUTING", {"0 1", bad}}, 8, 8);
        ASSERT_TRUE(std::holds_alternative<BadLine>(result)) << "'" << bad << "'";
        EXPECT_EQ(std::get<BadLine>(result).line, 1u) << "'" << bad << "'";
    }
}

TEST(RouterItems, LabelsKeepTheirSpacesAndScriptsAndRefuseControls) {
    const auto good = read_labels({"INPUT LABELS", {"0 CAM 1", "7 演播室  2", "3 "}}, 8);
    ASSERT_TRUE(std::holds_alternative<std::vector<LabelItem>>(good));
    EXPECT_EQ(std::get<std::vector<LabelItem>>(good),
              (std::vector<LabelItem>{{0, "CAM 1"}, {7, "演播室  2"}, {3, ""}}));
    // The first space ends the number and the rest is the label, so "3 " gives an empty label but
    // "1" alone is refused. The byte cases are a delete character, broken UTF-8, and C2 85, which
    // is valid UTF-8 for a control character.
    for (std::string bad : {std::string("8 CAM"), std::string("1\tCAM"), std::string("1 CA\tM"),
                            std::string("1 CAM\x7F"), std::string("1 \xC3\x28"),
                            std::string("1 \xC2\x85"), std::string("1")}) {
        EXPECT_TRUE(std::holds_alternative<BadLine>(read_labels({"INPUT LABELS", {bad}}, 8)))
            << bad;
    }
}

TEST(RouterItems, LocksTakeOwnUnlockAndForce) {
    const auto good = read_locks({"VIDEO OUTPUT LOCKS", {"0 O", "1 U", "7 F"}}, 8);
    ASSERT_TRUE(std::holds_alternative<std::vector<LockItem>>(good));
    EXPECT_EQ(std::get<std::vector<LockItem>>(good),
              (std::vector<LockItem>{
                  {0, LockAction::Own}, {1, LockAction::Unlock}, {7, LockAction::Force}}));
    // L is what a dump shows for someone else's lock, not something a client may ask for. Letters
    // must be capital and stand alone.
    for (const char* bad : {"0 L", "0 o", "8 O", "0", "0 OO"}) {
        EXPECT_TRUE(std::holds_alternative<BadLine>(read_locks({"VIDEO OUTPUT LOCKS", {bad}}, 8)))
            << bad;
    }
}

RouterView eight_by_eight() {
    RouterView view;
    view.model_name = "KORVELIN Matrix 8x8";
    for (int i = 0; i < 8; ++i) {
        view.input_labels.push_back("Input " + std::to_string(i + 1));
        view.output_labels.push_back("Output " + std::to_string(i + 1));
    }
    view.locks = {'U', 'O', 'L', 'U', 'U', 'U', 'U', 'U'};
    view.routes = std::vector<std::size_t>{2, 1, 2, 3, 4, 5, 6, 2};
    return view;
}

TEST(RouterDump, ThePreludeHoldsEveryBlockInOrder) {
    const std::string expected =
        "PROTOCOL PREAMBLE:\nVersion: 2.8\n\n"
        "VIDEOHUB DEVICE:\nDevice present: true\nModel name: KORVELIN Matrix 8x8\n"
        "Video inputs: 8\nVideo processing units: 0\nVideo outputs: 8\n"
        "Video monitoring outputs: 0\nSerial ports: 0\n\n"
        "INPUT LABELS:\n0 Input 1\n1 Input 2\n2 Input 3\n3 Input 4\n4 Input 5\n5 Input 6\n"
        "6 Input 7\n7 Input 8\n\n"
        "OUTPUT LABELS:\n0 Output 1\n1 Output 2\n2 Output 3\n3 Output 4\n4 Output 5\n"
        "5 Output 6\n6 Output 7\n7 Output 8\n\n"
        "VIDEO OUTPUT LOCKS:\n0 U\n1 O\n2 L\n3 U\n4 U\n5 U\n6 U\n7 U\n\n"
        "VIDEO OUTPUT ROUTING:\n0 2\n1 1\n2 2\n3 3\n4 4\n5 5\n6 6\n7 2\n\n"
        "END PRELUDE:\n\n";
    EXPECT_EQ(prelude(eight_by_eight()), expected);
}

TEST(RouterDump, WhileTheRoutesAreUnknownTheDeviceIsNotPresentAndNoRoutingIsSent) {
    RouterView view = eight_by_eight();
    view.routes.reset();
    const std::string text = prelude(view);
    EXPECT_NE(text.find("VIDEOHUB DEVICE:\nDevice present: false\n"), std::string::npos);
    EXPECT_EQ(text.find("VIDEO OUTPUT ROUTING:"), std::string::npos);
    EXPECT_EQ(routing_block(view), "");
    // What the client reads back is what was meant: the prelude parses into its blocks.
    const auto blocks = blocks_of(text);
    // The full prelude has seven blocks; without routing six remain: preamble, device, two label
    // blocks, locks and the closing one.
    ASSERT_EQ(blocks.size(), 6u);
    EXPECT_EQ(blocks.back().header, "END PRELUDE");
}

}  // namespace
}  // namespace kv::router

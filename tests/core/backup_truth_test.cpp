#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "backup/snapshot.h"
#include "backup/snapshot_diff.h"
#include "backup/snapshot_file.h"
#include "backup_support.h"
#include "multiview/complete_read_back.h"
#include "multiview/multiview_state.h"
#include "protocol/multiview_codec.h"
#include "sim/faults.h"
#include "sim/multiviewer_device.h"
#include "sim/wire_frame.h"
#include "support/memory_links.h"
#include "verify/multiview_compare.h"

// What is kept of a multiviewer is what it sent: a reply counts only when it
// is complete, and values outside the tables stay as they came.
namespace kv::backup::truth_test {
namespace {

using Json = nlohmann::json;

constexpr std::uint32_t kUnitAddress = 0x0A000007;  // 10.0.0.7
// Where window 3's UMD slot starts: its length byte.
constexpr std::size_t kWindow3Slot = all_data_reply::kUmdSlotsAt + 2 * all_data_reply::kUmdSlotSize;

// A unit in use, in the simulator's own framing.
sim::MultiviewerDevice unit_in_use() {
    sim::MultiviewerDevice d;
    d.lock = 1;
    d.border_enable = 0;
    d.umd_text[15] = u"CAM 16";
    d.resolution_back_color.fill(9);
    return d;
}

Bytes whole_reply(const sim::MultiviewerDevice& d = unit_in_use()) {
    return sim::build_all_data_reply(d, sim::Link::network);
}

// The reply framed again to `length` bytes in all, as a unit that sends less
// would frame it.
Bytes reframed(std::size_t length) {
    sim::Faults faults;
    faults.short_reply_length = length;
    return sim::plan_delivery(whole_reply(), faults).at(0).bytes;
}

struct Completeness {
    const char* name;
    Bytes bytes;
    bool complete;
};

void PrintTo(const Completeness& c, std::ostream* os) {
    *os << c.name;
}

Bytes first(const Bytes& bytes, std::size_t count) {
    return Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(count));
}

class ReplyCompleteness : public testing::TestWithParam<Completeness> {};

// Every byte the frame declares must be there, and the frame must reach the
// last colour byte. The panel's own reading still takes every one of them.
TEST_P(ReplyCompleteness, TakesOnlyWhatTheFrameDeclaresAndReachesTheLastField) {
    const Bytes& bytes = GetParam().bytes;
    EXPECT_EQ(is_complete_all_data_reply(bytes.data(), bytes.size()), GetParam().complete);
    const auto complete = parse_complete_all_data_reply(bytes.data(), bytes.size());
    ASSERT_EQ(complete.has_value(), GetParam().complete);
    EXPECT_TRUE(parse_all_data_reply(bytes.data(), bytes.size()).has_value());
    if (complete) {
        EXPECT_EQ(complete->fields.lock_state, 1);
        EXPECT_EQ(complete->fields.umd_text[15], u"CAM 16");
        EXPECT_EQ(complete->fields.resolution_back_color[12], 9);
        EXPECT_EQ(
            complete->fields.resolution_back_color,
            parse_all_data_reply(whole_reply().data(), whole_reply().size())->resolution_back_color)
            << "the last colours are the unit's, not the checksum's";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, ReplyCompleteness,
    testing::Values(Completeness{"Whole669", whole_reply(), true},
                    Completeness{"FirstDatagramOfTwo500Of669", first(whole_reply(), 500), false},
                    Completeness{"OneByteShort668Of669", first(whole_reply(), 668), false},
                    // Its data must hold byte 665: in a 666-byte frame bytes 663..665
                    // are the checksum and the end byte, not the last colours.
                    Completeness{"FramedTo669DataReachesByte665", reframed(669), true},
                    Completeness{"FramedTo668DataEndsBeforeIt", reframed(668), false},
                    Completeness{"FramedTo666ChecksumWhereColoursWouldBe", reframed(666), false},
                    Completeness{"FramedTo600", reframed(600), false},
                    Completeness{"HeadAlone17", first(whole_reply(), 17), false},
                    // Bytes after the frame are not its own, and do not spoil it.
                    Completeness{"WholeWithBytesAfter",
                                 [] {
                                     Bytes b = whole_reply();
                                     b.insert(b.end(), 20, 0xEE);
                                     return b;
                                 }(),
                                 true}),
    [](const testing::TestParamInfo<Completeness>& info) { return std::string(info.param.name); });

// The simulator's short replies are sound frames of their own: length, sum
// and end byte agree, so only their length makes them incomplete.
TEST(ShortReplyFault, FramesTheReplyAgainToItsLength) {
    for (std::size_t length : {600u, 665u, 666u}) {
        const Bytes bytes = reframed(length);
        EXPECT_EQ(bytes.size(), length);
        EXPECT_EQ(declared_frame_length(bytes.data(), bytes.size()), length);
        EXPECT_EQ(sim::frame_fault(bytes), std::nullopt) << length;
        const Bytes whole = whole_reply();
        const auto data_end = static_cast<std::ptrdiff_t>(length - sim::wire::kTrailerLength);
        EXPECT_TRUE(std::equal(bytes.begin() + 4, bytes.begin() + data_end, whole.begin() + 4))
            << "the head after the length, and the data, as before";
    }
    // A reply no longer than the length goes out as it is.
    sim::Faults faults;
    faults.short_reply_length = 669;
    EXPECT_EQ(sim::plan_delivery(whole_reply(), faults).at(0).bytes, whole_reply());
}

TEST(CompleteReply, ReadsNothingPastItsDeclaredLength) {
    Bytes after = whole_reply();
    after.insert(after.end(), 20, 0xEE);
    const Bytes whole = whole_reply();
    EXPECT_EQ(parse_complete_all_data_reply(after.data(), after.size()),
              parse_complete_all_data_reply(whole.data(), whole.size()));
}

// A unit reporting what no table holds: window count 5, resolution code 2 and
// window 3's slot length 40.
CompleteAllDataReply off_table_reply() {
    sim::MultiviewerDevice d = unit_in_use();
    d.window_count = 5;
    d.resolution_code = 2;
    Bytes bytes = whole_reply(d);
    bytes[kWindow3Slot] = 40;
    return *parse_complete_all_data_reply(bytes.data(), bytes.size());
}

MultiviewSnapshot snapshot_of_reply(const CompleteAllDataReply& reply) {
    MultiviewUnit unit;
    apply_all_16_view_reply(unit, reply.fields);
    return multiview_snapshot_of(unit, reply);
}

TEST(OffTableReply, KeepsTheSlotLengthAndTheRawValues) {
    const CompleteAllDataReply reply = off_table_reply();
    EXPECT_EQ(reply.umd_text_length[2], 40);
    EXPECT_FALSE(reply.fields.umd_text[2].has_value());
    EXPECT_EQ(reply.umd_text_length[0], 10) << "\"SDI 1\" is 5 units";

    const MultiviewSnapshot s = snapshot_of_reply(reply);
    EXPECT_EQ(s.unknown_window_count, 5);
    EXPECT_EQ(s.unknown_resolution_code, 2);
    EXPECT_EQ(s.windows[2].umd_text_length, 40);
    EXPECT_EQ(s.windows[2].umd_text, u"");
    EXPECT_FALSE(s.windows[1].umd_text_length.has_value());
    EXPECT_EQ(reported_window_count(s), 5);
    EXPECT_EQ(reported_resolution_code(s), 2);
}

// In the tables, a reply's snapshot and its file are what they always were.
TEST(InTableReply, GivesTheSnapshotAndFileOfTheUnitState) {
    const Bytes bytes = whole_reply();
    const auto reply = parse_complete_all_data_reply(bytes.data(), bytes.size());
    ASSERT_TRUE(reply);
    MultiviewUnit unit;
    apply_all_16_view_reply(unit, reply->fields);
    EXPECT_EQ(multiview_snapshot_of(unit, *reply), multiview_snapshot_of(unit));
    EXPECT_EQ(multiview_snapshot_json(multiview_snapshot_of(unit, *reply)),
              multiview_snapshot_json(multiview_snapshot_of(unit)));
}

TEST(OffTableFile, IsWrittenAsTheUnitSentItAndRefusedOnReading) {
    const std::string text = multiview_snapshot_json(snapshot_of_reply(off_table_reply()));
    const Json j = Json::parse(text);
    EXPECT_EQ(j.at("layout_windows"), 5);
    EXPECT_EQ(j.at("layout_windows_known"), false);
    EXPECT_EQ(j.at("resolution"), 2);
    EXPECT_EQ(j.at("resolution_known"), false);
    EXPECT_TRUE(j.at("windows").at(2).at("umd_text").is_null());
    EXPECT_EQ(j.at("windows").at(2).at("umd_text_length"), 40);
    EXPECT_EQ(j.at("windows").at(1).at("umd_text"), "SDI 2");
    EXPECT_FALSE(j.at("windows").at(1).contains("umd_text_length"));
    // The fields in the tables keep their form.
    EXPECT_EQ(j.at("lock"), true);
    EXPECT_EQ(j.at("windows").at(15).at("umd_text"), "CAM 16");
    EXPECT_EQ(j.at("windows").at(0).at("resolution_back_color"), "VioletRed");

    const auto loaded = parse_multiview_snapshot(text);
    EXPECT_FALSE(loaded.snapshot.has_value());
    EXPECT_EQ(loaded.problem, FileProblem::BadValue);
    EXPECT_EQ(loaded.message,
              "\"layout_windows\" 5 is what the unit reported, not a value this program can send "
              "(\"layout_windows_known\" is false)");
}

struct Mended {
    const char* name;
    void (*mend)(Json&);
    const char* message;
};

void PrintTo(const Mended& c, std::ostream* os) {
    *os << c.name;
}

class OffTableFileField : public testing::TestWithParam<Mended> {};

// Each value the unit sent outside the tables is refused on its own, naming
// the field and, for a window's, the window.
TEST_P(OffTableFileField, IsRefusedByName) {
    Json j = Json::parse(multiview_snapshot_json(snapshot_of_reply(off_table_reply())));
    GetParam().mend(j);
    const auto loaded = parse_multiview_snapshot(j.dump());
    EXPECT_FALSE(loaded.snapshot.has_value());
    EXPECT_EQ(loaded.problem, FileProblem::BadValue);
    EXPECT_EQ(loaded.message, GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(
    Table, OffTableFileField,
    testing::Values(
        Mended{"Resolution",
               [](Json& j) {
                   j["layout_windows"] = 16;
                   j.erase("layout_windows_known");
               },
               "\"resolution\" 2 is what the unit reported, not a value this program can send "
               "(\"resolution_known\" is false)"},
        Mended{"UmdTextOfWindow3",
               [](Json& j) {
                   j["layout_windows"] = 16;
                   j.erase("layout_windows_known");
                   j["resolution"] = "1080p60";
                   j.erase("resolution_known");
               },
               "window 3: \"umd_text\" is null: the unit reported no text (its slot length was "
               "40)"},
        // A marker left beside a value someone typed in is still the unit's word.
        Mended{"MarkerBesideAKnownValue", [](Json& j) { j["layout_windows"] = 16; },
               "\"layout_windows\" 16 is what the unit reported, not a value this program can "
               "send (\"layout_windows_known\" is false)"}),
    [](const testing::TestParamInfo<Mended>& info) { return std::string(info.param.name); });

// No layout, resolution or text a file can hold equals what no table holds:
// a restore always lists and sends it, and its check never says "matches".
TEST(OffTableDiff, DiffersFromEveryValueAFileCanHold) {
    const MultiviewSnapshot reported = snapshot_of_reply(off_table_reply());
    for (std::uint8_t layout = 0; layout < mv::kLayouts; ++layout) {
        for (std::uint8_t resolution = 0; resolution < mv::kResolutions; ++resolution) {
            MultiviewSnapshot file = reported;
            file.unknown_window_count.reset();
            file.unknown_resolution_code.reset();
            file.windows[2].umd_text_length.reset();
            file.layout = layout;
            file.resolution = resolution;
            file.windows[2].umd_text = u"";
            // Whatever index the reported snapshot holds beside its marker.
            MultiviewSnapshot now = reported;
            now.layout = layout;
            now.resolution = resolution;
            EXPECT_FALSE(same_unit_state(now, file));
            const auto changes = multiview_changes(now, file);
            ASSERT_EQ(changes.size(), 3u) << int(layout) << " " << int(resolution);
            EXPECT_EQ(changes[0].field, "layout_windows");
            EXPECT_EQ(changes[0].before, "5 (no layout this program knows)");
            EXPECT_EQ(changes[1].field, "resolution");
            EXPECT_EQ(changes[1].before, "code 2 (no resolution this program knows)");
            EXPECT_EQ(changes[2].field, "window 3 umd_text");
            EXPECT_EQ(changes[2].before, "no text (slot length 40)");
            EXPECT_EQ(changes[2].after, "\"\"");
            const auto commands = multiview_commands(now, file);
            // Unlocked first, the three fields, locked again.
            ASSERT_EQ(commands.size(), 5u);
            EXPECT_EQ(commands[1], (MultiviewCommand{MultiviewSetting::Layout, 0, layout, {}}));
            EXPECT_EQ(commands[2],
                      (MultiviewCommand{MultiviewSetting::Resolution, 0, resolution, {}}));
            EXPECT_EQ(commands[3], (MultiviewCommand{MultiviewSetting::UmdText, 3, 0, u""}));
        }
    }
}

// Nothing can set a value no table holds: going towards one sends nothing.
TEST(OffTableDiff, IsNeverSent) {
    const MultiviewSnapshot off = snapshot_of_reply(off_table_reply());
    MultiviewSnapshot known = off;
    known.unknown_window_count.reset();
    known.unknown_resolution_code.reset();
    known.windows[2].umd_text_length.reset();
    known.lock = 0;
    MultiviewSnapshot target = off;
    target.lock = 0;
    EXPECT_EQ(multiview_changes(known, target).size(), 3u);
    EXPECT_TRUE(multiview_commands(known, target).empty());
    EXPECT_TRUE(multiview_commands_under_lock(known, target).empty());
}

// The comparison after a recall, on memory links: an incomplete reply is no
// answer, and a value no table holds is a difference.
class CompleteComparison : public testing::Test, protected test::MemoryRig {
protected:
    void attach(sim::MultiviewerDevice d, const sim::Faults& faults = {}) {
        unit = std::make_shared<sim::Device>(std::move(d));
        unit->set_faults(faults);
        network.attach(unit, kUnitAddress);
        list_device("10.0.0.7", 0xA1, 1);
    }
    // What the recall sent: the unit as it stands.
    MultiviewUnit expected() {
        MultiviewUnit m;
        apply_all_16_view_reply(m, *parse_all_data_reply(whole_reply().data(), 669));
        return m;
    }
    std::shared_ptr<sim::Device> unit;
};

TEST_F(CompleteComparison, AReplySplitOverDatagramsIsNoAnswer) {
    sim::Faults split;
    split.chunk_size = 500;
    attach(unit_in_use(), split);
    const std::size_t requests = network.sent.size();
    EXPECT_FALSE(verify_multiview(session(), expected()).has_value());
    EXPECT_EQ(network.sent.size(), requests + 1);

    const CompleteReadBack read = read_back_complete_multiview(session());
    EXPECT_FALSE(read.taken());
    EXPECT_EQ(read.outcome, AskOutcome::TimedOut);
    EXPECT_EQ(read.incomplete_count, 500u);
    EXPECT_EQ(read.incomplete_declared, 669u);
}

TEST_F(CompleteComparison, AWholeReplyOfTheSameUnitMatches) {
    attach(unit_in_use());
    const auto differences = verify_multiview(session(), expected());
    ASSERT_TRUE(differences.has_value());
    EXPECT_EQ(*differences, std::vector<MultiviewDifference>{});
}

TEST_F(CompleteComparison, ValuesNoTableHoldsAreDifferences) {
    sim::MultiviewerDevice d = unit_in_use();
    d.window_count = 5;
    d.resolution_code = 2;
    d.window_source[3] = 9;
    attach(d);
    const auto differences = verify_multiview(session(), expected());
    ASSERT_TRUE(differences.has_value());
    EXPECT_EQ(*differences, (std::vector<MultiviewDifference>{
                                {"layout", 0, "16 windows", "window count 5"},
                                {"resolution", 0, "1080p60", "code 2"},
                                {"source", 4, "SDI 4", "SDI 9"},
                            }));
}

TEST(CompleteComparisonOfAReply, NamesASlotThatSentNoText) {
    MultiviewUnit expected;
    apply_all_16_view_reply(expected, *parse_all_data_reply(whole_reply().data(), 669));
    CompleteAllDataReply reply = off_table_reply();
    reply.fields.window_count = 16;
    reply.fields.resolution_code = 7;
    reply.fields.window_source[2] = 12;
    reply.fields.umd_text_color[2] = 1;
    EXPECT_EQ(multiview_differences(expected, reply),
              (std::vector<MultiviewDifference>{
                  {"source", 3, "SDI 3", "SDI 12"},
                  {"umd text", 3, "SDI 3", "no text (slot length 40)"},
                  {"umd text colour", 3, "White", "Blue"},
              }));
}

}  // namespace
}  // namespace kv::backup::truth_test

/*
 * Tests the comparison between the multiviewer state that was sent and the state the unit reports.
 * A table of small changes to one base state pins down multiview_differences() as a plain
 * function: the field, the window and both values as text. The fixture then runs
 * verify_multiview() against a simulated unit on memory links, where the unit's state is read into
 * the session, compared with what was sent, and the differences are both returned and handed to a
 * TakeEvents listener.
 */
#include <gtest/gtest.h>

#include <vector>

#include "protocol/multiview_record.h"
#include "sim/faults.h"
#include "support/memory_links.h"
#include "support/sim_faults.h"
#include "verify/multiview_compare.h"
#include "verify/take_events.h"

namespace kv {
namespace {

constexpr std::uint32_t kUnitAddress = 0x0A000007;  // 10.0.0.7

using Diffs = std::vector<MultiviewDifference>;

struct Change {
    const char* name;
    // A plain function pointer, so a lambda given here cannot capture anything; it edits the
    // reported state in place.
    void (*change)(MultiviewUnit&);
    Diffs expected;
};

class Differences : public testing::TestWithParam<Change> {};

MultiviewUnit base() {
    MultiviewUnit s;
    s.layout = 6;
    s.audio_source = 1;
    s.border = 1;
    for (std::size_t k = 0; k < 16; ++k) {
        // Windows differ in label and source (k = 2 gives "CAM C" and source 3), so a result that
        // names the wrong window cannot match by chance.
        s.windows[k].umd_text = u"CAM " + std::u16string(1, static_cast<char16_t>(u'A' + k));
        s.windows[k].source = static_cast<std::uint8_t>(k + 1);
        s.windows[k].umd_text_color = 7;
    }
    return s;
}

TEST_P(Differences, NameTheFieldTheWindowAndBothValues) {
    MultiviewUnit reported = base();
    GetParam().change(reported);
    // The sent state goes first and the reported one second, which decides the order of the two
    // values in a difference.
    EXPECT_EQ(multiview_differences(base(), reported), GetParam().expected);
}

// Window 0 stands for a setting of the whole unit, while real windows count from 1: a change to
// windows[2] is expected as window 3, "SDI 3" against "SDI 9". The lone half of a pair comes out
// as EF BF BD, the UTF-8 form of the replacement character U+FFFD.
INSTANTIATE_TEST_SUITE_P(
    Table, Differences,
    testing::Values(Change{"Same", [](MultiviewUnit&) {}, {}},
                    Change{"Layout",
                           [](MultiviewUnit& s) { s.layout = 1; },
                           {{"layout", 0, "16 windows", "4 windows"}}},
                    Change{"ResolutionAndLock",
                           [](MultiviewUnit& s) {
                               s.resolution = 7;
                               s.lock = 1;
                           },
                           {{"resolution", 0, "1080p60", "720p60"}, {"lock", 0, "off", "on"}}},
                    Change{"SourceOfWindow3",
                           [](MultiviewUnit& s) { s.windows[2].source = 9; },
                           {{"source", 3, "SDI 3", "SDI 9"}}},
                    Change{"UmdTextInChinese",
                           [](MultiviewUnit& s) { s.windows[15].umd_text = u"机位"; },
                           {{"umd text", 16, "CAM P", "机位"}}},
                    // Half a pair the unit reports alone still gives a text that can be
                    // written out.
                    Change{"UmdTextWithALoneHalfOfAPair",
                           [](MultiviewUnit& s) { s.windows[0].umd_text += char16_t{0xD83D}; },
                           {{"umd text", 1, "CAM A", "CAM A\xEF\xBF\xBD"}}},
                    Change{"ColoursPerWindowInWindowOrder",
                           [](MultiviewUnit& s) {
                               // Window 2 is changed before window 1, yet the expected list starts
                               // with window 1: the order comes from the comparison, not from the
                               // changes.
                               s.windows[1].resolution_back_color = 15;
                               s.windows[0].umd_text_color = 2;
                           },
                           {{"umd text colour", 1, "White", "Red"},
                            {"resolution background colour", 2, "Black", "HalfTrans"}}},
                    Change{"TheColourPagesChoicesAreNotTheUnits",
                           [](MultiviewUnit& s) {
                               s.umd_color_channel = 9;
                               s.resolution_color_window = 0;
                           },
                           {}}),
    [](const testing::TestParamInfo<Change>& info) { return std::string(info.param.name); });

class Listener final : public TakeEvents {
public:
    void take_refused(const RefusedTake&) override {}
    // Keeps one entry per report, so a test can count the reports as well as read them.
    void recall_differs(const std::vector<MultiviewDifference>& d) override { heard.push_back(d); }
    std::vector<Diffs> heard;
};

class VerifyMultiview : public testing::Test, protected test::MemoryRig {
protected:
    VerifyMultiview() {
        services.take_events = &listener;
        unit = std::make_shared<sim::Device>(sim::MultiviewerDevice{});
        network.attach(unit, kUnitAddress);
        list_device("10.0.0.7", 0xA1, 1);
    }
    std::shared_ptr<sim::Device> unit;
    Listener listener;
};

TEST_F(VerifyMultiview, ReadsTheUnitBackAndReportsWhatDiffersFromTheRecall) {
    // What a recall sent: the unit's state, but window 5 on SDI 12.
    ASSERT_TRUE(verify_multiview(session(), {}).has_value());
    // The first call has filled the session from the unit, so this copy matches the unit until
    // window 5 is changed, leaving exactly one difference to find.
    MultiviewUnit sent = session().multiviewer;
    sent.windows[4].source = 12;
    // Drops the first call's request, so the count below covers the second call alone.
    network.sent.clear();

    const auto differences = verify_multiview(session(), sent);

    ASSERT_TRUE(differences.has_value());
    EXPECT_EQ(*differences, (Diffs{{"source", 5, "SDI 12", "SDI 5"}}));
    ASSERT_EQ(network.sent.size(), 1u);
    EXPECT_EQ(network.sent[0].bytes[16], 0x32) << "one get-all-data request";
    ASSERT_EQ(listener.heard.size(), 2u) << "the first, against an empty snapshot, differed too";
    EXPECT_EQ(listener.heard[1], *differences);
}

TEST_F(VerifyMultiview, ASilentUnitGivesNoAnswerAndNoReport) {
    unit->set_faults(test::silent());
    // An empty optional means that no answer came. That is not the same as an empty list, which
    // means the unit answered and nothing differed.
    EXPECT_FALSE(verify_multiview(session(), session().multiviewer).has_value());
    EXPECT_TRUE(listener.heard.empty());
}

}  // namespace
}  // namespace kv

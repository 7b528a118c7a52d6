/*
 * Drives the UMD text and UMD switch operations against a simulated multiviewer and checks the
 * exact bytes that leave on the network or serial link. A test first calls use() to attach the
 * simulated unit and list it, then seeds the record through known(), runs one operation, and
 * compares up to three places: the frames from sent(), the unit's own state from device(), and the
 * record. Keeping the three apart shows whether a refused or failed send left both sides as they
 * were. The switch tests also watch the preview state and count the screen's repaints.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "multiview/multiview_state.h"
#include "multiview/preview.h"
#include "multiview/umd_ops.h"
#include "multiview_support.h"
#include "sim/device.h"
#include "sim/multiviewer_device.h"
#include "support/hex.h"
#include "support/memory_links.h"

namespace kv {
namespace {

using test::to_hex;

using test::kUnitAddress;

enum class Line { Network, Serial };

// A multiviewer behind the memory links, the record naming it over one link.
class UmdOps : public testing::Test, protected test::MemoryRig {
protected:
    // Has to run before device(), which dereferences the unit created here. The same unit type
    // sits behind both links, so a test that differs between them differs by link and addressing
    // alone.
    void use(Line link) {
        unit = std::make_shared<sim::Device>(sim::MultiviewerDevice{});
        if (link == Line::Network) {
            network.attach(unit, kUnitAddress);
            list_device("10.0.0.7", 0xA1, 0x01);
        } else {
            line.attach(unit);
            list_serial_device(0xA1);
        }
    }
    // Everything the panel sent, one frame each.
    std::vector<std::string> sent() {
        std::vector<std::string> frames;
        for (const auto& datagram : network.sent)
            frames.push_back(to_hex(datagram.bytes));
        // Serial output is one growing byte string, while datagrams stay separate. Two serial
        // frames would therefore come back joined as a single entry, which still fails a
        // comparison with one expected frame.
        if (!line.written.empty())
            frames.push_back(to_hex(line.written));
        return frames;
    }
    // Returns a copy, so changing the result does not touch the simulated unit; a test that wants
    // other unit state has to hand the copy back through set_state().
    sim::MultiviewerDevice device() { return *unit->multiviewer(); }
    MultiviewUnit& known() { return session().multiviewer; }
    MultiviewPageState& screen_state() { return state.multiview_page; }

    std::shared_ptr<sim::Device> unit;
    test::CountingScreen screen;
};

// ---- send_umd_text ------------------------------------------------------------

struct TextRow {
    const char* name;
    Line link;
    // Zero-based; the frame carries index + 1, so index 15 appears as 10 hex after the 1E byte.
    int index;
    std::u16string text;
    std::string frame;
};
// GoogleTest finds this by argument-dependent lookup and prints the row's name in failure output
// instead of a raw byte dump, so it has to stay in the same namespace as the row type.
void PrintTo(const TextRow& row, std::ostream* os) {
    *os << row.name;
}

class UmdTextFrames : public UmdOps, public testing::WithParamInterface<TextRow> {};

TEST_P(UmdTextFrames, CarryTheHeldTextForWindowIndexPlusOne) {
    const TextRow& row = GetParam();
    use(row.link);
    known().windows[static_cast<std::size_t>(row.index)].umd_text = row.text;

    EXPECT_TRUE(send_umd_text(session(), row.index));

    EXPECT_EQ(sent(), std::vector<std::string>{row.frame});
    EXPECT_EQ(device().umd_text[static_cast<std::size_t>(row.index)], row.text);
    EXPECT_EQ(screen.repaints, 0);
}

// Bytes 2 and 3 hold the whole frame's length, low byte first: 25 bytes up to the text, two per
// UTF-16 code unit, then three at the end. CAM1 gives 25 + 8 + 3 = 36, or 24 hex. The two bytes
// before AE are the sum of everything ahead of them, also low byte first: the empty serial row
// adds up to 0152, and its network twin, with A1 01 01 in the header, to 01F5. The character
// outside the BMP takes two units, 3C D8 and A5 DF.
INSTANTIATE_TEST_SUITE_P(
    Texts, UmdTextFrames,
    testing::Values(
        TextRow{"cam1_window16_serial", Line::Serial, 15, u"CAM1",
                "A5 6C 24 00 00 00 00 00 00 00 00 00 00 00 00 00 1E 10 01 00 01 00 01 00 01 "
                "43 00 41 00 4D 00 31 00 69 02 AE"},
        TextRow{"empty_window3_network", Line::Network, 2, u"",
                "A5 6C 1C 00 A1 01 01 00 00 00 00 00 00 00 00 00 1E 03 01 00 01 00 01 00 01 "
                "F5 01 AE"},
        TextRow{"empty_window3_serial", Line::Serial, 2, u"",
                "A5 6C 1C 00 00 00 00 00 00 00 00 00 00 00 00 00 1E 03 01 00 01 00 01 00 01 "
                "52 01 AE"},
        TextRow{"chinese_window1_network", Line::Network, 0, u"演播室",
                "A5 6C 22 00 A1 01 01 00 00 00 00 00 00 00 00 00 1E 01 01 00 01 00 01 00 01 "
                "14 6F AD 64 A4 5B 8C 04 AE"},
        TextRow{"outside_the_bmp_window3_serial", Line::Serial, 2, u"演播室\U0001F3A5",
                "A5 6C 26 00 00 00 00 00 00 00 00 00 00 00 00 00 1E 03 01 00 01 00 01 00 01 "
                "14 6F AD 64 A4 5B 3C D8 A5 DF 87 06 AE"},
        TextRow{"sixteen_units_window5_network", Line::Network, 4, u"ABCDEFGHIJKLMNOP",
                "A5 6C 3C 00 A1 01 01 00 00 00 00 00 00 00 00 00 1E 05 01 00 01 00 01 00 01 "
                "41 00 42 00 43 00 44 00 45 00 46 00 47 00 48 00 49 00 4A 00 4B 00 4C 00 "
                "4D 00 4E 00 4F 00 50 00 9F 06 AE"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(UmdOps, NoFrameCarriesMoreThanSixteenCodeUnits) {
    use(Line::Network);
    known().windows[4].umd_text = u"ABCDEFGHIJKLMNOPQRSTUVWXYZ";

    EXPECT_TRUE(send_umd_text(session(), 4));

    ASSERT_EQ(network.sent.size(), 1u);
    // 28 bytes of framing plus 16 units of two bytes each; all 26 letters would have made 80.
    EXPECT_EQ(network.sent[0].bytes.size(), 60u);
    EXPECT_EQ(device().umd_text[4], u"ABCDEFGHIJKLMNOP");
    EXPECT_EQ(known().windows[4].umd_text, u"ABCDEFGHIJKLMNOPQRSTUVWXYZ")
        << "sending stores nothing";
}

TEST_F(UmdOps, AnIndexOutsideTheSixteenBoxesSendsNothing) {
    use(Line::Serial);
    // One below the range, the first index past it, and one far beyond. Both calls have to refuse
    // before using the index on the sixteen windows.
    for (int index : {-1, 16, 255}) {
        EXPECT_FALSE(send_umd_text(session(), index)) << index;
        EXPECT_FALSE(confirm_umd_text(session(), index, u"X")) << index;
    }
    EXPECT_TRUE(sent().empty());
}

// ---- confirm_umd_text ---------------------------------------------------------

TEST_F(UmdOps, AConfirmedTextIsStoredOnceItWentOut) {
    use(Line::Serial);
    known().windows[15].umd_text = u"SDI 16";

    EXPECT_TRUE(confirm_umd_text(session(), 15, u"CAM1"));

    EXPECT_EQ(known().windows[15].umd_text, u"CAM1");
    EXPECT_EQ(device().umd_text[15], u"CAM1");
    EXPECT_EQ(sent(), std::vector<std::string>{
                          "A5 6C 24 00 00 00 00 00 00 00 00 00 00 00 00 00 1E 10 01 00 01 00 01 "
                          "00 01 43 00 41 00 4D 00 31 00 69 02 AE"});
}

// Confirming stores the cut text: 19 units go in and the record ends at P, matching the unit.
// Plain sending, by contrast, leaves a longer held text whole.
TEST_F(UmdOps, AConfirmedTextLongerThanTheUnitHoldsIsStoredAsSent) {
    use(Line::Network);
    EXPECT_TRUE(confirm_umd_text(session(), 0, u"ABCDEFGHIJKLMNOPQRS"));
    EXPECT_EQ(known().windows[0].umd_text, u"ABCDEFGHIJKLMNOP");
    EXPECT_EQ(device().umd_text[0], u"ABCDEFGHIJKLMNOP");
}

TEST_F(UmdOps, ATextThatCouldNotGoOutLeavesTheStoredText) {
    use(Line::Serial);
    known().windows[2].umd_text = u"SDI 3";
    // With the port closed the write fails, so confirm_umd_text must not have stored NEW
    // beforehand. The second call then tries the text still held.
    links.serial.port().close_port(500);

    EXPECT_FALSE(confirm_umd_text(session(), 2, u"NEW"));
    EXPECT_FALSE(send_umd_text(session(), 2));

    EXPECT_EQ(known().windows[2].umd_text, u"SDI 3");
    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(device().umd_text[2], u"SDI 3");
}

TEST_F(UmdOps, WithoutASelectedDeviceNothingIsSentOrStored) {
    use(Line::Network);
    // The network link stays attached, so the missing frame is due to the selection and not to a
    // dead link.
    state.m_device_index = -1;
    known().windows[0].umd_text = u"OLD";

    EXPECT_FALSE(confirm_umd_text(session(), 0, u"NEW"));

    EXPECT_EQ(known().windows[0].umd_text, u"OLD");
    EXPECT_TRUE(sent().empty());
}

struct RefusedRow {
    const char* name;
    Line link;
    std::u16string text;
};
void PrintTo(const RefusedRow& row, std::ostream* os) {
    *os << row.name;
}

class UmdControlCharacters : public UmdOps, public testing::WithParamInterface<RefusedRow> {};

// A text with a control character never reaches the unit, confirmed or held:
// nothing goes out on either link, and the unit and the record keep their text.
TEST_P(UmdControlCharacters, AreNeverSent) {
    const RefusedRow& row = GetParam();
    use(row.link);
    known().windows[6].umd_text = u"SDI 7";

    EXPECT_FALSE(confirm_umd_text(session(), 6, row.text));
    EXPECT_EQ(known().windows[6].umd_text, u"SDI 7");

    // Written straight into the record, because confirm_umd_text would refuse it. This makes
    // send_umd_text check the held text itself.
    known().windows[8].umd_text = row.text;
    EXPECT_FALSE(send_umd_text(session(), 8));

    // The streamed front() is evaluated only when the expectation fails, which means the vector
    // has an entry; on success it is never called on an empty vector.
    EXPECT_TRUE(sent().empty()) << sent().front();
    EXPECT_EQ(device().umd_text[6], u"SDI 7");
    EXPECT_EQ(device().umd_text[8], u"SDI 9");

    // The next good text still goes out.
    EXPECT_TRUE(confirm_umd_text(session(), 6, u"CAM 7"));
    EXPECT_EQ(device().umd_text[6], u"CAM 7");
}

// The rows cover control characters at the end, in the middle and alone, from the low range, 7F
// and the 80 to 9F range. The NUL row passes its length, 6, since a plain literal would stop at
// the NUL and leave a harmless CAM.
INSTANTIATE_TEST_SUITE_P(Texts, UmdControlCharacters,
                         testing::Values(RefusedRow{"crlf_network", Line::Network, u"CAM 7\r\n"},
                                         RefusedRow{"crlf_serial", Line::Serial, u"CAM 7\r\n"},
                                         RefusedRow{"lf_tab_network", Line::Network, u"AB\nCD\tEF"},
                                         RefusedRow{"nul_serial", Line::Serial,
                                                    std::u16string(u"CAM\0 7", 6)},
                                         RefusedRow{"delete_network", Line::Network, u"\x7F"},
                                         RefusedRow{"c1_serial", Line::Serial, u"CAM\x85"}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- send_umd_enable ----------------------------------------------------------

struct EnableRow {
    const char* name;
    Line link;
    bool on;
    std::string frame;
};
void PrintTo(const EnableRow& row, std::ostream* os) {
    *os << row.name;
}

class UmdEnableFrames : public UmdOps, public testing::WithParamInterface<EnableRow> {};

TEST_P(UmdEnableFrames, SwitchTheDisplayAndRedrawThePreviewBoxes) {
    const EnableRow& row = GetParam();
    use(row.link);
    // One window, UMD background red: the box sits at (270, 384), 180 x 48.
    known().layout = 0;
    known().windows[0].umd_back_color = 2;
    refresh_preview_layout(known(), screen_state(), screen);
    // Record, preview and unit all start at the opposite of the requested value, so each later
    // check proves a change and not a leftover default.
    known().umd_display = row.on ? 0 : 1;
    screen_state().m_preview_umd_on = row.on ? 0 : 1;
    // Clears whatever the layout refresh counted, so the single repaint expected below belongs to
    // send_umd_enable.
    screen.repaints = 0;
    sim::MultiviewerDevice before = device();
    before.umd_enable = row.on ? 0 : 1;
    unit->set_state(before);

    EXPECT_TRUE(send_umd_enable(session(), screen_state(), screen, row.on));

    EXPECT_EQ(sent(), std::vector<std::string>{row.frame});
    EXPECT_EQ(known().umd_display, row.on ? 1 : 0);
    EXPECT_EQ(screen_state().m_preview_umd_on, row.on ? 1 : 0);
    EXPECT_EQ(screen.repaints, 1);
    const PreviewRect box = screen_state().m_preview_umd[0];
    // The box is expected for off as well as on, so switching off still rebuilds the geometry. The
    // extra parentheses keep the commas inside the braces from splitting the macro's arguments.
    EXPECT_EQ((std::array{box.left, box.top, box.width, box.height}),
              (std::array{270, 384, 180, 48}));
    EXPECT_EQ(screen_state().m_preview_umd_rgb[0], (Rgb{255, 0, 0}));
    EXPECT_EQ(device().umd_enable, row.on ? 1 : 0);
}

// The byte after 36 is the switch itself, so off sums to one less than on: 015C against 015D on
// serial, 01FF against 0200 on the network, where the carry reaches the high byte.
INSTANTIATE_TEST_SUITE_P(
    Switch, UmdEnableFrames,
    testing::Values(EnableRow{"on_network", Line::Network, true,
                              "A5 6C 15 00 A1 01 01 00 00 00 00 00 00 00 00 00 36 01 00 02 AE"},
                    EnableRow{"off_network", Line::Network, false,
                              "A5 6C 15 00 A1 01 01 00 00 00 00 00 00 00 00 00 36 00 FF 01 AE"},
                    EnableRow{"on_serial", Line::Serial, true,
                              "A5 6C 15 00 00 00 00 00 00 00 00 00 00 00 00 00 36 01 5D 01 AE"},
                    EnableRow{"off_serial", Line::Serial, false,
                              "A5 6C 15 00 00 00 00 00 00 00 00 00 00 00 00 00 36 00 5C 01 AE"}),
    [](const auto& info) { return std::string(info.param.name); });

// Asks for on while record and preview are at 0, so a change made before the failed write would
// show. The width of 0 also shows that the layout refresh alone does not build the UMD boxes here.
TEST_F(UmdOps, ASwitchThatCouldNotGoOutChangesNothing) {
    use(Line::Serial);
    known().layout = 0;
    refresh_preview_layout(known(), screen_state(), screen);
    screen.repaints = 0;
    links.serial.port().close_port(500);

    EXPECT_FALSE(send_umd_enable(session(), screen_state(), screen, true));

    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(known().umd_display, 0);
    EXPECT_EQ(screen_state().m_preview_umd_on, 0);
    EXPECT_EQ(screen.repaints, 0);
    EXPECT_EQ(screen_state().m_preview_umd[0].width, 0) << "the UMD boxes were not rebuilt";
}

}  // namespace
}  // namespace kv

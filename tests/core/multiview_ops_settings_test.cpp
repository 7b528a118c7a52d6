/*
 * Checks the operations behind the multiviewer settings page: they send a frame, then update the
 * program's record and, where it is affected, the preview, and the tests compare the result with
 * what the simulated unit holds. Sending comes first, because a choice that cannot be sent must
 * leave the record and the preview untouched. List choices and the default reset use the link the
 * device was found on, while the IP settings go out over the network even in serial mode. The
 * field checks at the end need no device and turn three typed texts into either twelve bytes or
 * one message.
 */
#include <gtest/gtest.h>

#include <string>

#include "multiview/ip_settings_check.h"
#include "multiview/multiview_state.h"
#include "multiview/settings_ops.h"
#include "multiview_support.h"
#include "sim/multiviewer_device.h"
#include "support/hex.h"
#include "support/memory_links.h"

namespace kv {
namespace {

using test::to_hex;

using test::kUnitAddress;

using ChoiceOp = bool (*)(DeviceSession&, MultiviewPageState&, PreviewScreen&, int);

// The unit's settings as the simulator keeps them, for rows to compare.
struct UnitSettings {
    // Values as the unit codes them: resolution_code is the code sent in the frame and not the
    // list index kept in the record, so 7 here goes with index 0 there.
    int resolution_code, resolution_enable, audio_meter, audio_source, border, lock;
    friend bool operator==(const UnitSettings&, const UnitSettings&) = default;
};
// The braces fill the members by position, so this order has to match the declaration above. All
// six are ints, so a swapped pair would compile unnoticed.
UnitSettings settings_of(const sim::MultiviewerDevice& d) {
    return {d.resolution_code, d.resolution_enable, d.audio_meter_enable,
            d.audio_source,    d.border_enable,     d.lock};
}

// A networked multiviewer at 10.0.0.7 (in memory), record type A1 number 01.
class SettingsOnNetwork : public testing::Test, protected test::MemoryRig {
protected:
    SettingsOnNetwork() {
        unit = std::make_shared<sim::Device>(sim::MultiviewerDevice{});
        network.attach(unit, kUnitAddress);
        list_device("10.0.0.7", 0xA1, 0x01);
    }
    // Reads the simulator afresh on each call, so it shows the unit after a frame was handled and
    // not a copy taken at set-up.
    UnitSettings unit_settings() { return settings_of(*unit->multiviewer()); }
    // The program's own record of the selected unit. It is separate from what the unit holds, so
    // the tests check both sides.
    MultiviewUnit& known() { return session().multiviewer; }
    MultiviewPageState& screen_state() { return state.multiview_page; }

    std::shared_ptr<sim::Device> unit;
    // Counts repaint requests. Tests that build a preview first set the count back to 0, so that
    // it covers the operation alone.
    test::CountingScreen screen;
};

// ---- List choices ------------------------------------------------------------

struct ChoiceRow {
    const char* name;
    // The list operations share one signature, so a single test body can run any of them through
    // this pointer.
    ChoiceOp op;
    // Zero-based position in the page's list, which is not always the byte sent: audio entry 15
    // goes out as 10 hex, channel 16.
    int entry;
    const char* frame;  // the whole datagram
    // Pointer to the record member that the operation writes, applied as known().*row.field, so
    // each row can name its own field.
    std::uint8_t MultiviewUnit::*field;
    // What the record keeps: the list index for a resolution, but the channel number, entry plus
    // one, for the audio source.
    int stored;
    UnitSettings unit;  // the simulator's settings afterwards (it starts at 7 0 1 1 1 0)
};

// Adds the parameter interface to an existing fixture. TestWithParam would bring in testing::Test
// a second time.
class SettingChoice : public SettingsOnNetwork, public testing::WithParamInterface<ChoiceRow> {};

TEST_P(SettingChoice, SendsItsFrameThenStoresWhatWasSent) {
    const ChoiceRow& row = GetParam();
    EXPECT_TRUE(row.op(session(), screen_state(), screen, row.entry));
    ASSERT_EQ(network.sent.size(), 1u);
    EXPECT_EQ(to_hex(network.sent[0].bytes), row.frame);
    EXPECT_EQ(network.sent[0].to, (Ipv4Endpoint{kUnitAddress, 7000}));
    EXPECT_EQ(known().*row.field, row.stored);
    EXPECT_EQ(unit_settings(), row.unit);
}

// The resolution frame is 16 hex = 22 bytes long, with two data bytes after command 19; the others
// are 15 hex = 21 bytes, with one. Entry 8 is sent as code 06, and the sum A5 + 6C + 16 + A1 + 01
// + 01 + 19 + 06 = 1E9 travels low byte first as E9 01. The record then keeps index 8 while the
// unit holds code 6.
INSTANTIATE_TEST_SUITE_P(
    Lists, SettingChoice,
    testing::Values(ChoiceRow{"resolution_720p50",
                              &choose_resolution_type,
                              8,
                              "A5 6C 16 00 A1 01 01 00 00 00 00 00 00 00 00 00 19 00 06 E9 01 AE",
                              &MultiviewUnit::resolution,
                              8,
                              {6, 0, 1, 1, 1, 0}},
                    ChoiceRow{"resolution_1080p60",
                              &choose_resolution_type,
                              0,
                              "A5 6C 16 00 A1 01 01 00 00 00 00 00 00 00 00 00 19 00 07 EA 01 AE",
                              &MultiviewUnit::resolution,
                              0,
                              {7, 0, 1, 1, 1, 0}},
                    ChoiceRow{"resolution_text_on",
                              &choose_resolution_enable,
                              1,
                              "A5 6C 15 00 A1 01 01 00 00 00 00 00 00 00 00 00 3A 01 04 02 AE",
                              &MultiviewUnit::resolution_display,
                              1,
                              {7, 1, 1, 1, 1, 0}},
                    ChoiceRow{"meter_off",
                              &choose_audio_meter_enable,
                              0,
                              "A5 6C 15 00 A1 01 01 00 00 00 00 00 00 00 00 00 37 00 00 02 AE",
                              &MultiviewUnit::audio_meter,
                              0,
                              {7, 0, 0, 1, 1, 0}},
                    ChoiceRow{"audio_ch16",
                              &choose_audio_source,
                              15,
                              "A5 6C 15 00 A1 01 01 00 00 00 00 00 00 00 00 00 39 10 12 02 AE",
                              &MultiviewUnit::audio_source,
                              16,
                              {7, 0, 1, 16, 1, 0}},
                    ChoiceRow{"border_off",
                              &choose_border_enable,
                              0,
                              "A5 6C 15 00 A1 01 01 00 00 00 00 00 00 00 00 00 3F 00 08 02 AE",
                              &MultiviewUnit::border,
                              0,
                              {7, 0, 1, 1, 0, 0}},
                    ChoiceRow{"lock_on",
                              &choose_lock_state,
                              1,
                              "A5 6C 15 00 A1 01 01 00 00 00 00 00 00 00 00 00 50 01 1A 02 AE",
                              &MultiviewUnit::lock,
                              1,
                              {7, 0, 1, 1, 1, 1}}),
    [](const auto& info) { return std::string(info.param.name); });

struct OutOfRangeRow {
    const char* name;
    ChoiceOp op;
    int entry;
};

class SettingChoiceOutOfRange : public SettingsOnNetwork,
                                public testing::WithParamInterface<OutOfRangeRow> {};

// -1 is a list without a selection; the rest are entries no list has.
TEST_P(SettingChoiceOutOfRange, SendsAndStoresNothing) {
    // Taken before the call, so that a field written ahead of the range check would show up in the
    // comparison.
    const MultiviewUnit before = known();
    EXPECT_FALSE(GetParam().op(session(), screen_state(), screen, GetParam().entry));
    EXPECT_TRUE(network.sent.empty());
    EXPECT_EQ(known(), before);
    EXPECT_EQ(screen.repaints, 0);
}

// The audio rows cover both ends of the shift by one: -1 would become channel 0 and 16 would
// become channel 17. Entry 254 would become 255, which still fits a byte, so narrowing alone would
// not stop it.
INSTANTIATE_TEST_SUITE_P(
    Entries, SettingChoiceOutOfRange,
    testing::Values(OutOfRangeRow{"resolution_none", &choose_resolution_type, -1},
                    OutOfRangeRow{"resolution_9", &choose_resolution_type, 9},
                    OutOfRangeRow{"resolution_enable_2", &choose_resolution_enable, 2},
                    OutOfRangeRow{"meter_none", &choose_audio_meter_enable, -1},
                    OutOfRangeRow{"audio_none", &choose_audio_source, -1},
                    OutOfRangeRow{"audio_16", &choose_audio_source, 16},
                    OutOfRangeRow{"audio_254", &choose_audio_source, 254},
                    OutOfRangeRow{"border_2", &choose_border_enable, 2},
                    OutOfRangeRow{"lock_none", &choose_lock_state, -1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SettingsOnNetwork, DisplaySwitchesSetTheirPreviewFlagAndRebuildTheirBoxes) {
    known().layout = 0;  // one 720 x 480 window
    refresh_preview_layout(known(), screen_state(), screen);
    // Building the preview may ask for repaints of its own, so the counting starts here.
    screen.repaints = 0;

    ASSERT_TRUE(choose_resolution_enable(session(), screen_state(), screen, 1));
    EXPECT_EQ(screen_state().m_preview_resolution_on, 1);
    // In a window 720 wide, 576 is four fifths of the way across and 120 is one sixth of the
    // width.
    EXPECT_EQ(screen_state().m_preview_resolution[0].left, 576);
    EXPECT_EQ(screen_state().m_preview_resolution[0].width, 120);
    EXPECT_EQ(screen_state().m_preview_meter[0].width, 0) << "only the resolution boxes";

    ASSERT_TRUE(choose_audio_meter_enable(session(), screen_state(), screen, 1));
    EXPECT_EQ(screen_state().m_preview_meter_on, 1);
    // 72 is a tenth of the 720 width, and 120 is a quarter of the 480 height.
    EXPECT_EQ(screen_state().m_preview_meter[0].left, 72);
    EXPECT_EQ(screen_state().m_preview_meter[0].height, 120);
    EXPECT_EQ(screen.repaints, 2);

    // The meter goes off while the resolution text is still on, so each switch has to clear its
    // own flag and record field without help from the other.
    ASSERT_TRUE(choose_audio_meter_enable(session(), screen_state(), screen, 0));
    ASSERT_TRUE(choose_resolution_enable(session(), screen_state(), screen, 0));
    EXPECT_EQ(screen_state().m_preview_meter_on, 0);
    EXPECT_EQ(screen_state().m_preview_resolution_on, 0);
    EXPECT_EQ(known().audio_meter, 0);
    EXPECT_EQ(known().resolution_display, 0);
}

TEST_F(SettingsOnNetwork, SetDefaultSendsThenTakesTheUnitsDefaultsAndRebuildsThePreview) {
    // A unit far from its defaults, locked.
    sim::MultiviewerDevice far = *unit->multiviewer();
    // Apart from the lock, each of these differs from the value expected after the reset, so a
    // setting that the reset missed would stand out.
    far.window_count = 4;
    far.resolution_code = 6;
    far.resolution_enable = 1;
    far.audio_meter_enable = 0;
    far.audio_source = 9;
    far.border_enable = 0;
    far.lock = 1;
    unit->set_state(far);
    // The record is moved away from the defaults to match the unit; layout 1 is the one with four
    // windows.
    known().layout = 1;
    known().resolution = 8;
    known().resolution_display = 1;
    known().audio_source = 9;
    known().lock = 1;
    known().window_count = 4;
    screen_state().m_preview_resolution_on = 1;
    refresh_preview_layout(known(), screen_state(), screen);
    screen.repaints = 0;

    EXPECT_TRUE(set_default(session(), screen_state(), screen));

    ASSERT_EQ(network.sent.size(), 1u);
    EXPECT_EQ(to_hex(network.sent[0].bytes),
              "A5 6C 15 00 A1 01 01 00 00 00 00 00 00 00 00 00 38 00 01 02 AE");
    // One frame was sent in all, so no read-back request followed it: these values are filled in
    // on the program's side and not fetched from the unit.
    EXPECT_EQ(known().layout, 6);
    EXPECT_EQ(known().resolution, 0);
    EXPECT_EQ(known().resolution_display, 0);
    EXPECT_EQ(known().umd_display, 1);
    EXPECT_EQ(known().audio_meter, 1);
    EXPECT_EQ(known().audio_source, 1) << "CH_1, as the page shows";
    EXPECT_EQ(known().border, 1);
    EXPECT_EQ(known().lock, 1) << "the lock is not a default";
    EXPECT_EQ(known().window_count, 16);
    // The order here is meter, resolution, UMD. The resolution flag was 1 before the call and has
    // to fall back to 0.
    EXPECT_EQ((std::array{screen_state().m_preview_meter_on, screen_state().m_preview_resolution_on,
                          screen_state().m_preview_umd_on}),
              (std::array{1, 0, 1}));
    // 16 windows of 180 x 120, each with its boxes.
    EXPECT_EQ(screen_state().m_preview_window[15].left, 540);
    // Sixteen windows divide the 720 x 480 area four across and four down, so the last one starts
    // at 3 x 180 = 540 and is 480 / 4 = 120 high.
    EXPECT_EQ(screen_state().m_preview_window[15].height, 120);
    // The meter box is a tenth of the 180 width, and the UMD box below is a quarter of it.
    EXPECT_EQ(screen_state().m_preview_meter[15].width, 18);
    EXPECT_EQ(screen_state().m_preview_umd[15].width, 45);
    EXPECT_EQ(screen.repaints, 4);
    // The record now says what the unit has.
    const sim::MultiviewerDevice after = *unit->multiviewer();
    EXPECT_EQ(after.window_count, 16);
    // The trailing 1 is the lock: the unit keeps it through the reset, just as the record does.
    EXPECT_EQ(settings_of(after), (UnitSettings{7, 0, 1, 1, 1, 1}));
}

// ---- The serial line -----------------------------------------------------------

class SettingsOnLine : public testing::Test, protected test::MemoryRig {
protected:
    // The unit is attached to the line and its list entry is given a type but no address, which is
    // why the IP settings cannot be sent to it.
    SettingsOnLine() {
        unit = std::make_shared<sim::Device>(sim::MultiviewerDevice{});
        line.attach(unit);
        list_serial_device(0xA1);
    }
    MultiviewUnit& known() { return session().multiviewer; }
    MultiviewPageState& screen_state() { return state.multiview_page; }
    std::shared_ptr<sim::Device> unit;
    test::CountingScreen screen;
};

TEST_F(SettingsOnLine, FramesCarryTheSerialHeader) {
    EXPECT_TRUE(choose_lock_state(session(), screen_state(), screen, 1));
    EXPECT_TRUE(set_default(session(), screen_state(), screen));
    // Both frames land one after the other in the same buffer. Type and number are zero on the
    // line, so the sums are smaller: lock on gives A5 + 6C + 15 + 50 + 01 = 177, sent as 77 01,
    // and the reset gives 15E, sent as 5E 01.
    EXPECT_EQ(to_hex(line.written),
              "A5 6C 15 00 00 00 00 00 00 00 00 00 00 00 00 00 50 01 77 01 AE "
              "A5 6C 15 00 00 00 00 00 00 00 00 00 00 00 00 00 38 00 5E 01 AE");
    EXPECT_EQ(unit->multiviewer()->lock, 1);
    EXPECT_TRUE(network.sent.empty());
}

// With the port closed nothing goes out, so nothing is stored, flagged or redrawn.
TEST_F(SettingsOnLine, WithThePortClosedNothingChanges) {
    // These values differ from what the calls below would store: audio entry 15 would put 16 over
    // the 4, and the meter choice would put 1 over the 0.
    known().layout = 1;
    known().audio_source = 4;
    known().audio_meter = 0;
    known().window_count = 4;
    refresh_preview_layout(known(), screen_state(), screen);
    screen.repaints = 0;
    links.serial.port().close_port(0);
    const MultiviewUnit record = known();
    // A copy is needed because a rebuild changes the page state's boxes in place.
    const auto windows = screen_state().m_preview_window;

    EXPECT_FALSE(choose_resolution_type(session(), screen_state(), screen, 8));
    EXPECT_FALSE(choose_resolution_enable(session(), screen_state(), screen, 1));
    EXPECT_FALSE(choose_audio_meter_enable(session(), screen_state(), screen, 1));
    EXPECT_FALSE(choose_audio_source(session(), screen_state(), screen, 15));
    EXPECT_FALSE(choose_border_enable(session(), screen_state(), screen, 0));
    EXPECT_FALSE(choose_lock_state(session(), screen_state(), screen, 1));
    // The reset puts the rule to its widest test: if it went through, it would change the layout,
    // the flags and the preview at once.
    EXPECT_FALSE(set_default(session(), screen_state(), screen));

    EXPECT_TRUE(line.written.empty());
    EXPECT_EQ(known(), record);
    EXPECT_EQ(known().window_count, 4);
    EXPECT_EQ((std::array{screen_state().m_preview_meter_on, screen_state().m_preview_resolution_on,
                          screen_state().m_preview_umd_on}),
              (std::array{0, 0, 0}));
    // Index 4 is the first window beyond the four of layout 1, so its width would change if the
    // default layout of 16 windows had been built.
    EXPECT_EQ(screen_state().m_preview_window[4].width, windows[4].width);
    EXPECT_EQ(screen.repaints, 0);
    EXPECT_TRUE(messages.shown.empty()) << "a closed port is silent";
}

// ---- Set IP ----------------------------------------------------------------------

constexpr const char* kSetIpFrame =
    "A5 6C 20 00 A1 01 01 00 00 00 00 00 00 00 00 00 05 "
    "C0 A8 01 14 FF FF 00 00 C0 A8 01 01 BE 06 AE";
const IpSettings kNewSettings = {192, 168, 1, 20, 255, 255, 0, 0, 192, 168, 1, 1};

TEST_F(SettingsOnNetwork, SetIpSendsTheThreeAddressesToTheUnit) {
    // The call returns the settings it sent, or nullopt when nothing went out, so one comparison
    // covers both the success and the parsed bytes.
    EXPECT_EQ(set_ip(session(), "192.168.1.20", "255.255.0.0", "192.168.1.1"), kNewSettings);
    ASSERT_EQ(network.sent.size(), 1u);
    // The length 20 hex is 32 bytes: 17 up to and including the command, 12 of settings, 2 of
    // checksum and the closing AE.
    EXPECT_EQ(to_hex(network.sent[0].bytes), kSetIpFrame);
    EXPECT_EQ(network.sent[0].to, (Ipv4Endpoint{kUnitAddress, 7000}));
    EXPECT_EQ(unit->multiviewer()->ip_settings, kNewSettings);
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(SettingsOnNetwork, SetIpGoesOverTheNetworkInSerialModeToo) {
    state.m_eState = kModeSerial;
    // The port is opened so that the line could be used. The empty line below then shows that it
    // was passed over and not merely unavailable.
    ASSERT_TRUE(links.serial.port().open_port("memory", 115200));
    EXPECT_EQ(set_ip(session(), "192.168.1.20", "255.255.0.0", "192.168.1.1"), kNewSettings);
    ASSERT_EQ(network.sent.size(), 1u);
    EXPECT_EQ(to_hex(network.sent[0].bytes), kSetIpFrame);
    EXPECT_TRUE(line.written.empty());
    EXPECT_EQ(unit->multiviewer()->ip_settings, kNewSettings);
}

TEST_F(SettingsOnNetwork, SetIpWithFieldsAUnitCannotTakeSendsNothingAndSaysWhy) {
    // The fields are checked before anything is sent, and the text of the failed check is what the
    // operator sees.
    EXPECT_EQ(set_ip(session(), "127.0.0.1", "255.0.0.0", "127.0.0.254"), std::nullopt);
    EXPECT_TRUE(network.sent.empty());
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_TRUE(messages.shown[0].is_error);
    EXPECT_EQ(messages.shown[0].buttons, MessageButtons::Ok);
    EXPECT_EQ(messages.shown[0].text, "The IP Address cannot be a loopback address (127.x.x.x).");
}

TEST_F(SettingsOnNetwork, SetIpWithoutASelectionAsksForADevice) {
    state.m_device_index = -1;
    EXPECT_EQ(set_ip(session(), "192.168.1.20", "255.255.0.0", "192.168.1.1"), std::nullopt);
    EXPECT_TRUE(network.sent.empty());
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "Please choose a device");
}

TEST_F(SettingsOnLine, SetIpToTheUnitFoundOnTheLineSaysItHasNoAddress) {
    EXPECT_EQ(set_ip(session(), "192.168.1.20", "255.255.0.0", "192.168.1.1"), std::nullopt);
    EXPECT_TRUE(network.sent.empty());
    EXPECT_TRUE(line.written.empty());
    // The refusal comes before a socket is even created, so there is nothing to close afterwards.
    EXPECT_EQ(sockets.created, 0);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_TRUE(messages.shown[0].is_error);
    // Matches part of the message, so the rest of its wording can change without breaking the
    // test.
    EXPECT_NE(messages.shown[0].text.find("no network address"), std::string::npos)
        << messages.shown[0].text;
}

// ---- The address fields ------------------------------------------------------------

struct GoodFieldsRow {
    const char* name;
    const char* address;
    const char* mask;
    const char* gateway;
    IpSettings settings;
};

class IpFieldsTaken : public testing::TestWithParam<GoodFieldsRow> {};

TEST_P(IpFieldsTaken, GiveTheSettings) {
    const GoodFieldsRow& row = GetParam();
    const IpSettingsCheck checked = check_ip_settings(row.address, row.mask, row.gateway);
    // This has to be an assert, because the next line dereferences the optional. On failure the
    // output gives the reason the fields were refused.
    ASSERT_TRUE(checked.settings) << checked.problem;
    EXPECT_EQ(*checked.settings, row.settings);
}

INSTANTIATE_TEST_SUITE_P(
    Fields, IpFieldsTaken,
    testing::Values(GoodFieldsRow{"plain",
                                  "192.168.1.20",
                                  "255.255.0.0",
                                  "192.168.1.1",
                                  {192, 168, 1, 20, 255, 255, 0, 0, 192, 168, 1, 1}},
                    // What a masked field shows: blanks after short parts.
                    GoodFieldsRow{"as_shown",
                                  "10 .0  .0  .7  ",
                                  "255.255.255.0  ",
                                  "10 .0  .0  .1  ",
                                  {10, 0, 0, 7, 255, 255, 255, 0, 10, 0, 0, 1}},
                    GoodFieldsRow{"leading_zeros_decimal",
                                  "192.168.001.050",
                                  "255.255.255.000",
                                  "010.0.0.1",
                                  {192, 168, 1, 50, 255, 255, 255, 0, 10, 0, 0, 1}},
                    GoodFieldsRow{"no_gateway",
                                  "172.16.5.4",
                                  "255.240.0.0",
                                  "0.0.0.0",
                                  {172, 16, 5, 4, 255, 240, 0, 0, 0, 0, 0, 0}},
                    GoodFieldsRow{"longest_mask",
                                  "192.168.1.1",
                                  "255.255.255.252",
                                  "192.168.1.2",
                                  {192, 168, 1, 1, 255, 255, 255, 252, 192, 168, 1, 2}},
                    GoodFieldsRow{"shortest_mask",
                                  "128.0.0.1",
                                  "128.0.0.0",
                                  "128.0.0.2",
                                  {128, 0, 0, 1, 128, 0, 0, 0, 128, 0, 0, 2}},
                    GoodFieldsRow{"top_of_unicast",
                                  "223.255.255.1",
                                  "255.255.255.0",
                                  "223.255.255.254",
                                  {223, 255, 255, 1, 255, 255, 255, 0, 223, 255, 255, 254}}),
    [](const auto& info) { return std::string(info.param.name); });

struct BadFieldsRow {
    const char* name;
    const char* address;
    const char* mask;
    const char* gateway;
    // The whole message, compared exactly, so a rewording in the check has to be repeated here.
    const char* problem;
};

class IpFieldsRefused : public testing::TestWithParam<BadFieldsRow> {};

TEST_P(IpFieldsRefused, SayWhatIsWrong) {
    const BadFieldsRow& row = GetParam();
    const IpSettingsCheck checked = check_ip_settings(row.address, row.mask, row.gateway);
    // A refusal leaves the settings empty and gives one reason, even where the fields break
    // several rules.
    EXPECT_FALSE(checked.settings);
    EXPECT_EQ(checked.problem, row.problem);
}

INSTANTIATE_TEST_SUITE_P(
    Fields, IpFieldsRefused,
    testing::Values(
        BadFieldsRow{"part_over_255", "999.1.1.1", "255.255.255.0", "1.1.1.1",
                     "Each part of the IP Address must be a number from 0 to 255."},
        BadFieldsRow{"part_of_256", "192.168.1.256", "255.255.255.0", "192.168.1.1",
                     "Each part of the IP Address must be a number from 0 to 255."},
        BadFieldsRow{"starts_with_0", "0.1.2.3", "255.0.0.0", "0.1.2.1",
                     "The IP Address cannot start with 0."},
        BadFieldsRow{"loopback", "127.0.0.1", "255.0.0.0", "127.0.0.254",
                     "The IP Address cannot be a loopback address (127.x.x.x)."},
        BadFieldsRow{"multicast_low", "224.0.0.1", "255.255.255.0", "224.0.0.254",
                     "The IP Address cannot be a multicast address (224 to 239)."},
        BadFieldsRow{"multicast_high", "239.255.255.250", "255.255.255.0", "239.255.255.1",
                     "The IP Address cannot be a multicast address (224 to 239)."},
        BadFieldsRow{"reserved", "240.0.0.1", "255.255.255.0", "240.0.0.254",
                     "The IP Address cannot be a reserved address (240 and above)."},
        BadFieldsRow{"limited_broadcast", "255.255.255.255", "255.255.255.0", "1.1.1.1",
                     "The IP Address cannot be the broadcast address 255.255.255.255."},
        BadFieldsRow{"network_address", "192.168.1.0", "255.255.255.0", "192.168.1.1",
                     "The IP Address is the network's own address under this Subnet Mask."},
        BadFieldsRow{"subnet_broadcast", "10.1.255.255", "255.255.0.0", "10.1.0.1",
                     "The IP Address is the broadcast address of its network under this Subnet "
                     "Mask."},
        BadFieldsRow{"mask_with_a_hole", "192.168.1.20", "255.0.255.0", "192.168.1.1",
                     "The Subnet Mask must be ones followed by zeros, such as 255.255.255.0."},
        BadFieldsRow{"mask_zero", "192.168.1.20", "0.0.0.0", "192.168.1.1",
                     "The Subnet Mask cannot be 0.0.0.0."},
        BadFieldsRow{"mask_31", "192.168.1.20", "255.255.255.254", "192.168.1.21",
                     "The Subnet Mask leaves no room for other hosts: 255.255.255.252 is the "
                     "longest."},
        BadFieldsRow{"mask_32", "192.168.1.20", "255.255.255.255", "192.168.1.1",
                     "The Subnet Mask leaves no room for other hosts: 255.255.255.252 is the "
                     "longest."},
        BadFieldsRow{"address_empty", "", "255.255.255.0", "192.168.1.1",
                     "The IP Address is blank."},
        BadFieldsRow{"address_blank_as_shown", "   .   .   .   ", "255.255.255.0", "192.168.1.1",
                     "The IP Address is blank."},
        BadFieldsRow{"address_dots_only", "...", "255.255.255.0", "192.168.1.1",
                     "The IP Address is blank."},
        BadFieldsRow{"address_partial", "192.168.1.", "255.255.255.0", "192.168.1.1",
                     "The IP Address is incomplete: every part needs a number."},
        BadFieldsRow{"address_partial_as_shown", "192.168.1  .   ", "255.255.255.0", "192.168.1.1",
                     "The IP Address is incomplete: every part needs a number."},
        BadFieldsRow{"address_three_parts", "192.168.1", "255.255.255.0", "192.168.1.1",
                     "The IP Address is incomplete: it needs four parts."},
        BadFieldsRow{"address_five_parts", "1.2.3.4.5", "255.255.255.0", "1.2.3.1",
                     "The IP Address has more than four parts."},
        BadFieldsRow{"address_letter", "192.168.1.a", "255.255.255.0", "192.168.1.1",
                     "The IP Address may hold only digits and dots."},
        BadFieldsRow{"address_blank_inside_a_part", "1 2.168.1.1", "255.255.255.0", "12.168.1.2",
                     "The IP Address may hold only digits and dots."},
        BadFieldsRow{"address_four_digits", "0192.168.1.1", "255.255.255.0", "192.168.1.2",
                     "Each part of the IP Address must be a number from 0 to 255."},
        BadFieldsRow{"mask_blank", "192.168.1.20", "   .   .   .   ", "192.168.1.1",
                     "The Subnet Mask is blank."},
        BadFieldsRow{"gateway_blank", "192.168.1.20", "255.255.255.0", "   .   .   .   ",
                     "The Gateway is blank."},
        BadFieldsRow{"gateway_partial", "192.168.1.20", "255.255.255.0", "192.168.1.",
                     "The Gateway is incomplete: every part needs a number."},
        BadFieldsRow{"gateway_over_255", "192.168.1.20", "255.255.255.0", "300.1.1.1",
                     "Each part of the Gateway must be a number from 0 to 255."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(IpFields, TheProposedGatewayEndsInOneOnTheUnitsNetwork) {
    EXPECT_EQ(default_gateway_text("10.0.0.7"), "10.0.0.1");
    EXPECT_EQ(default_gateway_text("192.168.1.100"), "192.168.1.1");
    EXPECT_EQ(default_gateway_text("nodots"), "1");
    EXPECT_EQ(default_gateway_text(""), "") << "a unit without an address gets no proposal";
}

}  // namespace
}  // namespace kv

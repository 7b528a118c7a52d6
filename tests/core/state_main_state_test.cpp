#include <gtest/gtest.h>

#include "app/main_state.h"
#include "ports/services.h"
#include "session/device_session.h"
#include "session/links.h"

namespace kv {
namespace {

// The fields of a unit nobody has read back or set yet: all zero but the
// colour page's two choices of window, which start at window 1.
void expect_fresh_fields(const MultiviewUnit& unit) {
    EXPECT_EQ(unit.layout, 0);
    EXPECT_EQ(unit.resolution, 0);
    EXPECT_EQ(unit.resolution_display, 0);
    EXPECT_EQ(unit.umd_display, 0);
    for (std::size_t k = 0; k < unit.windows.size(); ++k) {
        EXPECT_EQ(unit.windows[k].umd_text_color, 0) << k;
        EXPECT_EQ(unit.windows[k].umd_back_color, 0) << k;
        EXPECT_EQ(unit.windows[k].resolution_text_color, 0) << k;
        EXPECT_EQ(unit.windows[k].resolution_back_color, 0) << k;
    }
    EXPECT_EQ(unit.audio_meter, 0);
    EXPECT_EQ(unit.audio_source, 0);
    EXPECT_EQ(unit.umd_color_channel, 1);
    EXPECT_EQ(unit.resolution_color_window, 1);
    EXPECT_EQ(unit.border, 0);
    EXPECT_EQ(unit.lock, 0);
}

TEST(MainState, StartsAsTheWindowsConstructionLeavesIt) {
    Services services;
    Links links{services};
    DeviceSessions sessions{links};
    MainState s;
    EXPECT_EQ(s.m_eState, kModeNetwork);
    EXPECT_FALSE(links.udp.is_open());
    EXPECT_EQ(links.udp.peer(), Ipv4Endpoint{});
    EXPECT_EQ(s.m_device_index, -1);
    for (const DeviceRecord& r : s.m_device_list) {
        EXPECT_TRUE(r.address_text().empty());
        EXPECT_EQ(r.device_number, 0);
        EXPECT_EQ(r.device_type, 0);
    }
    expect_fresh_fields(sessions.of(DeviceTarget{}).multiviewer);
    EXPECT_EQ(links.serial.rx_count(), 0u);
    EXPECT_TRUE(s.m_serial_device_name.empty());
    EXPECT_FALSE(links.serial.port().is_open());
    EXPECT_EQ(selected_device(s), nullptr);
}

TEST(MainState, ResetClearsWhatTheWindowResetsAndKeepsTheRest) {
    MainState s;
    s.m_eState = kModeSerial;
    s.m_device_index = 3;
    s.m_device_list[3].set_address_text("10.0.0.3");
    s.matrix_page.m_matrix_lock = 1;
    s.m_serial_device_name = "MV";
    s.ip_settings[0] = 192;
    s.m_dpi_x = 144;

    reset_main_state(s);

    EXPECT_EQ(s.m_eState, kModeNetwork);
    EXPECT_EQ(s.m_device_index, -1);
    EXPECT_TRUE(s.m_device_list[3].address_text().empty());
    EXPECT_EQ(s.matrix_page.m_matrix_lock, 0);
    EXPECT_TRUE(s.m_serial_device_name.empty());
    // Not part of the reset:
    EXPECT_EQ(s.ip_settings[0], 192);
    EXPECT_EQ(s.m_dpi_x, 144);
}

// What a page open starts from of the unit: its fields, but not its texts, its
// sources or its window count.
TEST(MultiviewUnit, ResetClearsTheFieldsAndKeepsTextsSourcesAndWindowCount) {
    MultiviewUnit unit;
    unit.layout = 6;
    unit.umd_display = 9;
    unit.windows[2].umd_back_color = 5;
    unit.lock = 1;
    unit.window_count = 9;
    unit.windows[4].umd_text = u"CAM 5";
    unit.windows[4].source = 7;

    reset_unit_fields(unit);

    expect_fresh_fields(unit);
    EXPECT_EQ(unit.window_count, 9);
    EXPECT_EQ(unit.windows[4].umd_text, u"CAM 5");
    EXPECT_EQ(unit.windows[0].umd_text, u" ");
    EXPECT_EQ(unit.windows[4].source, 7);
}

TEST(SelectedDevice, GivesTheRecordAtTheIndexOrNone) {
    MainState s;
    // The index is a signed 8-bit value, so these are the nearest and the farthest negative ones.
    // Both must give null and not reach in front of the list.
    for (int index : {-1, -128}) {
        s.m_device_index = static_cast<std::int8_t>(index);
        EXPECT_EQ(selected_device(s), nullptr) << index;
    }
    // 127 is the highest index the type can hold, so the list needs at least 128 records.
    for (int index : {0, 5, 127}) {
        s.m_device_index = static_cast<std::int8_t>(index);
        // Compares addresses: the result points into the state itself, so changes made through it
        // reach the list.
        EXPECT_EQ(selected_device(s), &s.m_device_list[static_cast<std::size_t>(index)]);
    }
}

TEST(DeviceRecord, AddressTextStaysInsideItsSixteenBytes) {
    DeviceRecord r;
    // 15 characters, the longest dotted address, which fills the field exactly with its
    // terminator.
    r.set_address_text("192.168.100.200");
    EXPECT_EQ(r.address_text(), "192.168.100.200");
    r.set_address_text("1234567890123456789");  // longer than the field
    // Cut to 15 characters, because the sixteenth byte is kept for the terminator.
    EXPECT_EQ(r.address_text(), "123456789012345");
    EXPECT_EQ(r.ip_text[15], '\0');
    r.set_address_text("10.0.0.1");
    EXPECT_EQ(r.address_text(), "10.0.0.1");
    // The new text has 8 characters with its terminator at index 8. A zero at index 9 shows that
    // the rest of the longer old text was cleared too.
    EXPECT_EQ(r.ip_text[9], '\0');
    // Reading must stop at the field's 16 bytes even when no terminator ends the text.
    r.ip_text.fill('7');  // no terminator at all
    EXPECT_EQ(r.address_text().size(), 16u);
}

}  // namespace
}  // namespace kv

#include "support/design_scale.h"

namespace kv {
namespace {

TEST(DesignScale, TruncatesTowardZero) {
    struct Row {
        int v, dpi, expected;
    };
    // The value is v * dpi / 96 without its fraction: 35 at 120 is 43.75 and gives 43. For -3 at
    // 144 the result is -4.5 and becomes -4, where rounding down would give -5.
    for (const Row& r :
         {Row{1280, 96, 1280}, Row{1280, 144, 1920}, Row{410, 144, 615}, Row{100, 120, 125},
          Row{35, 120, 43}, Row{30, 144, 45}, Row{1, 95, 0}, Row{-3, 144, -4}}) {
        EXPECT_EQ(scale_design(r.v, r.dpi), r.expected) << r.v << " @ " << r.dpi;
    }
}

TEST(MainWindowLayout, At96DpiEverythingIsAtItsDesignPlace) {
    const MainWindowLayout l = main_window_layout(96, 96);
    EXPECT_EQ(l.window, (ControlPlace{0, 0, 1280, 720}));
    EXPECT_EQ(l.max_button, (ControlPlace{1200, 0, 34, 35}));
    EXPECT_EQ(l.min_button, (ControlPlace{1200, 0, 40, 35}));
    EXPECT_EQ(l.close_button, (ControlPlace{1240, 0, 40, 35}));
    EXPECT_EQ(l.status_text, (ControlPlace{30, 40, 140, 20}));
    EXPECT_EQ(l.device_list, (ControlPlace{75, 100, 320, 40}));
    EXPECT_EQ(l.scan_button, (ControlPlace{410, 97, 135, 35}));
    EXPECT_EQ(l.set_button, (ControlPlace{550, 97, 140, 35}));
    EXPECT_EQ(l.page_area, (ControlPlace{20, 160, 1240, 540}));
    EXPECT_EQ(l.version_text, (ControlPlace{1200, 40, 80, 20}));
}

TEST(MainWindowLayout, At144DpiScaledValuesGrowAndFixedOnesDoNot) {
    const MainWindowLayout l = main_window_layout(144, 144);
    EXPECT_EQ(l.window, (ControlPlace{0, 0, 1920, 1080}));
    EXPECT_EQ(l.max_button, (ControlPlace{1200, 0, 34, 35}));
    // Places and sizes grow by 1.5 here, and halves are cut: 35 becomes 52.5 and then 52. The
    // button above keeps its 96 DPI numbers.
    EXPECT_EQ(l.min_button, (ControlPlace{1800, 0, 60, 52}));
    EXPECT_EQ(l.close_button, (ControlPlace{1860, 0, 60, 52}));
    EXPECT_EQ(l.status_text, (ControlPlace{45, 60, 210, 30}));
    // Left, top and width scale, but the height stays at 40 pixels.
    EXPECT_EQ(l.device_list, (ControlPlace{112, 150, 480, 40}));
    // The top is the list's scaled top less 3 fixed pixels, 150 - 3 = 147; scaling 97 would give
    // 145. The size stays fixed.
    EXPECT_EQ(l.scan_button, (ControlPlace{615, 147, 135, 35}));
    // Lies 140 fixed pixels to the right of the scan button: 615 + 140 = 755.
    EXPECT_EQ(l.set_button, (ControlPlace{755, 147, 140, 35}));
    EXPECT_EQ(l.page_area, (ControlPlace{30, 240, 1860, 810}));
    EXPECT_EQ(l.version_text, (ControlPlace{1800, 60, 120, 30}));
}

TEST(MainWindowLayout, HorizontalAndVerticalDpiScaleTheirOwnAxes) {
    // Twice the design width and the plain design height. Swapped axes would show at once, as the
    // window is 2560 wide but still 720 high.
    const MainWindowLayout l = main_window_layout(192, 96);
    EXPECT_EQ(l.window, (ControlPlace{0, 0, 2560, 720}));
    EXPECT_EQ(l.scan_button, (ControlPlace{820, 97, 135, 35}));
}

}  // namespace
}  // namespace kv

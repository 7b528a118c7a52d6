/*
 * Drives the multiview settings page as an operator would, against a simulated unit on the network
 * or on a serial line, and compares what the page shows with the frames the simulator logged and
 * the state the unit ended in. Choosing the unit logs one read-back request, so a test's first
 * command is frame two. A command ends in several places, the unit, the listed record, the lists
 * and the preview, and the tests look at these separately. One test builds the page alone, without
 * a unit, to see how its address fields start.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QLineEdit>

#include "multiview/settings_page.h"
#include "multiview_page_support.h"
#include "protocol/multiview_record.h"

namespace kv::ui {
namespace {

using test::kInnerFill;
using test::kNetworkReadBack;
using test::kSerialReadBack;

// Bytes 3 and 4 hold the length of the whole frame, low byte first (15 00 is 21 bytes). The two
// bytes before the closing AE hold the sum of the bytes in front of them, also low byte first: A5
// + 6C + 15 + A1 + 01 + 01 + 38 is 0x201, written 01 02. Changing a value byte therefore means
// changing the sum too.
constexpr const char* kSetDefaultFrame =
    "A5 6C 15 00 A1 01 01 00 00 00 00 00 00 00 00 00 38 00 01 02 AE";
constexpr const char* kLockOnFrame =
    "A5 6C 15 00 A1 01 01 00 00 00 00 00 00 00 00 00 50 01 1A 02 AE";
// The twelve bytes after 05 are address, mask and gateway in that order: C0 A8 01 14 is
// 192.168.1.20. They take the place of one value byte, so the length grows from 21 to 32, written
// 20 00.
constexpr const char* kSetIpFrame =
    "A5 6C 20 00 A1 01 01 00 00 00 00 00 00 00 00 00 05 "
    "C0 A8 01 14 FF FF 00 00 C0 A8 01 01 BE 06 AE";
const IpSettings kNewSettings = {192, 168, 1, 20, 255, 255, 0, 0, 192, 168, 1, 1};

const QColor kWindowBlue(89, 187, 255);

// A unit far from its defaults: 4 windows, 720p50 with its resolution text on
// green boxes, no meter, channel 9, no borders, red UMD boxes.
sim::MultiviewerDevice far_from_defaults() {
    sim::MultiviewerDevice unit;
    unit.window_count = 4;
    // The unit's code 6 is entry 8 of the resolution list, so the page has to map one numbering to
    // the other.
    unit.resolution_code = 6;
    unit.resolution_enable = 1;
    unit.audio_meter_enable = 0;
    unit.audio_source = 9;
    unit.border_enable = 0;
    unit.umd_back_color = sim::MultiviewerDevice::filled(2);
    unit.resolution_back_color = sim::MultiviewerDevice::filled(4);
    return unit;
}

QImage preview_of(QWidget* frame) {
    // Pixel positions in this image count from the preview's own corner, so the tests can use
    // window coordinates as they are.
    return frame->grab(CClass_16view_dlg::kPreviewArea).toImage();
}

class MultiviewSettingsPage : public testing::Test, protected test::MultiviewPageFixture {
protected:
    // The operator picks the unit and then the SETTING tab.
    CClass_16view_set* open_settings() {
        if (choose_device() == nullptr)
            return nullptr;
        click("setting_tab");
        return settings_page();
    }
    // Looked up at each use, since the frame's sub-page changes with the tab. The cast gives null
    // while another tab's page is up.
    CClass_16view_set* settings_page() {
        return frame() ? qobject_cast<CClass_16view_set*>(frame()->sub_page()) : nullptr;
    }
    QComboBox* list(const char* name) { return child<QComboBox>(name); }
    // A list that is not found yields a marker text, so the comparison fails with a readable value
    // instead of a null dereference.
    QString shown(const char* name) {
        QComboBox* l = list(name);
        return l ? l->currentText() : QString("<missing>");
    }
    // What the six lists show, in page order.
    QStringList shown_lists() {
        return {shown("audio_meter_list"),
                shown("audio_source_list"),
                shown("resolution_enable_list"),
                shown("resolution_type_list"),
                shown("border_list"),
                shown("lock_list")};
    }
    // The dots belong to the input mask, which is why a field without an address reads as three
    // dots and not as an empty text.
    QStringList address_fields() {
        QStringList texts;
        for (const char* name : {"ip_address_edit", "subnet_mask_edit", "gateway_edit"}) {
            auto* edit = child<QLineEdit>(name);
            texts << (edit ? edit->text() : QString("<missing>"));
        }
        return texts;
    }
    // Types into an address field as an operator does: select all, then type.
    void type_into(const char* name, const QString& text) {
        auto* edit = child<QLineEdit>(name);
        // A fatal assertion leaves only this helper: the calling test runs on, with the field
        // untouched.
        ASSERT_NE(edit, nullptr);
        edit->setFocus();
        edit->selectAll();
        // keyClicks with an empty text presses no key and would leave the old address in place, so
        // clearing a field needs a real Delete.
        if (text.isEmpty())
            QTest::keyClick(edit, Qt::Key_Delete);
        else
            QTest::keyClicks(edit, text);
    }
    void type_fields(const QString& address, const QString& mask, const QString& gateway) {
        type_into("ip_address_edit", address);
        type_into("subnet_mask_edit", mask);
        type_into("gateway_edit", gateway);
    }
};

TEST_F(MultiviewSettingsPage, ControlsSitWhereTheTemplatePutsThem) {
    unit_on_network();
    ASSERT_NE(open_settings(), nullptr);
    EXPECT_EQ(settings_page()->geometry(), QRect(750, 105, 490, 420));
    EXPECT_EQ(child<QWidget>("settings_group")->geometry(), QRect(5, 5, 480, 410));
    // For a list the width given here is only a lower bound, because its sizeHint follows the font
    // in use.
    const struct {
        const char* name;
        QRect place;
    } places[] = {
        {"audio_meter_list", {149, 36, 65, 20}},       {"audio_source_list", {311, 36, 65, 20}},
        {"resolution_enable_list", {149, 70, 65, 20}}, {"resolution_type_list", {311, 70, 65, 20}},
        {"border_list", {149, 104, 65, 20}},           {"lock_list", {311, 104, 65, 20}},
        {"set_default_button", {149, 137, 150, 23}},   {"ip_address_edit", {147, 198, 150, 24}},
        {"subnet_mask_edit", {147, 231, 150, 24}},     {"gateway_edit", {147, 260, 150, 24}},
        {"set_ip_button", {147, 302, 150, 23}},
    };
    for (const auto& p : places) {
        auto* w = child<QWidget>(p.name);
        if (w == nullptr)
            continue;
        if (auto* l = qobject_cast<QComboBox*>(w)) {
            // A list keeps its template place and may grow wider to show its
            // longest entry whole, but stays inside the group box.
            EXPECT_EQ(l->geometry().topLeft(), p.place.topLeft()) << p.name;
            EXPECT_EQ(l->height(), p.place.height()) << p.name;
            EXPECT_GE(l->width(), p.place.width()) << p.name;
            EXPECT_GE(l->width(), l->sizeHint().width()) << p.name;
            EXPECT_LE(l->geometry().right(), 480) << p.name;
        } else {
            EXPECT_EQ(w->geometry(), p.place) << p.name;
        }
    }
    EXPECT_EQ(child<QLabel>("audio_meter_label")->text(), "Audio Meter Enable");
    EXPECT_EQ(child<QLabel>("audio_meter_label")->geometry().topLeft(), QPoint(48, 39));
    EXPECT_EQ(child<QLabel>("lock_label")->text(), "Lock State");
    EXPECT_EQ(child<QLabel>("gateway_label")->geometry().topLeft(), QPoint(81, 263));
    EXPECT_EQ(list("audio_source_list")->count(), 16);
    EXPECT_EQ(list("audio_source_list")->itemText(15), "CH_16");
    EXPECT_EQ(list("resolution_type_list")->itemText(8), "720p50");
    EXPECT_EQ(list("lock_list")->itemText(1), "ON");
    EXPECT_EQ(requests(), std::vector<std::string>{kNetworkReadBack}) << "opening sends nothing";
}

TEST_F(MultiviewSettingsPage, ButtonsAreFlatGreyTextButtonsAndTheLineIsPainted) {
    unit_on_network();
    ASSERT_NE(open_settings(), nullptr);
    for (const auto& [name, caption] :
         {std::pair{"set_default_button", "Set  Default"}, std::pair{"set_ip_button", "Set  IP"}}) {
        auto* button = child<BitmapButton>(name);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->text(), caption);
        EXPECT_EQ(button->picture_id(), 0);
        EXPECT_FALSE(button->is_transparent());
        EXPECT_EQ(button->color(ButtonColor::ActiveBackground), QColor(64, 64, 64));
        EXPECT_EQ(button->color(ButtonColor::ActiveCaption), QColor(128, 128, 128));
        EXPECT_EQ(button->color(ButtonColor::RestBackground), QColor(64, 64, 64));
        EXPECT_EQ(button->color(ButtonColor::RestCaption), QColor(128, 128, 128));
        EXPECT_EQ(button->color(ButtonColor::FocusBackground), QColor(64, 64, 64));
        // At rest the button is filled dark grey and its caption drawn in the lighter
        // grey: every pixel is a grey between the two, some of them lighter than the fill.
        const QImage look = button->grab().toImage();
        EXPECT_EQ(QColor(look.pixel(3, 3)), QColor(64, 64, 64)) << name;
        // Smoothed letter edges blend fill and caption, so a thin stroke may never reach the full
        // 128. The scan accepts greys from 64 to 128 and asks only that some pixel is above 100; a
        // button without its caption would stay at 64 and fail.
        int lightest = 0;
        bool only_greys = true;
        for (int y = 0; y < look.height(); ++y) {
            for (int x = 0; x < look.width(); ++x) {
                const QColor c(look.pixel(x, y));
                only_greys = only_greys && c.red() == c.green() && c.green() == c.blue() &&
                             c.red() >= 64 && c.red() <= 128;
                lightest = std::max(lightest, c.red());
            }
        }
        EXPECT_TRUE(only_greys) << name;
        EXPECT_GT(lightest, 100) << name << ": the caption";
    }
    const QImage page = settings_page()->grab().toImage();
    // The line is one pixel high: y 200 is black at both places, while rows 199 and 201 at x 30
    // are not.
    EXPECT_EQ(QColor(page.pixel(30, 200)), QColor(Qt::black));
    EXPECT_EQ(QColor(page.pixel(469, 200)), QColor(Qt::black));
    EXPECT_NE(QColor(page.pixel(30, 199)), QColor(Qt::black));
    EXPECT_NE(QColor(page.pixel(30, 201)), QColor(Qt::black));
}

TEST_F(MultiviewSettingsPage, ShowsTheUnitAndLeavesAValueNoListHasUnselected) {
    sim::MultiviewerDevice unit = far_from_defaults();
    // Neither this channel nor the border value below has a list entry. Such a list must stay at
    // index -1 with an empty text, since the nearest entry would report a state the unit is not
    // in; the other lists still fill.
    unit.audio_source = 40;
    unit.border_enable = 2;
    unit.lock = 1;
    unit_on_network(unit);
    ASSERT_NE(open_settings(), nullptr);
    EXPECT_EQ(shown_lists(), (QStringList{"OFF", "", "ON", "720p50", "", "ON"}));
    EXPECT_EQ(list("audio_source_list")->currentIndex(), -1);
    EXPECT_EQ(list("border_list")->currentIndex(), -1);
}

TEST_F(MultiviewSettingsPage, ChoicesAreSentAndThePageShowsThemWhenItComesBack) {
    auto unit = unit_on_network();
    ASSERT_NE(open_settings(), nullptr);

    choose(list("resolution_type_list"), 8);  // 1080p60 -> 720p50, each step a choice
    // One read-back and eight steps through the list make nine frames. The fifteen audio steps
    // bring the log to 24, and the three switches, one step apiece, to 27.
    ASSERT_TRUE(log_reaches(9));
    EXPECT_EQ(last_request(), "A5 6C 16 00 A1 01 01 00 00 00 00 00 00 00 00 00 19 00 06 E9 01 AE");
    // The list and the record both use 8 here, while the frame and the unit use 6.
    EXPECT_EQ(listed_unit().resolution, 8);
    EXPECT_EQ(unit->multiviewer()->resolution_code, 6);

    choose(list("audio_source_list"), 15);  // CH_1 -> CH_16
    ASSERT_TRUE(log_reaches(24));
    // Channels are sent counting from 1, so entry 15 goes out as 10 hex, which is 16.
    EXPECT_EQ(last_request(), "A5 6C 15 00 A1 01 01 00 00 00 00 00 00 00 00 00 39 10 12 02 AE");
    EXPECT_EQ(listed_unit().audio_source, 16);

    choose(list("resolution_enable_list"), 1);
    choose(list("audio_meter_list"), 0);
    choose(list("border_list"), 0);
    ASSERT_TRUE(log_reaches(27));
    EXPECT_EQ(state.multiview_page.m_preview_resolution_on, 1);
    EXPECT_EQ(state.multiview_page.m_preview_meter_on, 0);
    const sim::MultiviewerDevice now = *unit->multiviewer();
    EXPECT_EQ((std::array{now.resolution_enable, now.audio_meter_enable, now.audio_source,
                          now.border_enable}),
              (std::array<std::uint8_t, 4>{1, 0, 16, 0}));

    // Coming back fills the lists from the listed record, which the choices have kept current. The
    // log staying at 27 shows that no second read-back was needed.
    click("umd_tab");
    click("setting_tab");
    ASSERT_NE(settings_page(), nullptr);
    EXPECT_EQ(shown_lists(), (QStringList{"OFF", "CH_16", "ON", "720p50", "OFF", "OFF"}));
    EXPECT_EQ(simulator.log()->size(), 27u) << "coming back sends nothing";
}

TEST_F(MultiviewSettingsPage, SetDefaultSendsAndShowsTheDefaultsInTheListsAndThePreview) {
    auto unit = unit_on_network(far_from_defaults());
    ASSERT_NE(open_settings(), nullptr);
    ASSERT_EQ(shown_lists(), (QStringList{"OFF", "CH_9", "ON", "720p50", "OFF", "OFF"}));

    click("set_default_button");

    ASSERT_TRUE(log_reaches(2));
    EXPECT_EQ(last_request(), kSetDefaultFrame);
    EXPECT_EQ(shown_lists(), (QStringList{"ON", "CH_1", "OFF", "1080p60", "ON", "OFF"}));
    // The frame holds no window count, yet the record and the unit both have to go from 4 to 16:
    // the panel applies the defaults to its record by itself.
    EXPECT_EQ(listed_unit().window_count, 16);
    EXPECT_EQ(unit->multiviewer()->window_count, 16);
    // Window 1 of 16 is (0, 0, 180 x 120): its meter bar, its red UMD box, and
    // no resolution box; window 2 starts at x 180.
    const QImage preview = preview_of(frame());
    EXPECT_EQ(QColor(preview.pixel(25, 85)), kWindowBlue) << "meter bar";
    EXPECT_EQ(QColor(preview.pixel(80, 100)), QColor(255, 0, 0)) << "UMD box";
    EXPECT_EQ(QColor(preview.pixel(150, 15)), kInnerFill) << "no resolution box";
    EXPECT_EQ(QColor(preview.pixel(181, 60)), kWindowBlue) << "window 2's edge";
    // In the 4 by 4 layout x 630 is in column 630 / 180 = 3 and y 450 in row 450 / 120 = 3, both
    // counted from 0, which is the sixteenth window.
    EXPECT_EQ(QColor(preview.pixel(630, 450)), kInnerFill) << "window 16";
}

TEST_F(MultiviewSettingsPage, WithThePortClosedNothingIsSentAndThePageStaysAsItWas) {
    unit_on_line(far_from_defaults());
    ASSERT_NE(open_settings(), nullptr);
    const QStringList before = shown_lists();
    ASSERT_EQ(before, (QStringList{"OFF", "CH_9", "ON", "720p50", "OFF", "OFF"}));
    const MultiviewUnit record = listed_unit();
    const QImage preview = preview_of(frame());
    // Closed only after the page is open, because the read-back needs the line; the page then
    // holds real values to fall back on.
    links.serial.port().close_port(500);

    choose(list("lock_list"), 1);
    choose(list("audio_meter_list"), 1);
    click("set_default_button");

    // A list takes the new entry as soon as it is chosen, so after a failed send the page has to
    // put the old one back.
    EXPECT_EQ(shown_lists(), before);
    EXPECT_EQ(listed_unit(), record);
    EXPECT_EQ(listed_unit().window_count, 4);
    EXPECT_EQ(state.multiview_page.m_preview_meter_on, 0);
    EXPECT_EQ(preview_of(frame()), preview);
    EXPECT_EQ(requests(), std::vector<std::string>{kSerialReadBack});
}

// The address fields start from the selected record; a standalone page, so
// nothing could reach the address in the record.
class NoPreview final : public PreviewScreen {
public:
    void repaint_preview() override {}
};

TEST(MultiviewSettingsFields, StartFromTheSelectedRecordsAddress) {
    kv::test::LoopbackRig rig;
    rig.state.m_device_list[0].set_address_text("10.0.0.7");
    rig.state.m_device_list[0].device_type = 0xA1;
    rig.state.m_found_count = 1;
    rig.state.m_device_index = 0;
    NoPreview preview;
    // Declared last, so the page is destroyed before the rig and the preview it was given.
    CClass_16view_set page(rig.state, rig.sessions, preview, nullptr);
    QStringList texts;
    for (const char* name : {"ip_address_edit", "subnet_mask_edit", "gateway_edit"})
        texts << page.findChild<QLineEdit*>(name)->text();
    EXPECT_EQ(texts, (QStringList{"10.0.0.7", "255.255.255.0", "10.0.0.1"}));
    EXPECT_EQ(page.findChild<QLineEdit*>("ip_address_edit")->inputMask(), "000.000.000.000");
}

TEST_F(MultiviewSettingsPage, SetIpGoesOverUdpToTheRecordsAddressEvenInSerialMode) {
    auto unit = unit_on_network();
    ASSERT_NE(open_settings(), nullptr);
    EXPECT_EQ(address_fields(), (QStringList{"127.0.0.1", "255.255.255.0", "127.0.0.1"}));
    // The same unit on a serial line too, the port open, serial mode chosen.
    line = &simulator.add_pty(unit);
    ASSERT_TRUE(simulator.start());
    ASSERT_TRUE(links.serial.port().open_port(line->slave_path(), 115200));
    state.m_eState = kModeSerial;

    type_fields("192.168.1.20", "255.255.0.0", "192.168.1.1");
    // Confirms that the keys got through the input mask, so a typing failure is not mistaken for a
    // sending one.
    ASSERT_EQ(address_fields(), (QStringList{"192.168.1.20", "255.255.0.0", "192.168.1.1"}));
    click("set_ip_button");

    ASSERT_TRUE(log_reaches(2));
    EXPECT_EQ(last_request(), kSetIpFrame);
    // Both links end in the same unit, so its new settings alone would not tell which way the
    // frame came.
    EXPECT_EQ(simulator.log()->entries()[1].link, sim::Link::network);
    EXPECT_EQ(unit->multiviewer()->ip_settings, kNewSettings);
    EXPECT_EQ(state.ip_settings, kNewSettings);
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(MultiviewSettingsPage, SetIpToTheUnitFoundOnTheLineSaysItHasNoAddress) {
    auto unit = unit_on_line();
    ASSERT_NE(open_settings(), nullptr);
    // The record of a unit found on the line holds no network address, so the address field and
    // the gateway derived from it are blank. The mask does not depend on the address and is filled
    // as usual.
    ASSERT_EQ(address_fields(), (QStringList{"...", "255.255.255.0", "..."}));
    const IpSettings unit_before = unit->multiviewer()->ip_settings;

    // These are the values the test above sends with success, so what stops them here is the
    // missing target address.
    type_fields("192.168.1.20", "255.255.0.0", "192.168.1.1");
    click("set_ip_button");
    choose(list("lock_list"), 1);  // a frame behind it: once it arrived, nothing else came

    ASSERT_TRUE(log_reaches(2));
    // Serial frames have 00 where network frames have A1 01 01, so kLockOnFrame does not fit here:
    // the sum drops by A3 hex, from 21A to 177.
    EXPECT_EQ(requests(), (std::vector<std::string>{
                              kSerialReadBack,
                              "A5 6C 15 00 00 00 00 00 00 00 00 00 00 00 00 00 50 01 77 01 AE"}));
    EXPECT_EQ(unit->multiviewer()->ip_settings, unit_before);
    EXPECT_EQ(state.ip_settings, IpSettings{});
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_TRUE(messages.shown[0].is_error);
    EXPECT_NE(messages.shown[0].text.find("no network address"), std::string::npos);
}

struct BadFields {
    // Becomes part of the test's name, so it may hold only letters, digits and underscores.
    const char* name;
    const char* address;
    const char* mask;
    const char* gateway;
};

class MultiviewSettingsBadFields : public MultiviewSettingsPage,
                                   public testing::WithParamInterface<BadFields> {};

TEST_P(MultiviewSettingsBadFields, SendNothingAndShowAnErrBox) {
    auto unit = unit_on_network();
    ASSERT_NE(open_settings(), nullptr);
    const IpSettings unit_before = unit->multiviewer()->ip_settings;

    type_fields(GetParam().address, GetParam().mask, GetParam().gateway);
    click("set_ip_button");
    choose(list("lock_list"), 1);  // a frame behind it: once it arrived, nothing else came

    ASSERT_TRUE(log_reaches(2));
    // A Set IP frame would stand between these two and break the exact comparison.
    EXPECT_EQ(requests(), (std::vector<std::string>{kNetworkReadBack, kLockOnFrame}));
    EXPECT_EQ(unit->multiviewer()->ip_settings, unit_before);
    EXPECT_EQ(state.ip_settings, IpSettings{});
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_TRUE(messages.shown[0].is_error);
    EXPECT_EQ(messages.shown[0].buttons, MessageButtons::Ok);
    EXPECT_FALSE(messages.shown[0].text.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Fields, MultiviewSettingsBadFields,
    testing::Values(BadFields{"part_over_255", "999.1.1.1", "255.255.255.0", "192.168.1.1"},
                    BadFields{"starts_with_0", "0.1.2.3", "255.255.255.0", "0.1.2.1"},
                    BadFields{"loopback", "127.0.0.1", "255.0.0.0", "127.0.0.254"},
                    BadFields{"multicast", "224.0.0.1", "255.255.255.0", "224.0.0.254"},
                    BadFields{"broadcast", "255.255.255.255", "255.255.255.0", "192.168.1.1"},
                    BadFields{"mask_with_a_hole", "192.168.1.20", "255.0.255.0", "192.168.1.1"},
                    BadFields{"address_blank", "", "255.255.255.0", "192.168.1.1"},
                    BadFields{"address_partial", "192.168.1.", "255.255.255.0", "192.168.1.1"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kv::ui

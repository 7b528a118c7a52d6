/*
 * Checks takes that are verified by reading the switcher's routes back, and how that choice is
 * remembered. A simulated switcher refuses one output or falls silent; the tests send a take
 * through the page's keys, then compare the request log, the device's routes and the marks and
 * tooltips on the status keys. The remaining tests cover when the menu item is enabled, the
 * settings file, and a second window started over the same file.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>

#include "app/take_verification.h"
#include "health/panel_settings.h"
#include "health_support.h"
#include "matrix/route_mark.h"
#include "protocol/matrix_texts.h"
#include "support/hex.h"

namespace kv::ui {
namespace {

using test::digit_pictures;

// Open the switcher before triggering verify_action(): the item is disabled while nothing is
// selected, and trigger() asserts that it is enabled.
class VerifiedTakes : public testing::Test, protected test::HealthFixture {
protected:
    // A switcher on the LAN that refuses routes to output 4, its page open.
    std::shared_ptr<sim::Device> open_refusing_switcher() {
        auto device = switcher_on_network();
        sim::Faults faults;
        faults.refused_outputs = sim::output_bit(4);
        device->set_faults(faults);
        // EXPECT rather than ASSERT, because a fatal assertion returns without a value and so does
        // not compile in a function that returns one.
        EXPECT_NE(choose_device(), nullptr);
        EXPECT_TRUE(log_reaches(1)) << "the page's own read-back";
        return device;
    }
    void take_3_to_1_4_8() {
        click_key("input", 3);
        for (int j : {1, 4, 8})
            click_key("output", j);
        click("apply_button");
    }
    BitmapButton* status_key(int output) { return button(QString("status_key_%1").arg(output)); }
    // A key without an overlay and a key whose overlay is hidden both count as None, so a caller
    // that must tell them apart has to ask route_mark_of() itself.
    RouteMark mark_on(int output) {
        RouteMarkOverlay* overlay = route_mark_of(status_key(output));
        return overlay && overlay->isVisible() ? overlay->mark() : RouteMark::None;
    }
    std::vector<RouteMark> marks() {
        std::vector<RouteMark> all;
        for (int j = 1; j <= 8; ++j)
            all.push_back(mark_on(j));
        return all;
    }
};

TEST_F(VerifiedTakes, AVerifiedTakeFlagsExactlyTheRefusedOutput) {
    auto device = open_refusing_switcher();
    trigger(health().verify_action());
    ASSERT_TRUE(takes_verified(state, links.serial.port()));

    take_3_to_1_4_8();

    ASSERT_TRUE(log_reaches(3));
    const auto log = simulator.log()->entries();
    // Entry 0 is the page's own read-back, 1 the route text and 2 the verification: one read-back
    // covers all three outputs of the take.
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(received(1), "3V1,4,8.");
    EXPECT_EQ(log[2].bytes, route_read_back_frame(kModeNetwork)) << "the take is read back";
    // The routes start as input n on output n. Input 3 goes to outputs 1, 4 and 8, but 4 is
    // refused and keeps input 4; output 3 carries input 3 from the start.
    EXPECT_EQ(device->matrix()->routes, (MatrixRow{3, 2, 3, 4, 5, 6, 7, 3}));

    using M = RouteMark;
    EXPECT_EQ(marks(), (std::vector<RouteMark>{M::None, M::None, M::None, M::Refused, M::None,
                                               M::None, M::None, M::None}));
    // The key shows what the switcher carries, and says what was asked of it.
    EXPECT_EQ(row("status"), digit_pictures({3, 2, 3, 4, 5, 6, 7, 3}, true));
    EXPECT_EQ(status_key(4)->toolTip(),
              "Output 4 did not take input 3: the switcher reports input 4");
    EXPECT_TRUE(status_key(1)->toolTip().isEmpty());

    // Drawn: red over the key's edge, where the plain key shows none.
    const QImage marked = status_key(4)->grab().toImage();
    const QImage plain = status_key(5)->grab().toImage();
    // Sampled one pixel in from the left side at half height; key 5, which the take leaves alone,
    // is sampled at the same place for comparison.
    const QColor edge = marked.pixelColor(1, marked.height() / 2);
    EXPECT_GT(edge.red(), 180);
    EXPECT_LT(edge.green(), 80);
    EXPECT_NE(plain.pixelColor(1, plain.height() / 2), edge);
}

TEST_F(VerifiedTakes, WithVerificationOffNoReadBackIsSentAndNothingIsMarked) {
    open_refusing_switcher();
    EXPECT_FALSE(health().verify_action()->isChecked());

    take_3_to_1_4_8();

    ASSERT_TRUE(log_reaches(2));
    // There is no event to wait for when nothing should happen, so a fixed pause gives an unwanted
    // read-back time to show up before the count.
    QTest::qWait(300);
    EXPECT_EQ(requests(), 2u) << "the route text alone";
    EXPECT_EQ(received(1), "3V1,4,8.");
    EXPECT_EQ(marks(), std::vector<RouteMark>(8, RouteMark::None));
    EXPECT_EQ(route_mark_of(status_key(4)), nullptr) << "no mark was ever drawn";
    EXPECT_EQ(row("status"), digit_pictures({3, 2, 3, 3, 5, 6, 7, 3}, true))
        << "as the page has always shown it: what was sent";
}

TEST_F(VerifiedTakes, ALaterTakeTheSwitcherAcceptsClearsTheMarkAndOffClearsEveryMark) {
    auto device = open_refusing_switcher();
    trigger(health().verify_action());
    take_3_to_1_4_8();
    ASSERT_EQ(mark_on(4), RouteMark::Refused);

    device->set_faults({});
    // No keys are clicked again: the same take is applied once more. Its route text and read-back
    // bring the log from 3 entries to 5, and this time output 4 follows.
    click("apply_button");
    ASSERT_TRUE(log_reaches(5));
    EXPECT_EQ(mark_on(4), RouteMark::None);
    EXPECT_TRUE(status_key(4)->toolTip().isEmpty());

    device->set_faults(kv::test::silent());
    click("one_to_one_button");
    // One-to-one involves all eight outputs, and without an answer none can be judged, so even
    // output 4 is Unconfirmed rather than Refused.
    EXPECT_EQ(marks(), std::vector<RouteMark>(8, RouteMark::Unconfirmed));
    EXPECT_EQ(status_key(2)->toolTip(),
              "Output 2: input 2 was sent, but the switcher did not answer the read-back");

    // The action is a toggle, so this second trigger turns verification off.
    trigger(health().verify_action());
    EXPECT_FALSE(takes_verified(state, links.serial.port()));
    EXPECT_EQ(marks(), std::vector<RouteMark>(8, RouteMark::None));
}

TEST_F(VerifiedTakes, TheMenuItemIsForASelectedSwitcherOnly) {
    switcher_on_network();
    QMenu* menu = window().window_menu();
    menu->popup(QPoint(0, 0));
    EXPECT_FALSE(health().verify_action()->isEnabled()) << "nothing selected yet";
    menu->hide();
    ASSERT_NE(choose_device(), nullptr);
    // Closed and reopened around the choice, so that the item's state is read from a newly opened
    // menu both times.
    menu->popup(QPoint(0, 0));
    EXPECT_TRUE(health().verify_action()->isEnabled());
    EXPECT_FALSE(health().verify_action()->isChecked());
    menu->hide();
}

TEST(RememberedSettings, TheyLiveInTheFileAndAnEmptyPathKeepsNothing) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const std::string path = (folder.path() + "/panel.ini").toStdString();
    EXPECT_EQ(load_settings(path).options, PanelOptions{});
    EXPECT_EQ(load_settings(path).watch_interval_ms, DeviceWatch::kDefaultIntervalMs);

    RememberedSettings settings;
    settings.options.lan_multiviewers = true;
    // One network and one serial entry, with spaces and slashes in them, which have to come back
    // from the file unchanged.
    settings.options.verified_devices = {"lan 10.0.0.5 0x82 1", "serial /dev/ttyUSB0 0x82"};
    settings.watch_interval_ms = 5000;
    save_settings(path, settings);
    const RememberedSettings back = load_settings(path);
    EXPECT_EQ(back.options, settings.options);
    EXPECT_EQ(back.watch_interval_ms, 5000);

    save_settings("", settings);
    EXPECT_EQ(load_settings("").options, PanelOptions{});
}

class RememberedByTheWindow : public testing::Test, protected test::HealthFixture {};

TEST_F(RememberedByTheWindow, VerificationAndTheLanChoiceSurviveANewWindow) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // Set before the menu items are triggered, so that both choices are written to this file,
    // where the second window looks for them.
    services.settings_path = (folder.path() + "/panel.ini").toStdString();
    switcher_on_network();
    ASSERT_NE(choose_device(), nullptr);
    trigger(health().verify_action());
    trigger(health().lan_action());

    // Another run: a new record, links and sessions, and a new window over the
    // same file.
    MainState next;
    // Each object is built from the one before it, and destruction runs in reverse, so the window
    // goes before the sessions and links it was given.
    Links next_links{services};
    DeviceSessions next_sessions{next_links};
    CVENTALISDlg again(next, services, next_sessions);
    EXPECT_TRUE(next.m_extras.options.lan_multiviewers);
    EXPECT_TRUE(again.health()->lan_action()->isChecked());
    // Verification is remembered per device, under a key with its link, address, type and number,
    // not as one switch for the whole panel.
    EXPECT_EQ(next.m_extras.options.verified_devices,
              (std::set<std::string>{"lan 127.0.0.1 0x82 1"}));
    EXPECT_FALSE(again.health()->is_watching()) << "the watch starts off every run";
}

}  // namespace
}  // namespace kv::ui

/*
 * Checks that the matrix page can be worked from the keyboard: the Tab order, Space as a press,
 * and the focus ring, which is painted once the keyboard has moved the focus. The helpers send
 * keys to whichever widget holds the focus and read the ring back from a grabbed image of the
 * control. Each test starts with a page open on a simulated network switcher and the window in
 * front.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>

#include "controls/color_button.h"
#include "keys_support.h"
#include "matrix_page_support.h"

namespace kv::ui {
namespace {

const QColor kRing(60, 180, 255);

// One fixed format lets two grabs be compared with == and keeps alpha out of the comparison.
QImage grab_rgb(QWidget* w) {
    return w->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The ring runs two pixels wide along the control's edges, one pixel in.
bool shows_ring(QWidget* w) {
    // The ring covers pixels 1 and 2 counted from 0 at the edge, so 2 is its inner pixel. The
    // middle of the left side and the middle of the top must both have exactly the ring's colour.
    const QImage image = grab_rgb(w);
    return QColor(image.pixel(2, image.height() / 2)) == kRing &&
           QColor(image.pixel(image.width() / 2, 2)) == kRing;
}

QWidget* focused() {
    return QApplication::focusWidget();
}

// Some widget must hold the focus, because the key is sent to that widget and not to the window.
void tab(bool back = false) {
    QTest::keyClick(focused(), Qt::Key_Tab, back ? Qt::ShiftModifier : Qt::NoModifier);
}

class KeyboardReach : public testing::Test, protected test::MatrixPageFixture {
protected:
    void SetUp() override {
        switcher_on_network();
        ASSERT_NE(choose_device(), nullptr);
        test::bring_to_front(window());
    }

    // Tab until `name` holds the focus; false when a whole round missed it.
    bool tab_to(const QString& name) {
        // The focus is looked at before each press, so nothing is pressed when the widget already
        // has it. The limit of 80 ends the search when the name is not in the Tab chain.
        for (int i = 0; i < 80; ++i) {
            if (focused() && focused()->objectName() == name)
                return true;
            tab();
        }
        return false;
    }

    test::ConfigFolder config;
};

TEST_F(KeyboardReach, TabVisitsEveryKeyAndPanelButtonAndPassesTheStatusKeys) {
    window().scan_button()->setFocus();
    QStringList round;
    // Collects one round, from the scan button until the focus is back on it; the scan button
    // itself is not added. The limit keeps a chain that never returns there from looping for ever.
    for (int i = 0; i < 80; ++i) {
        tab();
        ASSERT_NE(focused(), nullptr);
        if (focused() == window().scan_button())
            break;
        round << focused()->objectName();
    }
    for (const char* row : {"input", "output"}) {
        for (int k = 1; k <= 8; ++k) {
            const QString name = QString("%1_key_%2").arg(row).arg(k);
            // Exactly once: 0 would mean a key that Tab cannot reach, 2 a round that came by it
            // twice.
            EXPECT_EQ(round.count(name), 1) << name.toStdString();
        }
    }
    for (const char* name : {"one_to_all_button", "one_to_one_button", "lock_button",
                             "apply_button", "set_button", "device_combo", "close_button"}) {
        EXPECT_EQ(round.count(name), 1) << name;
    }
    for (int k = 1; k <= 8; ++k) {
        EXPECT_FALSE(round.contains(QString("status_key_%1").arg(k))) << "status " << k;
    }
    // indexOf gives -1 for a missing name, which would pass as smaller, but the counts above have
    // already checked these keys.
    EXPECT_LT(round.indexOf("input_key_1"), round.indexOf("input_key_8"));
    EXPECT_LT(round.indexOf("input_key_8"), round.indexOf("output_key_1"));
}

TEST_F(KeyboardReach, SpacePressesTheKeyTabReached) {
    window().scan_button()->setFocus();
    ASSERT_TRUE(tab_to("input_key_3"));
    QTest::keyClick(focused(), Qt::Key_Space);
    EXPECT_EQ(state.matrix_page.m_matrix_input, 3);
    EXPECT_EQ(picture("input_key_3"), 218);

    ASSERT_TRUE(tab_to("output_key_5"));
    QTest::keyClick(focused(), Qt::Key_Space);
    EXPECT_EQ(row("output"), test::lit_row({5}));

    ASSERT_TRUE(tab_to("apply_button"));
    QTest::keyClick(focused(), Qt::Key_Space);
    // The read-back is entry 0, so a log of two entries means the applied route has arrived, at
    // index 1.
    ASSERT_TRUE(log_reaches(2));
    EXPECT_EQ(received(1), "3V5.");
    EXPECT_EQ(picture("apply_button"), 244);
}

TEST_F(KeyboardReach, NoFocusIsDrawnUntilTheKeyboardMovesIt) {
    BitmapButton* key3 = button("input_key_3");
    BitmapButton* key4 = button("input_key_4");
    // Grabbed before a key is given the focus, as the look that later grabs are matched against.
    const QImage page_before = grab_rgb(page());
    const QImage key3_before = grab_rgb(key3);

    // Focus that came from the mouse or the program leaves the skin as it is.
    key3->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(key3->hasFocus());
    EXPECT_EQ(grab_rgb(key3), key3_before);
    EXPECT_EQ(grab_rgb(page()), page_before);
    key4->setFocus(Qt::OtherFocusReason);
    EXPECT_FALSE(shows_ring(key4));

    // Shift+Tab moves it back to key 3: from now on the focused control shows it.
    tab(/*back=*/true);
    ASSERT_EQ(focused(), key3);
    EXPECT_TRUE(shows_ring(key3));
    EXPECT_FALSE(shows_ring(key4));
    tab();
    ASSERT_EQ(focused(), key4);
    EXPECT_TRUE(shows_ring(key4));
    EXPECT_FALSE(shows_ring(key3));
    EXPECT_EQ(grab_rgb(key3), key3_before) << "the key that lost the focus looks as before";
}

TEST_F(KeyboardReach, TheTitleBarButtonsShowTheRingOnceTabbedTo) {
    auto* close = window().findChild<CColorButton*>("close_button");
    ASSERT_NE(close, nullptr);
    // Grabbed without the focus. Once Tab has moved on, the button must look like this again,
    // pixel for pixel.
    const QImage before = grab_rgb(close);
    window().scan_button()->setFocus();
    ASSERT_TRUE(tab_to("close_button"));
    EXPECT_TRUE(shows_ring(close));
    tab();
    EXPECT_EQ(grab_rgb(close), before);
}

}  // namespace
}  // namespace kv::ui

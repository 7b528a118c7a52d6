#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include "app/about_dialog.h"
#include "app/main_window.h"
#include "config/set_configure.h"
#include "controls/bitmap_button.h"
#include "transports/qt_udp_socket.h"
#include "support/recorders.h"

// Texts and drop-down lists that fit their boxes, at 96 dpi and (the At144Dpi
// tests, in their own run) at 144.
namespace kv::ui {
namespace {

class WindowFit : public testing::Test {
protected:
    WindowFit() {
        services.sockets = &sockets;
        services.clock = &clock;
        services.messages = &messages;
    }

    QtDatagramSocketFactory sockets;
    SteadyClock clock;
    test::RecordingMessages messages;
    Services services;
    Links links{services};
    DeviceSessions sessions{links};
    MainState state;
};

void expect_about_box_shows_all_of_its_texts() {
    CAboutDlg about;
    about.show();
    auto* text = about.findChild<QLabel*>("about_text");
    auto* ok = about.findChild<QPushButton*>("about_ok");
    ASSERT_TRUE(text && ok);
    EXPECT_EQ(text->text(), QString::fromUtf8("VENTALIS，1.0 版"));
    // Every character, the last "版" too, lies inside the label, and the label
    // and OK inside the box without covering each other.
    EXPECT_GE(text->contentsRect().width(), text->fontMetrics().horizontalAdvance(text->text()));
    EXPECT_GE(text->contentsRect().height(), text->fontMetrics().height());
    EXPECT_GE(ok->width(), ok->sizeHint().width());
    EXPECT_TRUE(about.rect().contains(text->geometry()));
    EXPECT_TRUE(about.rect().contains(ok->geometry()));
    EXPECT_FALSE(text->geometry().intersects(ok->geometry()));
    // Never smaller than its 170 x 62 dialog units.
    EXPECT_GE(about.width(), 255);
    EXPECT_GE(about.height(), 101);
}

// Closed, a drop-down list is one line of its font high; open, its list is at
// least `open_height` high and shows every entry.
void expect_drop_down(QComboBox* list, int open_height) {
    ASSERT_NE(list, nullptr);
    const QString name = list->objectName();
    const int line = list->fontMetrics().height();
    EXPECT_GE(list->height(), line) << name.toStdString();
    EXPECT_LE(list->height(), line + 12) << name.toStdString();
    list->showPopup();
    QWidget* popup = list->view()->window();
    ASSERT_NE(popup, list->window()) << name.toStdString();
    EXPECT_TRUE(popup->isVisible()) << name.toStdString();
    EXPECT_GE(popup->height(), open_height) << name.toStdString();
    EXPECT_EQ(list->view()->verticalScrollBar()->maximum(), 0) << name.toStdString();
    list->hidePopup();
}

// No two controls the operator sees cover each other.
void expect_no_overlaps(QWidget* window) {
    std::vector<QWidget*> shown;
    for (QWidget* w : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (w->isVisible())
            shown.push_back(w);
    }
    for (std::size_t i = 0; i < shown.size(); ++i) {
        for (std::size_t j = i + 1; j < shown.size(); ++j) {
            EXPECT_FALSE(shown[i]->geometry().intersects(shown[j]->geometry()))
                << shown[i]->objectName().toStdString() << " and "
                << shown[j]->objectName().toStdString();
        }
    }
}

void expect_configure_lists_fit(CVENTALISDlg& w) {
    w.on_set();
    CSetConfigure* d = w.configure_dialog();
    ASSERT_NE(d, nullptr);
    // Serial mode, so the port and baud lists open.
    d->mode_combo()->setFocus();
    QTest::keyClick(d->mode_combo(), Qt::Key_Up);
    d->port_combo()->addItem("/dev/ttyS0");
    expect_drop_down(d->mode_combo(), 30);
    expect_drop_down(d->port_combo(), 30);
    expect_drop_down(d->baud_combo(), 30);
    EXPECT_LT(d->baud_combo()->geometry().bottom(), d->connect_button()->geometry().top());
    expect_no_overlaps(d);
}

TEST_F(WindowFit, TheAboutBoxShowsItsWholeText) {
    expect_about_box_shows_all_of_its_texts();
}

TEST_F(WindowFit, TheDeviceListIsOneLineHighClosedAndFortyOpen) {
    CVENTALISDlg w(state, services, sessions);
    w.show();
    w.device_combo()->addItem("No Device Found");
    expect_drop_down(w.device_combo(), 40);
    expect_no_overlaps(&w);
}

TEST_F(WindowFit, TheConfigureListsAreOneLineHighAndClearOfConnect) {
    CVENTALISDlg w(state, services, sessions);
    w.show();
    expect_configure_lists_fit(w);
}

// Run by its own registration with QT_FONT_DPI=144.
TEST_F(WindowFit, At144DpiTheAboutBoxShowsItsWholeText) {
    expect_about_box_shows_all_of_its_texts();
}

TEST_F(WindowFit, At144DpiTheListsAreOneLineHighAndClearOfTheirNeighbours) {
    CVENTALISDlg w(state, services, sessions);
    w.show();
    ASSERT_EQ(state.m_dpi_y, 144) << "run with QT_FONT_DPI=144";
    w.device_combo()->addItem("No Device Found");
    expect_drop_down(w.device_combo(), 40);
    expect_no_overlaps(&w);
    expect_configure_lists_fit(w);
}

}  // namespace
}  // namespace kv::ui

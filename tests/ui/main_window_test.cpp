/*
 * Builds the main window on a fixture of recording and fake services and checks what the operator
 * gets before any device is connected: layout, skin, keys, dragging, menu, tracing and shutdown.
 * Each test creates its own window from the fixture's state, services and sessions, acts on it
 * through child widgets found by object name or through events sent straight to it, and reads the
 * outcome from the widgets, the shared state record or the recorded messages. Anything the window
 * should meet at start-up, such as a missing socket layer or an open serial port, has to be set
 * before the window is constructed.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include "app/main_window.h"
#include "controls/bitmap_button.h"
#include "controls/color_button.h"
#include "controls/skin_catalogue.h"
#include "support/design_scale.h"
#include "support/recorders.h"
#include "transports/qt_udp_socket.h"

namespace kv::ui {
namespace {

using test::RecordingMessages;
using test::TraceCapture;

// A serial port that only remembers whether it is open.
class FakeSerialPort final : public SerialPort {
public:
    // Keeps a reference and not a copy, so a test can still read the flag when the port object
    // itself is out of its reach. The bool must outlive the port.
    explicit FakeSerialPort(bool& open) : open_(open) {}
    // Opening succeeds for every name and baud rate; the assignment sets the flag and is also the
    // result.
    bool open(const std::string&, int) override { return open_ = true; }
    void close() override { open_ = false; }
    bool is_open() const override { return open_; }
    long long write(const std::uint8_t*, std::size_t count) override {
        // Reports the whole buffer as written, so a caller sees no short write.
        return static_cast<long long>(count);
    }
    // Nothing ever arrives: 0 while open, and -1 once closed, which tells a closed port from an
    // idle one.
    long long bytes_waiting() override { return open_ ? 0 : -1; }
    long long read(std::uint8_t*, std::size_t) override { return 0; }
    void purge() override {}
    // Returns at once whatever the timeout, so code waiting for input is not held up.
    bool wait_readable(std::chrono::milliseconds) override { return false; }

private:
    bool& open_;
};

class MainWindowTest : public testing::Test {
protected:
    MainWindowTest() {
        // Members are initialised before this body runs, so links has already been built from
        // services when the three pointers are filled in.
        services.sockets = &sockets;
        services.clock = &clock;
        services.messages = &messages;
    }

    // Returns a value, and ASSERT works only in void functions, so a missing or wrongly typed
    // child is reported by EXPECT with its name and null is returned.
    template <typename T>
    T* child(CVENTALISDlg& w, const char* name) {
        T* found = w.findChild<T*>(name);
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    QtDatagramSocketFactory sockets;
    SteadyClock clock;
    RecordingMessages messages;
    // Declared after the three objects it points to; members are destroyed in reverse order, so
    // they outlive it.
    Services services;
    bool port_open = false;  // outlives the links, whose port refers to it
    Links links{services};
    DeviceSessions sessions{links};
    MainState state;
};

// Geometry is relative to the parent widget, so the places of the table are compared in the
// window's own coordinates, whatever the window's position on the screen.
void expect_place(QWidget* w, const ControlPlace& p) {
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->geometry(), QRect(p.x, p.y, p.width, p.height)) << w->objectName().toStdString();
}

TEST_F(MainWindowTest, StartsCaptionlessWithItsControlsAtTheirPlacesForTheScreensDpi) {
    CVENTALISDlg w(state, services, sessions);
    w.show();
    const int dpi_x = static_cast<int>(w.screen()->logicalDotsPerInchX());
    const int dpi_y = static_cast<int>(w.screen()->logicalDotsPerInchY());
    EXPECT_EQ(state.m_dpi_x, dpi_x);
    EXPECT_EQ(state.m_dpi_y, dpi_y);
    EXPECT_EQ(w.windowTitle(), "KORVELIN Matrix Control");
    EXPECT_TRUE(w.windowFlags() & Qt::FramelessWindowHint);

    // The expected places come from the layout function for the screen's own dpi, so the test
    // holds at every scale. It shows that the window follows the table; fixed pixel numbers are
    // checked in the 144 dpi test.
    const MainWindowLayout l = main_window_layout(dpi_x, dpi_y);
    EXPECT_EQ(w.size(), QSize(l.window.width, l.window.height));
    expect_place(child<QWidget>(w, "max_button"), l.max_button);
    expect_place(child<QWidget>(w, "min_button"), l.min_button);
    expect_place(child<QWidget>(w, "close_button"), l.close_button);
    expect_place(child<QWidget>(w, "status_text"), l.status_text);
    // The list's height in the table is its open height; closed it is one line
    // high (the drop-down tests check both).
    const QRect list = child<QWidget>(w, "device_combo")->geometry();
    EXPECT_EQ(list.topLeft(), QPoint(l.device_list.x, l.device_list.y));
    EXPECT_EQ(list.width(), l.device_list.width);
    expect_place(child<QWidget>(w, "scan_button"), l.scan_button);
    expect_place(child<QWidget>(w, "set_button"), l.set_button);
    expect_place(child<QWidget>(w, "page_area"), l.page_area);
    expect_place(child<QWidget>(w, "version_text"), l.version_text);
    EXPECT_EQ(state.m_page_rect.left, l.page_area.x);
    EXPECT_EQ(state.m_page_rect.top, l.page_area.y);
    // Right and bottom are one past the last pixel, unlike QRect::right(): for x = 10 and width =
    // 5 this form gives 15 where QRect gives 14.
    EXPECT_EQ(state.m_page_rect.right, l.page_area.x + l.page_area.width);
    EXPECT_EQ(state.m_page_rect.bottom, l.page_area.y + l.page_area.height);
}

TEST_F(MainWindowTest, ShowsItsSkinTextsAndPictures) {
    CVENTALISDlg w(state, services, sessions);
    w.show();
    // The trailing space is part of the expected text.
    EXPECT_EQ(child<QLabel>(w, "status_text")->text(), "No Device Connected ");
    EXPECT_EQ(child<QLabel>(w, "version_text")->text(), "Ver 1.0.2.0");
    EXPECT_EQ(child<BitmapButton>(w, "scan_button")->picture_id(), 196);
    EXPECT_EQ(child<BitmapButton>(w, "set_button")->picture_id(), 252);
    EXPECT_EQ(child<BitmapButton>(w, "max_button")->picture_id(), 197);
    // The window is shown by now, so false here means the button itself is hidden; it still has
    // its place and picture.
    EXPECT_FALSE(child<QWidget>(w, "max_button")->isVisible());
    EXPECT_FALSE(child<QWidget>(w, "page_area")->isVisible());
    EXPECT_EQ(child<QComboBox>(w, "device_combo")->count(), 0);
    for (const char* name : {"min_button", "close_button"}) {
        auto* b = child<CColorButton>(w, name);
        EXPECT_EQ(b->caption_color(), QColor(107, 187, 105));
        EXPECT_EQ(b->normal_color(), QColor(46, 49, 54));
    }
    EXPECT_EQ(child<QLabel>(w, "status_text")->palette().color(QPalette::Window),
              QColor(105, 195, 100));
    // A session exists even though the device list is empty. Its multiviewer texts start as one
    // space, not as empty strings.
    ASSERT_NE(w.selected_session(), nullptr);
    for (const auto& window : w.selected_session()->multiviewer.windows) {
        EXPECT_EQ(window.umd_text, u" ");
    }
}

TEST_F(MainWindowTest, PaintsTheMainSkinOverTheWholeWindow) {
    CVENTALISDlg w(state, services, sessions);
    w.show();
    // grab() renders the window together with its visible children, so only points clear of the
    // controls can be compared with the bare skin. The skin is stretched to the window size
    // without keeping its proportions, which is the default of scaled().
    const QImage shot = w.grab().toImage();
    const QImage skin = skin_pixmap(236).toImage().scaled(w.size());
    // Points on the background away from every control.
    for (QPoint p : {QPoint(w.width() / 2, w.height() / 2), QPoint(5, w.height() - 5),
                     QPoint(w.width() - 5, w.height() - 5)}) {
        const QColor got = shot.pixelColor(p);
        const QColor want = skin.pixelColor(p);
        // Each colour channel may differ by up to 8, which leaves room for differences in scaling
        // and rendering.
        EXPECT_NEAR(got.red(), want.red(), 8) << p.x() << "," << p.y();
        EXPECT_NEAR(got.green(), want.green(), 8) << p.x() << "," << p.y();
        EXPECT_NEAR(got.blue(), want.blue(), 8) << p.x() << "," << p.y();
    }
}

TEST_F(MainWindowTest, EnterAndEscapeDoNothing) {
    CVENTALISDlg w(state, services, sessions);
    w.show();
    // A plain QDialog lets Enter click an auto-default button and Escape reject the dialog. The
    // focus goes to the scan button because that is where a stray Enter would show as a click.
    QSignalSpy scans(child<BitmapButton>(w, "scan_button"), &QAbstractButton::clicked);
    child<QWidget>(w, "scan_button")->setFocus();
    for (int key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
        // The focus widget can be null when the window is not active, so the window stands in for
        // it. The same key then goes to the window directly, which covers both routes.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &w,
                        static_cast<Qt::Key>(key));
        QTest::keyClick(&w, static_cast<Qt::Key>(key));
    }
    EXPECT_TRUE(w.isVisible());
    // QDialog::Rejected is 0 as well, so this alone would not reveal an Escape that closed the
    // dialog; the visibility check above does.
    EXPECT_EQ(w.result(), 0);
    EXPECT_EQ(scans.count(), 0);
}

TEST_F(MainWindowTest, DragsFromTheBackground) {
    CVENTALISDlg w(state, services, sessions);
    w.show();
    w.move(100, 100);
    const QPoint start = w.pos();
    const QPoint grip(w.width() / 2, w.height() / 2);
    // The events are built by hand so that local and global positions are both exact and no real
    // pointer is involved.
    QMouseEvent press(QEvent::MouseButtonPress, grip, w.mapToGlobal(grip), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&w, &press);
    const QPoint to = grip + QPoint(40, 25);
    // In a move event the changed button is NoButton; the held left button appears only in the
    // buttons argument.
    QMouseEvent move(QEvent::MouseMove, to, w.mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(&w, &move);
    // The global point is mapped after the window has moved, so it lies another (40, 25) further
    // on. The release must not move the window: from (100, 100) it ends at (140, 125), not (180,
    // 150).
    QMouseEvent release(QEvent::MouseButtonRelease, to, w.mapToGlobal(to), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&w, &release);
    EXPECT_EQ(w.pos(), start + QPoint(40, 25));
}

TEST_F(MainWindowTest, MinusMinimisesAndXEndsTheRun) {
    CVENTALISDlg w(state, services, sessions);
    w.show();
    QTest::mouseClick(child<QWidget>(w, "min_button"), Qt::LeftButton);
    EXPECT_TRUE(w.windowState() & Qt::WindowMinimized);
    w.showNormal();

    // exec() blocks until the dialog ends, so the click is queued first and delivered by the event
    // loop that exec() starts.
    QTimer::singleShot(
        0, [&] { QTest::mouseClick(child<QWidget>(w, "close_button"), Qt::LeftButton); });
    EXPECT_EQ(w.exec(), QDialog::Accepted);
    EXPECT_FALSE(w.isVisible());
}

TEST_F(MainWindowTest, TheWindowMenuOpensTheAboutBox) {
    CVENTALISDlg w(state, services, sessions);
    w.show();
    QAction* about = w.window_menu()->findChild<QAction*>("about_action");
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(about->text(), QString::fromUtf8("关于 VENTALIS(&A)..."));

    QString title, text, button;
    // trigger() returns only when the modal box is closed. The queued call therefore reads the
    // texts while the box is open, and its click on OK comes last.
    QTimer::singleShot(0, [&] {
        QWidget* box = QApplication::activeModalWidget();
        ASSERT_NE(box, nullptr);
        title = box->windowTitle();
        if (auto* label = box->findChild<QLabel*>("about_text"))
            text = label->text();
        if (auto* ok = box->findChild<QPushButton*>("about_ok")) {
            button = ok->text();
            QTest::mouseClick(ok, Qt::LeftButton);
        }
    });
    about->trigger();
    EXPECT_EQ(title, QString::fromUtf8("关于 VENTALIS"));
    EXPECT_EQ(text, QString::fromUtf8("VENTALIS，1.0 版"));
    EXPECT_EQ(button, QString::fromUtf8("确定"));
}

TEST_F(MainWindowTest, RightClickOnTheTitleBarShowsTheWindowMenu) {
    CVENTALISDlg w(state, services, sessions);
    w.show();
    // The two points differ only in height: 10 lies on the title bar, 400 well below it.
    QContextMenuEvent on_title(QContextMenuEvent::Mouse, QPoint(300, 10),
                               w.mapToGlobal(QPoint(300, 10)));
    QApplication::sendEvent(&w, &on_title);
    // sendEvent() has returned while the menu is still up, so the test relies on the menu opening
    // without a blocking loop of its own.
    EXPECT_TRUE(w.window_menu()->isVisible());
    // Hidden first, so a visible menu after the second event could only come from that event.
    w.window_menu()->hide();
    QContextMenuEvent below(QContextMenuEvent::Mouse, QPoint(300, 400),
                            w.mapToGlobal(QPoint(300, 400)));
    QApplication::sendEvent(&w, &below);
    EXPECT_FALSE(w.window_menu()->isVisible());
}

TEST_F(MainWindowTest, ResizingTracesTheNewClientSize) {
    TraceCapture traces;
    CVENTALISDlg w(state, services, sessions);
    w.show();
    w.resize(640, 480);
    // Lets resize events that are still queued reach the window before the trace is looked up.
    QCoreApplication::processEvents();
    EXPECT_EQ(w.size(), QSize(640, 480));
    EXPECT_TRUE(traces.contains("cx = 640 ,cy = 480 \n"));
}

TEST_F(MainWindowTest, GlobalAccessLivesExactlyAsLongAsTheWindow) {
    // Also shows that no earlier test in this run left the pointer set.
    EXPECT_EQ(m_p_glo_main_set_or_get_dlg, nullptr);
    {
        CVENTALISDlg w(state, services, sessions);
        EXPECT_EQ(m_p_glo_main_set_or_get_dlg, &w);
        // Compares addresses: the window works on the fixture's record, not on a copy.
        EXPECT_EQ(&m_p_glo_main_set_or_get_dlg->state(), &state);
    }
    EXPECT_EQ(m_p_glo_main_set_or_get_dlg, nullptr);
}

TEST_F(MainWindowTest, ClosingTheWindowClosesTheSerialPortAndLeavesTheRecord) {
    links.serial.port().set_port(std::make_unique<FakeSerialPort>(port_open));
    ASSERT_TRUE(links.serial.port().open_port("/dev/ttyFAKE", 9600));
    {
        // The inner scope destroys the window while links is still alive, so the closed port below
        // is the window's doing and not that of the links' destruction.
        CVENTALISDlg w(state, services, sessions);
        auto* page = new QWidget(&w);
        w.set_page(page);
        w.show();
    }
    EXPECT_FALSE(port_open);
    EXPECT_EQ(state.m_device_index, -1);  // the record is still there to read
}

TEST_F(MainWindowTest, WithoutASocketLayerTheWindowStillOpensAfterSayingSo) {
    // Has to precede the constructor, since the window reports the missing layer while it starts.
    services.sockets = nullptr;
    CVENTALISDlg w(state, services, sessions);
    w.show();
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "WSAStartup failed with error\n");
    EXPECT_FALSE(messages.shown[0].is_error);
    EXPECT_TRUE(w.isVisible());
}

// Run by its own registration with QT_FONT_DPI=144.
TEST_F(MainWindowTest, At144DpiTheWindowAndButtonsScale) {
    CVENTALISDlg w(state, services, sessions);
    w.show();
    // Stops here when the run has another scale, as the fixed numbers below hold only at 144 dpi.
    ASSERT_EQ(state.m_dpi_x, 144) << "run with QT_FONT_DPI=144";
    ASSERT_EQ(state.m_dpi_y, 144);
    EXPECT_EQ(w.size(), QSize(1920, 1080));
    // The scan button ends at 615 + 135 = 750, five pixels before the set button at 755. The close
    // button ends at 1860 + 60 = 1920, flush with the window's right edge.
    EXPECT_EQ(child<QWidget>(w, "scan_button")->geometry(), QRect(615, 147, 135, 35));
    EXPECT_EQ(child<QWidget>(w, "set_button")->geometry().x(), 755);
    EXPECT_EQ(child<QWidget>(w, "close_button")->geometry(), QRect(1860, 0, 60, 52));
}

}  // namespace
}  // namespace kv::ui

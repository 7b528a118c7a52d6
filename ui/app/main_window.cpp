/*
 * Builds the panel's frameless main window and carries the operator's choices to the device code.
 * A scan runs with the window as its view; choosing a list entry records it in the shared
 * MainState, and prepare_device_page then decides which page replaces the open one. Two kinds of
 * waiting share one progress bar: a BusyScope blocks the scan, list and settings handlers while an
 * operation runs, whereas a page wait only shows progress and leaves input alive. The window also
 * lends callbacks to the shared Services, which must be withdrawn before it goes.
 */
#include "app/main_window.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QScreen>
#include <QShortcut>
#include <QTimer>
#include <QWindow>

#include "app/about_dialog.h"
#include "app/app_icon.h"
#include "app/device_reread.h"
#include "app/selected_session.h"
#include "app/take_verification.h"
#include "config/set_configure.h"
#include "controls/bitmap_button.h"
#include "controls/color_button.h"
#include "controls/control_place.h"
#include "controls/drop_down.h"
#include "controls/page_skin.h"
#include "health/health_features.h"
#include "keys/keyboard_routing.h"
#include "matrix/matrix_page.h"
#include "multiview/multiview_page.h"
#include "presets/preset_features.h"
#include "session/udp_port.h"
#include "support/design_scale.h"
#include "support/trace.h"
#include "traffic/refused_takes_log.h"
#include "traffic/traffic_window.h"
#include "verify/verified_take.h"

namespace kv::ui {

// Names the window most recently constructed. The destructor clears it only if it still names the
// window being destroyed, so an older window going away does not wipe out a newer one's entry.
CVENTALISDlg* m_p_glo_main_set_or_get_dlg = nullptr;

namespace {

constexpr int kBackgroundBitmap = 236;
constexpr int kScanPicture = 196;
constexpr int kSetPicture = 252;
constexpr int kRestorePicture = 197;
constexpr int kTitleBarHeight = 38;  // design pixels of the skin's title bar

const QColor kTitleButtonFill(46, 49, 54);
const QColor kTitleButtonCaption(107, 187, 105);

}  // namespace

// The order matters: the controls and the menu exist before anything places or colours them, and
// the dpi is stored in the state before main_window_layout and place_controls work from it.
CVENTALISDlg::CVENTALISDlg(MainState& state, Services& services, DeviceSessions& sessions,
                           QWidget* parent)
    : QDialog(parent),
      state_(state),
      services_(services),
      links_(sessions.links()),
      sessions_(sessions) {
    setObjectName("main_window");
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint);
    create_controls();
    build_window_menu();
    // The callback captures this, so the destructor has to take it out of the services again; a
    // wait after that would otherwise call into a destroyed window.
    services_.while_waiting = [this] { while_waiting(); };

    const QScreen* screen = this->screen();
    // With no screen to ask, 96 dpi is assumed, at which the scale factors in on_set are exactly
    // 1.
    state_.m_dpi_x = static_cast<std::uint16_t>(screen ? screen->logicalDotsPerInchX() : 96);
    state_.m_dpi_y = static_cast<std::uint16_t>(screen ? screen->logicalDotsPerInchY() : 96);
    m_p_glo_main_set_or_get_dlg = this;

    const MainWindowLayout layout = main_window_layout(state_.m_dpi_x, state_.m_dpi_y);
    setGeometry(layout.window.x, layout.window.y, layout.window.width, layout.window.height);
    setWindowTitle("KORVELIN Matrix Control");
    // Colours first: the device list's look decides how high its one line is.
    apply_control_colors();
    place_controls();
    start_network(services_);
    keyboard_ = new KeyboardRouting(*this);
    health_ = new HealthFeatures(*this);
    // build_window_menu has already created presets_, so that call must stay ahead of this one.
    presets_->listen_to(*health_);
    // A receiver the caller has already installed is kept. The log gets a function rather than a
    // pointer because the traffic window is made on first opening; until then traffic_window()
    // returns null.
    if (services_.take_events == nullptr) {
        refused_takes_log_ = std::make_unique<RefusedTakesLog>(state_, links_.serial.port(),
                                                               [this] { return traffic_window(); });
        services_.take_events = refused_takes_log_.get();
    }
}

// The page, the settings dialog and the traffic window are deleted by hand while this object's
// members still exist. Left to Qt's parent-child clean-up, they would be destroyed in the base
// class destructor, after members such as refused_takes_log_ had gone.
CVENTALISDlg::~CVENTALISDlg() {
    if (m_p_glo_main_set_or_get_dlg == this) {
        m_p_glo_main_set_or_get_dlg = nullptr;
    }
    services_.while_waiting = nullptr;
    delete m_page.data();
    delete m_pSetConfigure.data();
    delete traffic_window_.data();
    // If the caller supplied its own receiver, refused_takes_log_ is null and the comparison
    // fails, so that receiver stays installed.
    if (services_.take_events == refused_takes_log_.get()) {
        services_.take_events = nullptr;
    }
    links_.serial.port().close_port(500);
}

void CVENTALISDlg::create_controls() {
    m_min_btn = new CColorButton(this);
    m_min_btn->setObjectName("min_button");
    m_min_btn->setText("-");
    m_max_btn = attach_bitmap_button(this, "max_button", "max");
    m_max_btn->hide();
    m_close_btn = new CColorButton(this);
    m_close_btn->setObjectName("close_button");
    m_close_btn->setText("x");
    for (CColorButton* b : {m_min_btn, m_close_btn}) {
        b->set_normal_color(kTitleButtonFill);
        b->set_pointed_color(kTitleButtonFill);
        b->set_pressed_color(kTitleButtonFill);
        b->set_disabled_color(kTitleButtonFill);
        // Push buttons in a QDialog are auto-default unless told otherwise, and Enter would then
        // click the one with the focus, closing or minimizing the window.
        b->setAutoDefault(false);
    }

    m_page_area = new QFrame(this);
    m_page_area->setObjectName("page_area");
    m_page_area->hide();
    m_scan_btn = attach_bitmap_button(this, "scan_button", "scan");
    m_set_btn = attach_bitmap_button(this, "set_button", "set");
    m_device_combo = new QComboBox(this);
    m_device_combo->setObjectName("device_combo");
    m_version_text = new QLabel("Ver 1.0.2.0", this);
    m_version_text->setObjectName("version_text");
    m_status_text = new QLabel("No Device Connected ", this);
    m_status_text->setObjectName("status_text");
    for (QLabel* label : {m_version_text, m_status_text}) {
        label->setTextFormat(Qt::PlainText);
    }
    for (BitmapButton* b : {m_max_btn, m_scan_btn, m_set_btn}) {
        b->setAutoDefault(false);
    }

    busy_bar_ = new QProgressBar(this);
    busy_bar_->setObjectName("busy_bar");
    busy_bar_->setTextVisible(false);
    busy_bar_->hide();

    connect(m_scan_btn, &QAbstractButton::clicked, this, &CVENTALISDlg::on_scan);
    connect(m_set_btn, &QAbstractButton::clicked, this, &CVENTALISDlg::on_set);
    // Only the operator's choice opens a page; filling or selecting in code does not.
    connect(m_device_combo, &QComboBox::activated, this, &CVENTALISDlg::on_device_selected);
    connect(m_min_btn, &QPushButton::clicked, this, &QWidget::showMinimized);
    // accept ends the exec() that main runs the window in; main destroys the window afterwards.
    connect(m_close_btn, &QPushButton::clicked, this, &QDialog::accept);
}

void CVENTALISDlg::build_window_menu() {
    window_menu_ = new QMenu(this);
    window_menu_->setObjectName("window_menu");
    QAction* minimise = window_menu_->addAction("Minimize");
    connect(minimise, &QAction::triggered, this, &QWidget::showMinimized);
    QAction* close = window_menu_->addAction("Close");
    connect(close, &QAction::triggered, this, &QDialog::accept);
    window_menu_->addSeparator();
    QAction* about = window_menu_->addAction(QString::fromUtf8("关于 VENTALIS(&A)..."));
    about->setObjectName("about_action");
    connect(about, &QAction::triggered, this, &CVENTALISDlg::show_about);
    window_menu_->addSeparator();
    QAction* traffic = window_menu_->addAction("Traffic log");
    traffic->setObjectName("traffic_log_action");
    traffic->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_T));
    // The menu entry carries the key only so that it is displayed. If both it and the QShortcut
    // were active for the whole window, Qt would treat the key as ambiguous and trigger neither
    // action.
    traffic->setShortcutContext(Qt::WidgetShortcut);  // the window's own shortcut below acts
    traffic->setEnabled(services_.traffic != nullptr);
    connect(traffic, &QAction::triggered, this, &CVENTALISDlg::show_traffic_log);
    auto* traffic_shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_T), this);
    traffic_shortcut->setObjectName("traffic_log_shortcut");
    connect(traffic_shortcut, &QShortcut::activated, this, &CVENTALISDlg::show_traffic_log);
    // Alt+Space opens the window menu, as on a window with a caption.
    auto* shortcut = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_Space), this);
    connect(shortcut, &QShortcut::activated, this,
            [this] { show_window_menu(mapToGlobal(QPoint(0, 0))); });
    presets_ = new PresetFeatures(*this);
}

DeviceSession* CVENTALISDlg::selected_session() {
    return kv::selected_session(state_, sessions_);
}

// Gathers what the preset functions work on at this moment, including the selected session, which
// may be null. Ask for a new desk after the selection or the page changes rather than keeping an
// old one.
presets::PresetDesk CVENTALISDlg::preset_desk() {
    DeviceSession* selected = selected_session();
    presets::PresetDesk desk{sessions_,
                             selected,
                             selected_device_kind(state_) == DeviceKind::Matrix,
                             state_.m_input_names,
                             state_.matrix_page,
                             state_.multiview_page,
                             {}};
    // The cast gives null when no page is open or the open page is a multiviewer's, and the desk
    // then gets no after_take.
    auto* matrix = qobject_cast<CClass_matrix_control*>(m_page.data());
    if (selected != nullptr && matrix != nullptr && takes_verified(state_, links_.serial.port())) {
        // The callback keeps bare pointers to the session and the page. close_page deletes the
        // page, so the callback must not be run after that.
        desk.after_take = [this, selected, matrix](const RouteExpectation& routes) {
            verify_take(state_.m_extras.take, *selected, matrix->keys(), routes);
        };
    }
    return desk;
}

QDialog* CVENTALISDlg::open_presets() {
    return presets_->open_presets();
}

QDialog* CVENTALISDlg::open_label_ties() {
    return presets_->open_label_ties();
}

// Goes by the index in the state, not by the combo's current row, since the two are set
// separately. The range check covers both no selection (-1) and an index that a refilled, shorter
// list no longer has.
QString CVENTALISDlg::selected_entry_text() const {
    if (state_.m_device_index < 0 || state_.m_device_index >= m_device_combo->count()) {
        return {};
    }
    return m_device_combo->itemText(state_.m_device_index);
}

void CVENTALISDlg::place_controls() {
    const MainWindowLayout l = main_window_layout(state_.m_dpi_x, state_.m_dpi_y);
    set_geometry(m_max_btn, l.max_button);
    set_up_picture_button(m_max_btn, kRestorePicture);
    set_geometry(m_min_btn, l.min_button);
    set_geometry(m_close_btn, l.close_button);
    for (CColorButton* b : {m_min_btn, m_close_btn}) {
        b->set_caption_color(kTitleButtonCaption);
    }
    set_geometry(m_status_text, l.status_text);
    // 40 is the open list's height; closed, the list is one line high.
    place_drop_down(m_device_combo, QRect(l.device_list.x, l.device_list.y, l.device_list.width,
                                          l.device_list.height));
    set_geometry(m_scan_btn, l.scan_button);
    set_up_picture_button(m_scan_btn, kScanPicture);
    set_geometry(m_set_btn, l.set_button);
    set_up_picture_button(m_set_btn, kSetPicture);
    set_geometry(m_page_area, l.page_area);
    const QRect area = m_page_area->geometry();
    // Right and bottom are stored one past the last pixel, which open_device_page relies on when
    // it subtracts. With left 10 and width 100 this stores 110, giving 100 back; QRect::right()
    // would be 109 and make the page a pixel too narrow.
    state_.m_page_rect = {area.left(), area.top(), area.left() + area.width(),
                          area.top() + area.height()};
    set_geometry(m_version_text, l.version_text);
    // The busy bar runs under the buttons, right of the device list.
    busy_bar_->setGeometry(l.scan_button.x, l.scan_button.y + l.scan_button.height + 4,
                           l.set_button.x + l.set_button.width - l.scan_button.x, 8);
}

void CVENTALISDlg::apply_control_colors() {
    // Lists: light-blue text on dark grey; static texts: black on the skin's green band.
    m_device_combo->setStyleSheet(
        "QComboBox { color: rgb(60,180,255); background-color: rgb(58,58,58); }"
        "QComboBox QAbstractItemView { color: rgb(60,180,255); background-color: rgb(58,58,58);"
        " selection-background-color: rgb(60,180,255); selection-color: rgb(58,58,58); }");
    for (QLabel* label : {m_status_text, m_version_text}) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, Qt::black);
        palette.setColor(QPalette::Window, QColor(105, 195, 100));
        label->setPalette(palette);
        // A label does not paint its Window colour by itself; without this the green set above
        // would not show.
        label->setAutoFillBackground(true);
    }
}

void CVENTALISDlg::on_scan() {
    // Input is held while an operation waits; anything delivered all the same
    // must not start a second operation inside the first.
    if (busy_) {
        return;
    }
    // The scope lasts until the method returns, so the bar and the busy flag are put back on every
    // way out.
    BusyScope busy(*this, kSearchWindowMs);
    // The qualification is needed: inside the class a bare on_scan would find this method, which
    // takes no arguments.
    kv::on_scan(state_, links_, *this);
}

void CVENTALISDlg::on_device_selected(int position) {
    if (busy_) {
        return;
    }
    // The page of the device chosen again is still reading it back: a second
    // choice of it starts no second read-back.
    if (page_waits() && m_page && position >= 0 && position == state_.m_device_index) {
        return;
    }
    select_list_entry(state_, position);
    open_device_page();
}

void CVENTALISDlg::on_set() {
    if (busy_) {
        return;
    }
    // The dialog is made once and then reused, so it is positioned relative to this window only
    // the first time; later openings leave its geometry alone.
    if (!m_pSetConfigure) {
        m_pSetConfigure = new CSetConfigure(state_, services_, links_, this);
        const QRect r = frameGeometry();
        // Offsets and sizes are given for 96 dpi and scaled. At 120 dpi with the frame at x 0,
        // left is 340 * 120 / 96 = 425 and right is 425 + 600 = 1025, a width of 600.
        const int left = static_cast<int>(r.left() + 340.0 * state_.m_dpi_x / 96.0);
        const int top = static_cast<int>(r.top() + 100.0 * state_.m_dpi_y / 96.0);
        const int right = static_cast<int>(left + 480.0 * state_.m_dpi_x / 96.0);
        const int bottom = static_cast<int>(top + 400.0 * state_.m_dpi_y / 96.0);
        m_pSetConfigure->setGeometry(left, top, right - left, bottom - top);
    }
    // Runs on every opening, so the dialog follows the current selection. With no device selected,
    // or one without an address, nothing is written to the field.
    if (const DeviceRecord* device = selected_device(state_)) {
        if (!device->address_text().empty()) {
            m_pSetConfigure->set_device_ip_text(
                QString::fromLatin1(device->address_text().data(),
                                    static_cast<qsizetype>(device->address_text().size())));
        }
    }
    presets_->listen_to(*m_pSetConfigure);
    m_pSetConfigure->show();
    m_pSetConfigure->raise();
}

// prepare_device_page looks at the selection and returns the kind of page to show. Unchanged
// leaves the present page untouched; any other answer closes it first, and a choice that is
// neither Matrix nor Multiviewer leaves the area empty.
void CVENTALISDlg::open_device_page() {
    const PageChoice choice =
        prepare_device_page(state_, list_has_entries(), links_, selected_session());
    if (choice == PageChoice::Unchanged) {
        return;
    }
    close_page();
    // Emitted even when no page follows, so a listener must not count on a matching page_opened.
    emit page_about_to_open();
    QWidget* page = nullptr;
    if (choice == PageChoice::Matrix) {
        page = new CClass_matrix_control(state_, sessions_, this);
    } else if (choice == PageChoice::Multiviewer) {
        page = new CClass_16view_dlg(state_, sessions_, this);
    }
    if (page == nullptr) {
        return;
    }
    // Stored before show() and page_opened, so that code run by either already finds the new page
    // in m_page.
    m_page = page;
    const PageRect& r = state_.m_page_rect;
    page->setGeometry(r.left, r.top, r.right - r.left, r.bottom - r.top);
    page->show();
    emit page_opened(page);
}

void CVENTALISDlg::close_page() {
    if (m_page) {
        m_page->hide();
        // The page is destroyed at once, not through deleteLater, so close_page must not be
        // reached from one of the page's own handlers.
        delete m_page.data();
    }
    m_page = nullptr;
}

bool CVENTALISDlg::list_has_entries() {
    return m_device_combo->count() > 0;
}

void CVENTALISDlg::clear_list() {
    m_device_combo->clear();
}

void CVENTALISDlg::insert_entry(int position, const std::string& text) {
    // Names are bytes, one character each, shown as plain text.
    m_device_combo->insertItem(
        position, QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())));
}

void CVENTALISDlg::show_status(const std::string& text) {
    m_status_text->setText(QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())));
}

// Moves the combo only: an empty list gets -1, and m_device_index in the state is left as it is.
void CVENTALISDlg::select_first_entry() {
    m_device_combo->setCurrentIndex(m_device_combo->count() > 0 ? 0 : -1);
}

// Scopes are counted in busy_depth_. A search raises it to 1 and sets busy_; a wait inside raises
// it to 2 and changes nothing else, its own bound_ms included. With shown false the outermost
// scope still blocks the handlers that test busy_, but leaves the bar and the cursor alone.
CVENTALISDlg::BusyScope::BusyScope(CVENTALISDlg& window, int bound_ms, bool shown)
    : window_(window), shown_(shown) {
    // Waits can nest (a search opens a page that reads its device back); the
    // outermost one owns the bar.
    if (window_.busy_depth_++ > 0) {
        shown_ = false;
        return;
    }
    window_.busy_ = true;
    if (!shown_) {
        return;
    }
    // Without a clock the start is 0 and harmless, because while_waiting moves the bar only when
    // there is a clock.
    window_.busy_since_ms_ = window_.services_.clock ? window_.services_.clock->now_ms() : 0;
    window_.busy_bar_->setRange(0, bound_ms);
    window_.busy_bar_->setValue(0);
    window_.busy_bar_->show();
    window_.setCursor(Qt::WaitCursor);
}

CVENTALISDlg::BusyScope::~BusyScope() {
    // Only the outermost scope gets past this point; an inner one ending at depth 1 leaves the bar
    // to its owner.
    if (--window_.busy_depth_ > 0) {
        return;
    }
    window_.busy_ = false;
    if (window_.page_waits_ > 0) {
        // A page the wait opened reads its device back now: the bar is its.
        window_.show_page_wait();
    } else if (shown_) {
        window_.busy_bar_->hide();
        window_.unsetCursor();
    }
}

// Unlike a BusyScope this does not set busy_, so the operator can go on working. The first wait
// fixes the start time and the bound, and further ones are only counted. During a busy operation
// the bar is left alone; the outermost BusyScope shows it for the page when it ends.
void CVENTALISDlg::page_wait_begins(int bound_ms) {
    if (page_waits_++ > 0) {
        return;
    }
    page_wait_since_ms_ = services_.clock ? services_.clock->now_ms() : 0;
    page_wait_bound_ms_ = bound_ms;
    if (!busy_) {
        show_page_wait();
    }
}

void CVENTALISDlg::show_page_wait() {
    busy_bar_->setRange(0, page_wait_bound_ms_);
    // The bar restarts at zero even if the wait began earlier, under a BusyScope. The next
    // page_wait_steps measures from page_wait_since_ms_ and so moves it to the true elapsed time.
    busy_bar_->setValue(0);
    busy_bar_->show();
    setCursor(Qt::WaitCursor);
}

void CVENTALISDlg::page_wait_steps() {
    if (page_waits_ > 0 && !busy_ && services_.clock) {
        const auto elapsed = services_.clock->now_ms() - page_wait_since_ms_;
        // The cap keeps a late answer's bar full: with a bound of 500, an elapsed 620 is shown as
        // 500. QProgressBar ignores a value beyond its range, so without the cap the bar would
        // stop at its last position.
        busy_bar_->setValue(
            static_cast<int>(std::min<std::int64_t>(elapsed, busy_bar_->maximum())));
    }
}

void CVENTALISDlg::page_wait_ends() {
    // The order of the tests counts. An end without a beginning must not take the count below
    // zero, and the decrement comes before the busy_ test so that a page wait finishing during an
    // operation is still counted off; otherwise ~BusyScope would bring up the bar for a wait
    // already over.
    if (page_waits_ == 0 || --page_waits_ > 0 || busy_) {
        return;
    }
    busy_bar_->hide();
    unsetCursor();
}

// Reached through services_.while_waiting, which the constructor installs, so that a blocking wait
// can keep the window painted and its bar moving.
void CVENTALISDlg::while_waiting() {
    if (busy_ && services_.clock) {
        const auto elapsed = services_.clock->now_ms() - busy_since_ms_;
        busy_bar_->setValue(
            static_cast<int>(std::min<std::int64_t>(elapsed, busy_bar_->maximum())));
    }
    // Paint, but hold the operator's input until the wait is over: no handler
    // may run in the middle of another.
    ++waiting_depth_;
    // Qt keeps the excluded input and delivers it later. Timers and other events do run here, so
    // their handlers can find an operation half done, and one that waits itself comes back into
    // this method; hence a depth rather than a flag.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    --waiting_depth_;
}

void CVENTALISDlg::show_window_menu(const QPoint& global_position) {
    window_menu_->popup(global_position);
}

void CVENTALISDlg::show_about() {
    CAboutDlg about(this);
    about.exec();
}

TrafficWindow* CVENTALISDlg::traffic_window() const {
    // The static cast holds because show_traffic_log stores nothing but a TrafficWindow here. The
    // result is null until the log has first been opened.
    return static_cast<TrafficWindow*>(traffic_window_.data());
}

void CVENTALISDlg::show_traffic_log() {
    // The menu entry is disabled without a tap, but the window's shortcut is not, so the check is
    // needed here as well.
    if (services_.traffic == nullptr) {
        return;
    }
    if (!traffic_window_) {
        traffic_window_ = new TrafficWindow(*services_.traffic, this);
    }
    traffic_window_->show();
    traffic_window_->raise();
    traffic_window_->activateWindow();
}

void CVENTALISDlg::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paint_skin_background(painter, rect(), kBackgroundBitmap);
    // The icon is rendered at six sizes: it comes once the window is on the
    // screen rather than holding back its first picture.
    if (!icon_set_) {
        // Set before the timer is started, so repaints that come before it fires do not queue the
        // work again. The zero delay puts the drawing off until control is back in the event loop,
        // after this paint.
        icon_set_ = true;
        QTimer::singleShot(0, this, [this] { setWindowIcon(app_icon()); });
    }
}

void CVENTALISDlg::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    trace("cx = %d ,cy = %d \n", width(), height());
}

void CVENTALISDlg::keyPressEvent(QKeyEvent* event) {
    // Enter and Esc must never close the window.
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Escape:
            event->accept();
            return;
        default:
            QDialog::keyPressEvent(event);
    }
}

void CVENTALISDlg::mousePressEvent(QMouseEvent* event) {
    QDialog::mousePressEvent(event);
    if (event->button() != Qt::LeftButton) {
        return;
    }
    // Drag the window from anywhere on its background; the window manager does
    // it where it can, otherwise we follow the pointer ourselves.
    if (windowHandle() && windowHandle()->startSystemMove()) {
        return;
    }
    // Reached only when the system did not take the move over; otherwise dragging_ stays false and
    // mouseMoveEvent does not move the window a second time.
    dragging_ = true;
    // Keeps the pointer on the same spot of the window. Pressed at (500, 300) with the window at
    // (420, 280), the offset is (80, 20); a pointer at (510, 300) then puts the window at (430,
    // 280).
    drag_offset_ = event->globalPosition().toPoint() - pos();
}

void CVENTALISDlg::mouseMoveEvent(QMouseEvent* event) {
    // The button is tested as well as the flag, so if a release never arrived here the window does
    // not stick to the pointer.
    if (dragging_ && (event->buttons() & Qt::LeftButton)) {
        move(event->globalPosition().toPoint() - drag_offset_);
        return;
    }
    QDialog::mouseMoveEvent(event);
}

void CVENTALISDlg::mouseReleaseEvent(QMouseEvent* event) {
    dragging_ = false;
    QDialog::mouseReleaseEvent(event);
}

void CVENTALISDlg::contextMenuEvent(QContextMenuEvent* event) {
    // Event positions are in physical pixels, so the design height has to be scaled by the
    // vertical dpi before the two are compared.
    const int title_bar = scale_design(kTitleBarHeight, state_.m_dpi_y);
    if (event->pos().y() <= title_bar) {
        show_window_menu(event->globalPos());
        return;
    }
    QDialog::contextMenuEvent(event);
}

}  // namespace kv::ui

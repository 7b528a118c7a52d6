/*
 * Adds verified takes, LAN multiviewers, the Devices window and the device watch to the main
 * window, through menu entries, a coloured mark and a timer. The setters change the shared state
 * in state_.m_extras, bring the menu in line and emit health_changed(). While the watch is on, the
 * timer drives tick(), which passes this object to watch_tick() as the probe whose look() and
 * read_page_back() ask the device. Signal blockers keep check marks set by code from calling the
 * setters again, and in_look_ keeps one look from starting inside another.
 */
#include "health/health_features.h"

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QLabel>
#include <QMenu>

#include "app/device_key.h"
#include "app/device_reread.h"
#include "app/main_state.h"
#include "app/main_window.h"
#include "app/page_read_back.h"
#include "app/take_verification.h"
#include "health/devices_window.h"
#include "health/panel_settings.h"
#include "matrix/function_panel.h"
#include "matrix/matrix_page.h"
#include "multiview/layout_page.h"
#include "multiview/multiview_page.h"
#include "presets/preset_session.h"
#include "support/design_scale.h"
#include "verify/verified_take.h"

namespace kv::ui {
namespace {

// Where the watch's mark sits: right of the status line, on the same band.
constexpr int kMarkX = 180;
constexpr int kMarkY = 40;
constexpr int kMarkWidth = 360;
constexpr int kMarkHeight = 20;

const QColor kMarkText(0, 0, 0);
const QColor kAnswering(105, 195, 100);
const QColor kSilent(230, 60, 50);
// Serves both for no selected device and for a device that has given no answer yet.
const QColor kUnknown(200, 200, 200);

// Keys and buttons to draw on when no matrix page is open.
class NoMatrixView final : public MatrixView {
public:
    // Lets set_verified() and look() pass a view in every case; the drawing is dropped while the
    // state behind it still changes.
    void show_input_key(int, bool) override {}
    void show_output_key(int, bool) override {}
    void show_status_key(int, int) override {}
    void show_function_button(int, bool) override {}
    void show_lock(bool) override {}
};

QAction* checkable(QMenu* menu, const char* name, const QString& text) {
    QAction* action = menu->addAction(text);
    action->setObjectName(name);
    action->setCheckable(true);
    return action;
}

}  // namespace

HealthFeatures::HealthFeatures(CVENTALISDlg& window)
    : QObject(&window), window_(window), state_(window.state()), services_(window.services()) {
    setObjectName("health_features");
    // Loaded before the menu is built, because the LAN entry takes its check mark from these
    // options.
    const RememberedSettings remembered = load_settings(services_.settings_path);
    state_.m_extras.options = remembered.options;
    state_.m_extras.watch.set_interval_ms(remembered.watch_interval_ms);

    QMenu* menu = window_.window_menu();
    menu->addSeparator();
    verify_action_ = checkable(menu, "verify_takes_action", "Verify takes on this switcher");
    lan_action_ = checkable(menu, "lan_multiviewers_action", "List multiviewers in the LAN search");
    // Set before toggled is connected, so restoring the remembered choice does not run
    // set_lan_multiviewers() and save the settings again.
    lan_action_->setChecked(state_.m_extras.options.lan_multiviewers);
    devices_action_ = menu->addAction("Devices...");
    devices_action_->setObjectName("devices_action");
    watch_action_ = checkable(menu, "watch_action", "Watch the selected device");
    connect(verify_action_, &QAction::toggled, this, &HealthFeatures::set_verified);
    connect(lan_action_, &QAction::toggled, this, &HealthFeatures::set_lan_multiviewers);
    connect(devices_action_, &QAction::triggered, this, &HealthFeatures::show_devices);
    connect(watch_action_, &QAction::toggled, this, &HealthFeatures::set_watching);
    // The verify entry depends on the selected device, which may change between two openings, so
    // it is worked out anew each time.
    connect(menu, &QMenu::aboutToShow, this, &HealthFeatures::update_menu);
    update_menu();

    watch_mark_ = new QLabel(&window_);
    watch_mark_->setObjectName("watch_mark");
    watch_mark_->setTextFormat(Qt::PlainText);
    // A label does not paint its background by itself; without this the colours chosen in
    // update_mark() would not show.
    watch_mark_->setAutoFillBackground(true);
    watch_mark_->setGeometry(
        scale_design(kMarkX, state_.m_dpi_x), scale_design(kMarkY, state_.m_dpi_y),
        scale_design(kMarkWidth, state_.m_dpi_x), scale_design(kMarkHeight, state_.m_dpi_y));
    watch_mark_->hide();

    // Only prepared here; set_watching() starts and stops the timer.
    timer_.setInterval(kTickMs);
    connect(&timer_, &QTimer::timeout, this, &HealthFeatures::tick);
}

HealthFeatures::~HealthFeatures() {
    timer_.stop();
}

CDevicesDlg* HealthFeatures::devices_window() const {
    // The QPointer turns null when the dialog is destroyed, and show_devices() then makes a new
    // one.
    return devices_window_.data();
}

void HealthFeatures::update_menu() {
    const bool switcher = selected_device_kind(state_) == DeviceKind::Matrix &&
                          selected_device_key(state_, port()).has_value();
    // setChecked() would otherwise emit toggled and run set_verified(), so merely opening the menu
    // could change and save the setting.
    const QSignalBlocker quiet(verify_action_);
    verify_action_->setEnabled(switcher);
    verify_action_->setChecked(switcher && takes_verified(state_, port()));
}

const SerialLink& HealthFeatures::port() const {
    return window_.links().serial.port();
}

MatrixView* HealthFeatures::open_matrix_view() {
    // Null while another page is shown. The view belongs to the page, so fetch it for each use and
    // do not store it.
    auto* page = qobject_cast<CClass_matrix_control*>(window_.page());
    return page ? &page->keys() : nullptr;
}

void HealthFeatures::set_verified(bool on) {
    NoMatrixView none;
    MatrixView* view = open_matrix_view();
    set_takes_verified(state_, port(), view ? *view : none, on);
    // Takes the check mark from the state again instead of trusting `on`, so the menu shows what
    // was really set.
    update_menu();
    remember();
    emit health_changed();
}

void HealthFeatures::set_lan_multiviewers(bool on) {
    state_.m_extras.options.lan_multiviewers = on;
    // They differ when the call did not come from the menu entry; the blocker then prevents a
    // second save and a second signal.
    if (lan_action_->isChecked() != on) {
        const QSignalBlocker quiet(lan_action_);
        lan_action_->setChecked(on);
    }
    remember();
    emit health_changed();
}

void HealthFeatures::set_watching(bool on) {
    DeviceWatch& watch = state_.m_extras.watch;
    // Asking for the present state ends here, without a restart or a signal. Unlike the other
    // setters, this one does not call remember().
    if (on == watch.is_on()) {
        return;
    }
    if (on) {
        watch.turn_on(services_.clock->now_ms());
        timer_.start();
    } else {
        watch.turn_off();
        timer_.stop();
    }
    if (watch_action_->isChecked() != on) {
        const QSignalBlocker quiet(watch_action_);
        watch_action_->setChecked(on);
    }
    update_mark();
    emit health_changed();
}

bool HealthFeatures::is_watching() const {
    return state_.m_extras.watch.is_on();
}

void HealthFeatures::set_watch_interval_ms(int ms) {
    state_.m_extras.watch.set_interval_ms(ms);
    remember();
    emit health_changed();
}

int HealthFeatures::watch_interval_ms() const {
    return state_.m_extras.watch.interval_ms();
}

void HealthFeatures::remember() {
    // The interval is read back from the watch, so the file gets the value the watch holds, not
    // the one a caller asked for.
    save_settings(services_.settings_path,
                  {state_.m_extras.options, state_.m_extras.watch.interval_ms()});
}

void HealthFeatures::show_devices() {
    if (!devices_window_) {
        devices_window_ = new CDevicesDlg(state_, *this, &window_);
    }
    // Refreshed before it is shown, as the roster may have changed while the window was hidden.
    // The calls after it bring forward a window that is already open behind others.
    devices_window_->refresh();
    devices_window_->show();
    devices_window_->raise();
    devices_window_->activateWindow();
}

void HealthFeatures::tick() {
    // If events are handled while a look waits, the timer can fire again; in_look_ turns that
    // nested tick away.
    if (!state_.m_extras.watch.is_on() || in_look_) {
        return;
    }
    // Never inside another exchange, nor under a message box or dialog the
    // operator has to answer first.
    const QWidget* modal = QApplication::activeModalWidget();
    // A tick skipped here is simply made up for: the timer asks again 100 ms later.
    if (window_.is_busy() || window_.is_waiting() || (modal != nullptr && modal != &window_)) {
        return;
    }
    in_look_ = true;
    const WatchTick looked = watch_tick(state_, window_.links(), *this);
    in_look_ = false;
    // Runs even when no look was due, so the mark soon follows a newly selected device.
    update_mark();
    if (looked.reopened) {
        emit serial_port_back();
    }
    if (looked.change == WatchChange::Back) {
        emit device_answers_again();
    }
    if (looked.looked) {
        emit health_changed();
    }
}

bool HealthFeatures::look() {
    // Input is held while the look waits, without the busy bar flashing every
    // few seconds.
    CVENTALISDlg::BusyScope busy(window_, 0, /*shown=*/false);
    NoMatrixView none;
    MatrixView* view = open_matrix_view();
    // With no matrix page open the read still takes place and only its drawing goes nowhere.
    const bool answered = reread_selected_device(state_, window_.sessions(), view ? *view : none);
    if (answered && selected_device_kind(state_) == DeviceKind::Matrix) {
        // What the switcher reports, the labels that follow its routes show.
        auto desk = window_.preset_desk();
        presets::follow_routes(window_.preset_session(), desk);
    }
    DeviceSession* unit = window_.selected_session();
    if (answered && unit != nullptr && selected_device_kind(state_) == DeviceKind::Multiviewer) {
        // Noted whichever page is open; only the preview refresh below needs the multiviewer page
        // in view.
        note_multiview_read_back(state_, *unit, AskOutcome::Taken, /*by_the_page=*/false);
        if (auto* frame = qobject_cast<CClass_16view_dlg*>(window_.page())) {
            refresh_preview_after_read_back(unit->multiviewer, state_.multiview_page, *frame);
        }
    }
    return answered;
}

bool HealthFeatures::read_page_back() {
    if (CSetConfigure* configure = window_.configure_dialog()) {
        configure->show_port_open();
    }
    if (auto* page = qobject_cast<CClass_matrix_control*>(window_.page())) {
        // The read is tried only when the panel exists, and a missing panel counts as a failed
        // read.
        if (page->panel() == nullptr || !page->panel()->read_routes()) {
            return false;
        }
        if (DeviceSession* switcher = window_.selected_session()) {
            // Has to come after read_routes(), and is reached only when that read succeeded.
            recheck_take(state_.m_extras.take, switcher->switcher.routes, page->keys());
        }
        return true;
    }
    if (auto* frame = qobject_cast<CClass_16view_dlg*>(window_.page())) {
        return frame->reload();
    }
    // Other pages have no reload of their own here, so an ordinary look does the asking.
    return look();
}

QString HealthFeatures::time_of_day(std::int64_t clock_ms) const {
    // The services' clock need not count from midnight or any calendar date, so only the age is
    // used: with the clock at 65000, a value of 5000 is 60 s old, and at 14:30:00 that gives
    // 14:29:00.
    const std::int64_t ago = services_.clock->now_ms() - clock_ms;
    return QDateTime::currentDateTime().addMSecs(-ago).toString("HH:mm:ss");
}

QString HealthFeatures::watch_text() const {
    const DeviceWatch& watch = state_.m_extras.watch;
    if (!watch.is_on()) {
        return {};
    }
    if (!selected_device_key(state_, port())) {
        return "Watch: no device selected";
    }
    switch (watch.answering()) {
        case Answering::Yes:
            // Relies on the watch holding a last answer whenever it reports Yes.
            return QString("Watch: answering (last %1)").arg(time_of_day(*watch.last_answer_ms()));
        case Answering::No:
            return QString("Watch: NOT ANSWERING since %1")
                .arg(time_of_day(watch.silent_since_ms().value_or(0)));
        case Answering::Unknown:
            break;
    }
    return "Watch: waiting for the first answer";
}

void HealthFeatures::update_mark() {
    const DeviceWatch& watch = state_.m_extras.watch;
    if (!watch.is_on()) {
        watch_mark_->hide();
        return;
    }
    const QString text = watch_text();
    if (watch_mark_->text() != text) {
        watch_mark_->setText(text);
    }
    QPalette palette = watch_mark_->palette();
    palette.setColor(QPalette::WindowText, kMarkText);
    // Tested ahead of the watch's answer, as in watch_text(), so text and colour agree: with no
    // device selected the mark is grey whatever the watch last saw.
    const bool known = selected_device_key(state_, port()).has_value();
    palette.setColor(QPalette::Window, !known                                ? kUnknown
                                       : watch.answering() == Answering::No  ? kSilent
                                       : watch.answering() == Answering::Yes ? kAnswering
                                                                             : kUnknown);
    watch_mark_->setPalette(palette);
    watch_mark_->show();
    // Widgets created later in the same window stack above the mark, so it is lifted at every
    // update.
    watch_mark_->raise();
}

}  // namespace kv::ui

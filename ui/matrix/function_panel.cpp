/*
 * Gives the operator the buttons that change or lock the switcher's routes, and keeps the status
 * row and preset labels in step with what the switcher reports. The constructor puts its buttons
 * into the MatrixKeys shared with the page, then sets up a read-back whose result ends in
 * show_routes(); read_routes() does the same work while the caller waits. The route buttons hand a
 * click function to take(), which adds the snapshot, verification and preset steps around it,
 * while LOCK only touches the page state and the keys. The selected session is looked up anew for
 * each operation, and having none ends it early.
 */
#include "matrix/function_panel.h"

#include <QPainter>
#include <optional>

#include "app/main_state.h"
#include "app/main_window.h"
#include "app/page_wait.h"
#include "app/selected_session.h"
#include "app/take_verification.h"
#include "backup/snapshot.h"
#include "controls/bitmap_button.h"
#include "controls/control_place.h"
#include "controls/key_filter.h"
#include "controls/page_skin.h"
#include "matrix/matrix_commands.h"
#include "matrix/matrix_keys.h"
#include "matrix/matrix_layout.h"
#include "matrix/matrix_pictures.h"
#include "matrix/matrix_rules.h"
#include "matrix/route_read_back.h"
#include "presets/preset_session.h"
#include "verify/verified_take.h"

namespace kv::ui {

CClass_matrix_child_function::CClass_matrix_child_function(MainState& state,
                                                           DeviceSessions& sessions,
                                                           MatrixKeys& keys, QWidget* page)
    : QWidget(page), state_(state), sessions_(sessions), keys_(keys) {
    setObjectName("matrix_function_panel");
    setAttribute(Qt::WA_NoMousePropagation);
    new EnterEscapeFilter(this, " mian  esc  \n");
    place_buttons();
    // Set up after place_buttons(), so that the buttons are already in keys_ when a result is
    // shown. The callbacks capture this, and the wait is made with the panel as its first
    // argument.
    read_back_ = new PageWait(
        this, route_read_back_bound_ms(state_.m_eState), [this] { return start_read_back(); },
        [this](std::optional<AskOutcome> read) { show_routes(read); });
}

void CClass_matrix_child_function::place_buttons() {
    const FunctionPanelLayout layout = function_panel_layout(state_.m_dpi_x, state_.m_dpi_y);
    BitmapButton* one_to_all = attach_bitmap_button(this, "one_to_all_button", QString());
    set_geometry(one_to_all, layout.one_to_all);
    set_up_picture_button(one_to_all, function_button_picture(function_button::kOneToAll, false));

    BitmapButton* one_to_one = attach_bitmap_button(this, "one_to_one_button", QString());
    set_geometry(one_to_one, layout.one_to_one);
    set_up_picture_button(one_to_one, function_button_picture(function_button::kOneToOne, false));

    BitmapButton* lock = attach_bitmap_button(this, "lock_button", QString());
    set_geometry(lock, layout.lock);
    // LOCK takes its first picture from the stored page state, so a matrix locked before the panel
    // was made opens with picture 232 rather than 231. The other buttons start unhighlighted.
    set_up_picture_button(lock, lock_picture(state_.matrix_page.m_matrix_lock != 0));

    BitmapButton* apply = attach_bitmap_button(this, "apply_button", QString());
    set_geometry(apply, layout.apply);
    set_up_picture_button(apply, function_button_picture(function_button::kApply, false));

    // The order is fixed by MatrixKeys::functions: ONE TO ALL in slot 0, ONE TO ONE in 1, LOCK in
    // 2, APPLY in 3.
    keys_.functions = {one_to_all, one_to_one, lock, apply};
    connect(one_to_all, &QAbstractButton::clicked, this,
            &CClass_matrix_child_function::on_one_to_all);
    connect(one_to_one, &QAbstractButton::clicked, this,
            &CClass_matrix_child_function::on_one_to_one);
    connect(lock, &QAbstractButton::clicked, this, &CClass_matrix_child_function::on_lock);
    connect(apply, &QAbstractButton::clicked, this, &CClass_matrix_child_function::on_apply);
}

std::unique_ptr<Exchange> CClass_matrix_child_function::start_read_back() {
    DeviceSession* switcher = selected_session(state_, sessions_);
    // With no selected switcher there is no exchange to run, and the wait gets a null pointer.
    return switcher != nullptr ? start_route_read_back(*switcher) : nullptr;
}

void CClass_matrix_child_function::show_routes(std::optional<AskOutcome> read) {
    DeviceSession* switcher = selected_session(state_, sessions_);
    if (switcher == nullptr) {
        return;
    }
    // An empty result leaves the status row alone. Any actual outcome, Taken or not, redraws it
    // from the routes held in the session; only Taken goes on to move the preset labels.
    if (read) {
        refresh_status_images(switcher->switcher.routes, keys_);
    }
    auto* main_window = qobject_cast<CVENTALISDlg*>(window());
    if (main_window && read == AskOutcome::Taken) {
        // What the switcher reports, the labels that follow its routes show.
        auto desk = main_window->preset_desk();
        presets::follow_routes(main_window->preset_session(), desk);
    }
}

bool CClass_matrix_child_function::reading_back() const {
    // read_back_ stays null until the constructor's last statement, hence the test before asking
    // it.
    return read_back_ != nullptr && read_back_->pending();
}

bool CClass_matrix_child_function::read_routes() {
    // The panel's own read-back is given up first, so that it does not compete with the one made
    // here.
    if (read_back_ != nullptr) {
        read_back_->cancel();
    }
    DeviceSession* switcher = selected_session(state_, sessions_);
    if (switcher == nullptr) {
        return false;
    }
    // Inside the main window the wait shows as busy and holds the operator's input.
    std::optional<CVENTALISDlg::BusyScope> busy;
    if (auto* main_window = qobject_cast<CVENTALISDlg*>(window())) {
        busy.emplace(*main_window, route_read_back_bound_ms(state_.m_eState));
    }
    // The busy scope lives until the function returns, so it also covers show_routes(). The
    // outcome is shown even when it is not Taken, but the caller then gets false.
    const auto read = kv::read_routes(*switcher);
    show_routes(read);
    return read == AskOutcome::Taken;
}

// Runs one route-changing click function with the steps shared by ONE TO ALL, ONE TO ONE and
// APPLY. The order matters: snapshot, click, verification, then presets.
void CClass_matrix_child_function::take(Click click) {
    DeviceSession* switcher = selected_session(state_, sessions_);
    if (switcher == nullptr) {
        return;
    }
    // Inside the main window a take is kept for undo and moves the tied labels,
    // and the window is held busy while a verified take waits for its read-back.
    // Nothing is taken while the panel waits on a device.
    auto* main_window = qobject_cast<CVENTALISDlg*>(window());
    // Tested before this method raises its own busy scope, which would otherwise make the window
    // look busy to this very check.
    if (main_window && main_window->is_busy()) {
        return;
    }
    // Decided once, before the click, so that the busy scope and the verification below go by the
    // same answer.
    const bool verified = takes_verified(state_, sessions_.links().serial.port());
    std::optional<CVENTALISDlg::BusyScope> busy;
    if (main_window && verified) {
        busy.emplace(*main_window, route_read_back_bound_ms(state_.m_eState));
    }
    // Must be taken before the click, since the click may change the routes and the preset step
    // needs the earlier ones.
    const backup::MatrixSnapshot before = backup::matrix_snapshot_of(switcher->switcher);
    // A click that returns no routes leaves nothing to verify, so verification needs both a result
    // and a verified take.
    if (const auto routes = click(state_.matrix_page, *switcher, keys_); routes && verified) {
        verify_take(state_.m_extras.take, *switcher, keys_, *routes);
    }
    if (main_window) {
        auto desk = main_window->preset_desk();
        presets::matrix_routes_changed(main_window->preset_session(), desk, before);
    }
}

void CClass_matrix_child_function::on_one_to_all() {
    take(&on_one_to_all_click);
}

void CClass_matrix_child_function::on_one_to_one() {
    take(&on_one_to_one_click);
}

void CClass_matrix_child_function::on_lock() {
    // Does not go through take(): locking needs no session, makes no snapshot and is not refused
    // while the window is busy.
    on_lock_click(state_.matrix_page, keys_);
}

void CClass_matrix_child_function::on_apply() {
    take(&on_apply_click);
}

void CClass_matrix_child_function::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paint_skin_background(painter, rect(), kFunctionPanelBackground);
}

}  // namespace kv::ui

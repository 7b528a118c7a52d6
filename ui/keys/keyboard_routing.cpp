/*
 * Ties the command bar and the input names to the main window and runs the bar's commands on the
 * page shown. Opening a page takes two steps: the names are loaded into the window's state before
 * the page exists, then shown on the bar and the input keys once it is open. New names, from the
 * dialog or from keep_names(), are stored first and then go through names_taken(). run() chooses
 * the switcher or the multiviewer path by the type of the current page.
 */
#include "keys/keyboard_routing.h"

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QShortcut>

#include "app/device_reread.h"
#include "app/main_window.h"
#include "app/selected_session.h"
#include "app/switcher_key.h"
#include "app/take_verification.h"
#include "backup/snapshot.h"
#include "command_bar/bar_parser.h"
#include "controls/text_field_keys.h"
#include "keys/command_bar.h"
#include "keys/input_names_dialog.h"
#include "matrix/matrix_page.h"
#include "matrix/route_read_back.h"
#include "multiview/control_page.h"
#include "multiview/multiview_page.h"
#include "multiview/umd_page.h"
#include "presets/preset_session.h"
#include "support/design_scale.h"
#include "verify/verified_take.h"

namespace kv::ui {
namespace {

// The layout page's controls when that page is not shown: the unit's state and the
// preview still follow the command.
class NoLayoutPage final : public LayoutPageView {
public:
    void show_layout_button(int, bool) override {}
    void enable_window(int, bool) override {}
};

constexpr int kBarWidth = 720;  // design pixels
constexpr int kBarTop = 8;

}  // namespace

KeyboardRouting::KeyboardRouting(CVENTALISDlg& window, InputNamesStore store)
    : QObject(&window), window_(window), store_(std::move(store)) {
    setObjectName("keyboard_routing");
    new TextFieldsKeepTheirKeys(this);

    // A child of the window and not of a page, so the bar outlives page changes; a new page can
    // cover it, which on_page_opened() makes up for.
    bar_ = new CommandBar(&window_, [this](const BarCommand& command) { return run(command); });

    auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_K), &window_);
    shortcut->setObjectName("command_bar_shortcut");
    connect(shortcut, &QShortcut::activated, this, &KeyboardRouting::open_bar);

    QMenu* menu = window_.window_menu();
    menu->addSeparator();
    // The text after the tab only displays the key. The QShortcut above does the work; a real
    // shortcut on this action as well would make Ctrl+K ambiguous.
    bar_action_ = menu->addAction("Command bar\tCtrl+K");
    bar_action_->setObjectName("command_bar_action");
    connect(bar_action_, &QAction::triggered, this, &KeyboardRouting::open_bar);
    names_action_ = menu->addAction("Input names...");
    names_action_->setObjectName("input_names_action");
    connect(names_action_, &QAction::triggered, this, [this] { edit_input_names(); });
    // Names belong to a switcher: the item is there while a switcher's page is.
    connect(menu, &QMenu::aboutToShow, this,
            [this] { names_action_->setEnabled(!device_key().isEmpty()); });

    connect(&window_, &CVENTALISDlg::page_about_to_open, this,
            &KeyboardRouting::on_page_about_to_open);
    connect(&window_, &CVENTALISDlg::page_opened, this, &KeyboardRouting::on_page_opened);
}

// Goes by the selected device alone, so it can be used while the page is still to be opened.
// device_key() also asks that a switcher's page is shown.
QString KeyboardRouting::selected_switcher_key() const {
    if (selected_device_kind(window_.state()) != DeviceKind::Matrix) {
        return {};
    }
    return QString::fromStdString(
        switcher_setup_key(window_.state(), window_.selected_entry_text().toStdString()));
}

QString KeyboardRouting::device_key() const {
    if (qobject_cast<CClass_matrix_control*>(window_.page()) == nullptr) {
        return {};
    }
    return selected_switcher_key();
}

// Centres the bar at the top of the page area. Where scaling leaves 720 unchanged, an area 1000
// wide gives a width of 720 and a left offset of 140; an area 500 wide gives 484 and an offset of
// 8. The width does not go below 200 for a narrow area. Worked out at each opening, from the area
// and scale of that moment.
void KeyboardRouting::place_bar() {
    const PageRect& area = window_.state().m_page_rect;
    const int area_width = area.right - area.left;
    const int width =
        std::min(scale_design(kBarWidth, window_.state().m_dpi_x), std::max(area_width - 16, 200));
    const int height = bar_->sizeHint().height();
    bar_->setGeometry(area.left + (area_width - width) / 2,
                      area.top + scale_design(kBarTop, window_.state().m_dpi_y), width, height);
}

void KeyboardRouting::open_bar() {
    place_bar();
    bar_->open();
}

void KeyboardRouting::on_page_about_to_open() {
    // Loaded before the page reads its switcher back, so labels that follow the
    // routes it reads carry this switcher's names.
    const QString key = selected_switcher_key();
    // For any other device the names loaded last stay in the state, and commands on a
    // multiviewer's page are read and run with them.
    if (key.isEmpty()) {
        return;
    }
    // Before the load: names still kept under the entry's text would otherwise not be found under
    // the new key.
    store_.move_key(window_.selected_entry_text(), key);
    window_.state().m_input_names = store_.load(key);
}

void KeyboardRouting::on_page_opened(QWidget*) {
    show_names();
    if (bar_->isVisible()) {
        bar_->raise();  // the new page was stacked over it
    }
}

void KeyboardRouting::show_names() {
    const InputNames& names = window_.state().m_input_names;
    bar_->set_names(names);
    auto* matrix = qobject_cast<CClass_matrix_control*>(window_.page());
    if (matrix == nullptr) {
        return;
    }
    for (int k = 1; k <= kMatrixPorts; ++k) {
        // A key that is not there is skipped. An empty name sets an empty tooltip, which clears
        // the one from the names before.
        if (BitmapButton* key = matrix->keys().inputs[static_cast<std::size_t>(k - 1)]) {
            key->setToolTip(QString::fromStdString(names.names[static_cast<std::size_t>(k - 1)]));
        }
    }
}

InputNamesDialog* KeyboardRouting::edit_input_names() {
    const QString device = device_key();
    if (device.isEmpty()) {
        return nullptr;
    }
    // One dialog at a time: a second request brings the open one forward. The pointer becomes null
    // by itself when the closed dialog is deleted.
    if (dialog_) {
        dialog_->raise();
        dialog_->activateWindow();
        return dialog_;
    }
    dialog_ = new InputNamesDialog(device, window_.state().m_input_names, store_, &window_);
    dialog_->setAttribute(Qt::WA_DeleteOnClose);
    // The device is captured at opening, since the page may have changed by the time OK is
    // pressed. The dialog has already saved under that device, so skipping names_taken() only
    // leaves the current page's names alone.
    connect(dialog_, &QDialog::accepted, this, [this, device] {
        // Still the same switcher's page: its names are the ones shown.
        if (dialog_ && device_key() == device) {
            names_taken(dialog_->names());
        }
    });
    // Returns at once, unlike exec(); the result comes later through accepted().
    dialog_->open();
    return dialog_;
}

void KeyboardRouting::names_taken(const InputNames& names) {
    // Set first, because show_names() reads the names from the state, and so may whoever receives
    // the signal.
    window_.state().m_input_names = names;
    show_names();
    emit window_.input_names_changed();
    auto desk = window_.preset_desk();
    presets::follow_routes(window_.preset_session(), desk);
}

bool KeyboardRouting::keep_names(const InputNames& names, QString* error) {
    const QString device = device_key();
    if (device.isEmpty()) {
        if (error) {
            *error = "no switcher's page is open";
        }
        return false;
    }
    // Saved before anything is shown: if this fails, the state, the tooltips and the labels keep
    // the old names.
    if (!store_.save(device, names, error)) {
        return false;
    }
    names_taken(names);
    return true;
}

BarOutcome KeyboardRouting::run(const BarCommand& command) {
    using Result = BarOutcome::Result;
    // Comes before anything is read or sent, so a command cannot cut into an exchange still under
    // way. As a refusal, it leaves the line in the field to be tried again.
    if (window_.is_busy()) {
        return {Result::Refused, "The panel is waiting for a device; try again when it is done."};
    }
    MainState& state = window_.state();
    QWidget* page = window_.page();
    DeviceSession& unit = page_session(state, window_.sessions());
    if (auto* matrix = qobject_cast<CClass_matrix_control*>(page)) {
        // A take from the bar is kept for undo and moves the tied labels, as a
        // take from the function panel's keys, and is verified as they are.
        const backup::MatrixSnapshot before = backup::matrix_snapshot_of(unit.switcher);
        const BarOutcome outcome =
            run_matrix_command(state.matrix_page, unit, state.m_input_names, matrix->keys(),
                               matrix->panel_index() == 1, command);
        // Verified only when the command reports routes and verification applies to this port. The
        // window counts as busy just for this block, so run() refuses further commands until the
        // read-back is over.
        if (outcome.routes && takes_verified(state, window_.links().serial.port())) {
            CVENTALISDlg::BusyScope busy(window_, route_read_back_bound_ms(state.m_eState));
            verify_take(state.m_extras.take, unit, matrix->keys(), *outcome.routes);
        }
        auto desk = window_.preset_desk();
        // Called after the verification and for any outcome, with the earlier routes passed along.
        presets::matrix_routes_changed(window_.preset_session(), desk, before);
        return outcome;
    }
    auto* frame = qobject_cast<CClass_16view_dlg*>(page);
    // qobject_cast also gives null for a null page, so having no page at all ends here too.
    if (frame == nullptr) {
        return {Result::Refused, "No device page is open: choose a device first."};
    }
    auto* control = qobject_cast<CClass_16view_control*>(frame->sub_page());
    NoLayoutPage no_page;
    LayoutPageState detached = layout_page_state_from_record(unit.multiviewer);
    const BarOutcome outcome =
        run_multiview_command(unit, state.multiview_page, state.m_input_names, *frame,
                              control ? control->layout_view() : no_page,
                              control ? control->layout_state() : detached, command);
    // The sub-page shown follows the unit's state, as after its own controls.
    if (control != nullptr) {
        control->show_record_lists();
    }
    // The label page is refreshed only as far as the command reached: the text of the one window
    // named, or the display switch.
    if (auto* umd = qobject_cast<CClass_16view_umd*>(frame->sub_page())) {
        if (const auto* text = std::get_if<UmdTextCommand>(&command)) {
            umd->show_umd_text(text->window);
        } else if (std::holds_alternative<UmdSwitchCommand>(command)) {
            umd->show_umd_display();
        }
    }
    return outcome;
}

}  // namespace kv::ui

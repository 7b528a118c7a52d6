/*
 * Adds the menu entries, shortcuts and notice for presets, label ties and undo, and hands their
 * work to the presets functions along with the window's session and desk. Menu and keys both end
 * in undo_or_redo, which acts on the open page, reports through show_notice and refreshes the
 * menu. Ties go by another path: keep_ties puts them in the session and the store, and
 * on_page_about_to_open loads them again for the selected switcher. ties_key_ remembers which
 * switcher they were kept under while another page is open.
 */
#include "presets/preset_features.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QShortcut>

#include "app/device_reread.h"
#include "app/main_window.h"
#include "app/selected_session.h"
#include "app/switcher_key.h"
#include "config/set_configure.h"
#include "health/health_features.h"
#include "matrix/matrix_page.h"
#include "multiview/multiview_page.h"
#include "presets/label_ties_dialog.h"
#include "presets/multiview_set_tracker.h"
#include "presets/preset_session.h"
#include "presets/presets_dialog.h"
#include "support/design_scale.h"

namespace kv::ui {
namespace {

// Where the notice sits: on the status band, right of the watch's mark.
constexpr int kNoticeX = 560;
constexpr int kNoticeY = 40;
constexpr int kNoticeWidth = 620;
constexpr int kNoticeHeight = 20;

// Undo keys belong to a focused text field when there is one.
bool text_field_has_focus() {
    // No widget has the focus while the application is inactive, hence the null test. The checks
    // by class name match subclasses too.
    const QWidget* focus = QApplication::focusWidget();
    return focus != nullptr &&
           (qobject_cast<const QLineEdit*>(focus) != nullptr || focus->inherits("QTextEdit") ||
            focus->inherits("QPlainTextEdit") || focus->inherits("QAbstractSpinBox"));
}

// A null step gives the idle text. The tab puts the keys in the menu's shortcut column: a step
// whose what is "Route 3" reads "Undo Route 3" with Ctrl+Z beside it. The arguments go in
// together, so a "%1" inside what is not replaced in turn.
QString menu_text(const presets::HistoryStep* step, const char* action, const char* nothing,
                  const char* keys) {
    if (step == nullptr) {
        return QString("%1\t%2").arg(nothing, keys);
    }
    return QString("%1 %2\t%3").arg(action, QString::fromStdString(step->what), keys);
}

}  // namespace

PresetFeatures::PresetFeatures(CVENTALISDlg& window, InputNamesStore store)
    : QObject(&window), window_(window), store_(std::move(store)) {
    setObjectName("preset_features");
    QMenu* menu = window_.window_menu();
    menu->addSeparator();
    QAction* presets = menu->addAction("Presets...");
    presets->setObjectName("presets_action");
    connect(presets, &QAction::triggered, this, [this] { open_presets(); });
    QAction* ties = menu->addAction("Labels follow routes...");
    ties->setObjectName("label_ties_action");
    connect(ties, &QAction::triggered, this, [this] { open_label_ties(); });
    // The keys are not set on these actions: the QShortcuts below have them, and Qt does not send
    // activated for a sequence that two enabled shortcuts share.
    undo_action_ = menu->addAction(QString());
    undo_action_->setObjectName("undo_action");
    connect(undo_action_, &QAction::triggered, this, &PresetFeatures::undo);
    redo_action_ = menu->addAction(QString());
    redo_action_->setObjectName("redo_action");
    connect(redo_action_, &QAction::triggered, this, &PresetFeatures::redo);
    connect(menu, &QMenu::aboutToShow, this, &PresetFeatures::update_menu);
    update_menu();

    // A focused edit box keeps its own Ctrl+Z: it claims the key before any
    // shortcut sees it, and the check below covers a field that does not.
    const std::pair<QKeySequence, bool> keys[] = {
        {QKeySequence(Qt::CTRL | Qt::Key_Z), true},
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), false}};
    for (const auto& [sequence, is_undo] : keys) {
        auto* key = new QShortcut(sequence, &window_);
        key->setObjectName(is_undo ? "undo_shortcut" : "redo_shortcut");
        // The copy is spelled out because C++17 does not let a lambda capture a structured binding
        // by its bare name.
        connect(key, &QShortcut::activated, this, [this, is_undo = is_undo] {
            if (!text_field_has_focus()) {
                undo_or_redo(is_undo);
            }
        });
    }

    notice_ = new QLabel(&window_);
    notice_->setObjectName("undo_notice");
    notice_->setTextFormat(Qt::PlainText);
    notice_->setAutoFillBackground(true);
    QPalette palette = notice_->palette();
    palette.setColor(QPalette::WindowText, Qt::black);
    palette.setColor(QPalette::Window, QColor(230, 200, 90));
    notice_->setPalette(palette);
    notice_->hide();
    notice_timer_.setSingleShot(true);
    connect(&notice_timer_, &QTimer::timeout, notice_, &QWidget::hide);

    connect(&window_, &CVENTALISDlg::page_about_to_open, this,
            &PresetFeatures::on_page_about_to_open);
}

void PresetFeatures::listen_to(HealthFeatures& health) {
    // UniqueConnection lets listen_to run twice for one object without handling a signal twice. It
    // needs a member function as the slot; a lambda would not do.
    connect(&health, &HealthFeatures::serial_port_back, this, &PresetFeatures::serial_line_back,
            Qt::UniqueConnection);
    connect(&health, &HealthFeatures::device_answers_again, this,
            &PresetFeatures::device_answers_again, Qt::UniqueConnection);
}

void PresetFeatures::listen_to(CSetConfigure& configure) {
    connect(&configure, &CSetConfigure::port_opened, this, &PresetFeatures::serial_line_back,
            Qt::UniqueConnection);
}

QDialog* PresetFeatures::open_presets() {
    // PresetsDialog deletes itself when closed, which empties the QPointer, so the next call makes
    // a new one.
    if (!presets_dialog_) {
        presets_dialog_ = new PresetsDialog(window_);
    }
    // A dialog left open may still list the other kind's presets, from the page that was open
    // before.
    presets_dialog_->refresh_list();
    presets_dialog_->show();
    presets_dialog_->raise();
    return presets_dialog_;
}

QDialog* PresetFeatures::open_label_ties() {
    if (!ties_dialog_) {
        ties_dialog_ = new LabelTiesDialog(window_);
    }
    ties_dialog_->show();
    ties_dialog_->raise();
    return ties_dialog_;
}

void PresetFeatures::show_notice(const QString& text) {
    const MainState& state = window_.state();
    notice_->setGeometry(
        scale_design(kNoticeX, state.m_dpi_x), scale_design(kNoticeY, state.m_dpi_y),
        scale_design(kNoticeWidth, state.m_dpi_x), scale_design(kNoticeHeight, state.m_dpi_y));
    notice_->setText(text);
    notice_->setToolTip(text);
    notice_->show();
    notice_->raise();
    // Starting a running single-shot timer begins its time again, so a second notice also stays
    // the full 6000 ms.
    notice_timer_.start(kNoticeMs);
}

void PresetFeatures::update_menu() {
    const auto& history = window_.preset_session().history;
    undo_action_->setText(menu_text(history.next_undo(), "Undo", "Nothing to undo", "Ctrl+Z"));
    undo_action_->setEnabled(history.next_undo() != nullptr);
    redo_action_->setText(
        menu_text(history.next_redo(), "Redo", "Nothing to redo", "Ctrl+Shift+Z"));
    redo_action_->setEnabled(history.next_redo() != nullptr);
}

void PresetFeatures::undo() {
    undo_or_redo(true);
}

void PresetFeatures::redo() {
    undo_or_redo(false);
}

// At most one of view and screen is set: view on a switcher's page, screen on a multiviewer's. On
// another page both are null and the step is still tried with the session and desk. A busy window
// ends the call without a notice.
void PresetFeatures::undo_or_redo(bool undoing) {
    if (window_.is_busy()) {
        return;
    }
    auto* matrix = qobject_cast<CClass_matrix_control*>(window_.page());
    auto* multiview = qobject_cast<CClass_16view_dlg*>(window_.page());
    if (multiview != nullptr) {
        multiview->set_tracker()->note_changes();
    }
    MatrixView* view = matrix != nullptr ? &matrix->keys() : nullptr;
    PreviewScreen* screen = multiview;
    auto& session = window_.preset_session();
    auto desk = window_.preset_desk();
    const presets::ApplyOutcome outcome = undoing ? presets::undo(session, desk, view, screen)
                                                  : presets::redo(session, desk, view, screen);
    if (multiview != nullptr && (outcome.result == presets::ApplyResult::Sent ||
                                 outcome.result == presets::ApplyResult::NotSent)) {
        multiview->show_record_again();
    }
    show_notice(
        QString::fromStdString(presets::outcome_sentence(outcome, undoing ? "Undo" : "Redo")));
    update_menu();
}

// An open switcher page decides the key, even when that key comes out empty. On other pages it is
// the last key used, which is empty until ties were kept or loaded.
QString PresetFeatures::ties_key() const {
    if (qobject_cast<CClass_matrix_control*>(window_.page()) != nullptr) {
        return QString::fromStdString(
            switcher_setup_key(window_.state(), window_.selected_entry_text().toStdString()));
    }
    return ties_key_;
}

// The session takes the ties before the key is looked at, so without a key they still hold for
// this run and only the writing is left out. ties_key_ changes only for a key that is not empty.
void PresetFeatures::keep_ties(const presets::LabelTies& ties, QString* problem) {
    presets::load_label_ties(window_.preset_session(), ties);
    const QString key = ties_key();
    if (key.isEmpty()) {
        if (problem) {
            *problem = "open the switcher's page to keep ties from run to run";
        }
        return;
    }
    ties_key_ = key;
    store_.save_ties(key, ties, problem);
}

void PresetFeatures::take_ties(presets::LabelTies ties, QString* problem) {
    // This has to come before the move below, which may leave ties empty. A problem with keeping
    // them does not stop them from being set.
    keep_ties(ties, problem);
    auto desk = window_.preset_desk();
    presets::set_label_ties(window_.preset_session(), desk, std::move(ties));
}

// The serial link is named by its kind alone, with an empty device record; what is selected in the
// window plays no part.
void PresetFeatures::serial_line_back() {
    presets::multiviewer_link_back(window_.preset_session(), window_.sessions(),
                                   {DeviceRecord{}, LinkKind::Serial});
}

// The signal names no device, so the selected one stands for it. A target on the serial line is
// passed over here, as serial_line_back deals with that link.
void PresetFeatures::device_answers_again() {
    const MainState& state = window_.state();
    const auto target = selected_target(state);
    if (selected_device_kind(state) != DeviceKind::Multiviewer || !target ||
        target->link != LinkKind::Network) {
        return;
    }
    presets::multiviewer_link_back(window_.preset_session(), window_.sessions(), *target);
}

void PresetFeatures::on_page_about_to_open() {
    if (selected_device_kind(window_.state()) != DeviceKind::Matrix) {
        return;
    }
    const QString key = QString::fromStdString(
        switcher_setup_key(window_.state(), window_.selected_entry_text().toStdString()));
    if (key.isEmpty()) {
        return;
    }
    // This goes first because load_ties asks for the new key only and would miss ties still kept
    // under the entry's text.
    store_.move_key(window_.selected_entry_text(), key);
    // When nothing is stored, the session's ties and ties_key_ both stay as they were, so the two
    // still belong together.
    if (auto ties = store_.load_ties(key)) {
        presets::load_label_ties(window_.preset_session(), std::move(*ties));
        ties_key_ = key;
    }
}

}  // namespace kv::ui

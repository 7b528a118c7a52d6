/*
 * Lets the operator save and recall presets by name, with the name box as the one source of the
 * name: picking a list row only copies its text there. Saving checks the name, asks before
 * replacing, calls save_preset and lists the files again; recalling goes straight to
 * recall_preset. Both show the message they get back through say. The kind is asked of the window
 * each time, since another page may open while the dialog is up.
 */
#include "presets/presets_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/main_window.h"
#include "presets/preset_actions.h"
#include "presets/preset_store.h"

namespace kv::ui {
namespace {

// The static is made on first use and handed out by reference, so the setter can assign to it. All
// dialogs share it, and an empty function brings the message box back.
PresetsDialog::ReplaceAnswerer& replace_answerer() {
    static PresetsDialog::ReplaceAnswerer current;
    return current;
}

constexpr int kStatusLines = 3;

QString kind_words(PresetKind kind) {
    return kind == PresetKind::Switcher ? "switcher" : "multiviewer";
}

}  // namespace

void PresetsDialog::set_replace_answerer(ReplaceAnswerer answerer) {
    replace_answerer() = std::move(answerer);
}

PresetsDialog::PresetsDialog(CVENTALISDlg& window) : QDialog(&window), window_(window) {
    setObjectName("presets_dialog");
    setWindowTitle("Presets");
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    list_ = new QListWidget(this);
    list_->setObjectName("preset_list");
    layout->addWidget(list_);
    auto* row = new QHBoxLayout;
    name_ = new QLineEdit(this);
    name_->setObjectName("preset_name");
    name_->setPlaceholderText("Preset name");
    row->addWidget(name_);
    auto* save = new QPushButton("Save", this);
    save->setObjectName("preset_save_button");
    // Push buttons in a QDialog are auto-default, so Enter in the name box would otherwise press
    // one of them.
    save->setAutoDefault(false);
    row->addWidget(save);
    auto* recall = new QPushButton("Recall", this);
    recall->setObjectName("preset_recall_button");
    recall->setAutoDefault(false);
    row->addWidget(recall);
    layout->addLayout(row);
    status_ = new QLabel(this);
    status_->setObjectName("preset_status");
    status_->setTextFormat(Qt::PlainText);
    status_->setWordWrap(true);
    status_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Room for a few lines, and never more: a long message must not push the
    // dialog wider or taller; all of it is in the tooltip.
    status_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    // With a line spacing of 16 pixels this makes 16 * 3 + 4 = 52.
    status_->setFixedHeight(status_->fontMetrics().lineSpacing() * kStatusLines + 4);
    layout->addWidget(status_);

    connect(save, &QPushButton::clicked, this, &PresetsDialog::on_save);
    connect(recall, &QPushButton::clicked, this, &PresetsDialog::on_recall);
    connect(list_, &QListWidget::currentTextChanged, name_, &QLineEdit::setText);
    // Activating a row recalls what the name box holds, which is the row's text unless it was
    // edited since.
    connect(list_, &QListWidget::itemActivated, this, [this] { on_recall(); });
    resize(360, 320);
    refresh_list();
}

void PresetsDialog::say(const QString& text) {
    status_->setText(text);
    status_->setToolTip(text);
}

void PresetsDialog::refresh_list() {
    // Clearing the list drops its current row, which empties the name box through
    // currentTextChanged. The text is taken first and put back at the end, so a name just saved
    // can be recalled at once.
    const QString chosen = name_->text();
    list_->clear();
    const auto kind = open_page_kind(window_);
    if (!kind) {
        say("Open a switcher's or a multiviewer's page to save or recall presets");
        return;
    }
    setWindowTitle(QString("Presets: %1").arg(kind_words(*kind)));
    list_->addItems(PresetStore::names(*kind));
    name_->setText(chosen);
}

bool PresetsDialog::may_replace(const QString& name) {
    const auto kind = open_page_kind(window_);
    // With no device page there is nothing to ask about; save_preset then gives the outcome in its
    // message.
    if (!kind || !PresetStore::exists(*kind, name)) {
        return true;
    }
    const QString question =
        QString("A %1 preset \"%2\" exists. Replace it?").arg(kind_words(*kind), name);
    if (replace_answerer()) {
        return replace_answerer()(question);
    }
    QMessageBox box(QMessageBox::Question, "Presets", question, QMessageBox::Yes | QMessageBox::No,
                    this);
    box.setObjectName("replace_preset_question");
    // Enter alone keeps the old preset, and closing the box with Escape counts as No.
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

void PresetsDialog::on_save() {
    const QString name = name_->text().trimmed();
    // This comes before the question about replacing, because exists answers false for a name that
    // cannot be used.
    if (const auto problem = PresetStore::name_problem(name)) {
        say(*problem);
        return;
    }
    if (!may_replace(name)) {
        say(QString("\"%1\" was kept as it was: nothing saved").arg(name));
        return;
    }
    QString message;
    save_preset(window_, name, message);
    say(message);
    refresh_list();
}

void PresetsDialog::on_recall() {
    const QString name = name_->text().trimmed();
    if (name.isEmpty()) {
        say("Choose a preset to recall");
        return;
    }
    QString message;
    recall_preset(window_, name, message);
    say(message);
}

}  // namespace kv::ui

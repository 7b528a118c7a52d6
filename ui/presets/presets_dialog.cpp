/*
 * Offers the stored presets of the open page's kind and runs save and recall on the name in the
 * text box. Picking a row only copies its text into that box, so typed and picked names take the
 * same path through preset_actions. The message that comes back goes to the status line.
 */
#include "presets/presets_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/main_window.h"
#include "presets/preset_actions.h"
#include "presets/preset_store.h"

namespace kv::ui {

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
    // Buttons in a dialog are auto-default unless told otherwise, and Enter in the name box would
    // then press one of them.
    save->setAutoDefault(false);
    row->addWidget(save);
    auto* recall = new QPushButton("Recall", this);
    recall->setObjectName("preset_recall_button");
    recall->setAutoDefault(false);
    row->addWidget(recall);
    layout->addLayout(row);
    status_ = new QLabel(this);
    status_->setObjectName("preset_status");
    // Messages can quote a name the operator typed; plain text keeps the label from reading it as
    // markup.
    status_->setTextFormat(Qt::PlainText);
    status_->setWordWrap(true);
    layout->addWidget(status_);

    connect(save, &QPushButton::clicked, this, &PresetsDialog::on_save);
    connect(recall, &QPushButton::clicked, this, &PresetsDialog::on_recall);
    connect(list_, &QListWidget::currentTextChanged, name_, &QLineEdit::setText);
    connect(list_, &QListWidget::itemActivated, this, [this] { on_recall(); });
    resize(360, 320);
    refresh_list();
}

void PresetsDialog::refresh_list() {
    list_->clear();
    bool open = false;
    const bool matrix = open_page_is_matrix(window_, open);
    // The list has already been cleared, so with no page open it stays empty.
    if (!open) {
        status_->setText("Open a switcher's or a multiviewer's page to save or recall presets");
        return;
    }
    list_->addItems(PresetStore::names(matrix));
}

void PresetsDialog::on_save() {
    QString message;
    save_preset(window_, name_->text(), message);
    status_->setText(message);
    // Picks up the new file. With no page open, this also replaces the message just shown with the
    // hint from refresh_list.
    refresh_list();
}

void PresetsDialog::on_recall() {
    // save_preset trims too, so stray spaces around a name do not matter either way.
    const QString name = name_->text().trimmed();
    if (name.isEmpty()) {
        status_->setText("Choose a preset to recall");
        return;
    }
    QString message;
    recall_preset(window_, name, message);
    status_->setText(message);
}

}  // namespace kv::ui

/*
 * Builds a modal list of old-to-new setting lines with Send and Cancel, and reduces the answer to
 * one bool. The constructor turns the changes into text through line_of, so the dialog needs
 * nothing from them afterwards. ask then gets the verdict from exec, or from one process-wide
 * answerer when that is set; both ways end in the dialog's result code.
 */
#include "presets/changes_dialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace kv::ui {
namespace {

// An empty function here means that a person answers.
ChangesDialog::Answerer& answerer() {
    static ChangesDialog::Answerer current;
    return current;
}

}  // namespace

void ChangesDialog::set_test_answerer(Answerer a) {
    answerer() = std::move(a);
}

QString ChangesDialog::line_of(const backup::FieldChange& change) {
    return QString::fromStdString(change.field) + ": " + QString::fromStdString(change.before) +
           QString::fromUtf8(" \u2192 ") + QString::fromStdString(change.after);
}

ChangesDialog::ChangesDialog(const QString& title, const std::vector<backup::FieldChange>& changes,
                             QWidget* parent)
    : QDialog(parent) {
    setObjectName("preset_changes_dialog");
    setWindowTitle(title);
    auto* layout = new QVBoxLayout(this);
    auto* caption = new QLabel(
        QString("%1 setting(s) will change; only these are sent:").arg(changes.size()), this);
    caption->setObjectName("changes_caption");
    layout->addWidget(caption);
    list_ = new QListWidget(this);
    list_->setObjectName("changes_list");
    for (const backup::FieldChange& change : changes) {
        list_->addItem(line_of(change));
    }
    layout->addWidget(list_);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* send = buttons->addButton("Send", QDialogButtonBox::AcceptRole);
    send->setObjectName("changes_send_button");
    QPushButton* cancel = buttons->addButton("Cancel", QDialogButtonBox::RejectRole);
    cancel->setObjectName("changes_cancel_button");
    // Enter cancels unless another button has the focus, so sending takes a deliberate choice.
    cancel->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(420, 320);
}

bool ChangesDialog::ask() {
    if (answerer()) {
        // Set first, so an answerer that neither accepts nor rejects counts as Cancel. The result
        // is also read before close(), which rejects a dialog that is still visible.
        setResult(QDialog::Rejected);
        show();
        answerer()(*this);
        const bool send = result() == QDialog::Accepted;
        close();
        return send;
    }
    return exec() == QDialog::Accepted;
}

}  // namespace kv::ui

/*
 * Shows what a recall would change and turns the operator's answer into a yes or no. The
 * constructor lays out the given lists and builds the name and tie sections only when they have
 * entries. `ask` then runs the dialog modally, or hands it to the test answerer if one is set.
 * Once it returns, the caller reads `take_names` and `take_ties`, which look at the tick boxes of
 * the closed but still living dialog.
 */
#include "presets/changes_dialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace kv::ui {
namespace {

// One answerer serves the whole process and stays set until replaced. While it is empty it tests
// false, and `ask` waits for a person.
ChangesDialog::Answerer& answerer() {
    static ChangesDialog::Answerer current;
    return current;
}

QListWidget* list_of(const std::vector<backup::FieldChange>& changes, const char* name,
                     QWidget* parent) {
    auto* list = new QListWidget(parent);
    list->setObjectName(name);
    for (const backup::FieldChange& change : changes) {
        list->addItem(ChangesDialog::line_of(change));
    }
    return list;
}

QCheckBox* choice(const char* name, const QString& text, QWidget* parent) {
    auto* box = new QCheckBox(text, parent);
    box->setObjectName(name);
    box->setChecked(false);
    return box;
}

}  // namespace

void ChangesDialog::set_test_answerer(Answerer a) {
    answerer() = std::move(a);
}

QString ChangesDialog::line_of(const backup::FieldChange& change) {
    return QString::fromStdString(change.field) + ": " + QString::fromStdString(change.before) +
           QString::fromUtf8(" \u2192 ") + QString::fromStdString(change.after);
}

ChangesDialog::ChangesDialog(const QString& title, const Lists& lists, QWidget* parent)
    : QDialog(parent) {
    setObjectName("preset_changes_dialog");
    setWindowTitle(title);
    auto* layout = new QVBoxLayout(this);
    // The count covers the unit's changes alone: three of them give "3 setting(s) will change",
    // however many names or ties also differ.
    auto* caption = new QLabel(
        lists.unit.empty()
            ? QString("The unit holds the preset's settings already: nothing is sent to it.")
            : QString("%1 setting(s) will change; only these are sent:").arg(lists.unit.size()),
        this);
    caption->setObjectName("changes_caption");
    caption->setWordWrap(true);
    layout->addWidget(caption);
    list_ = list_of(lists.unit, "changes_list", this);
    // An empty list is hidden rather than left out, so `list()` is never null, unlike
    // `name_list()` and `tie_list()`.
    list_->setVisible(!lists.unit.empty());
    layout->addWidget(list_);
    if (!lists.left_out.empty()) {
        QString text = "Left out:";
        for (const std::string& left : lists.left_out) {
            text += "\n" + QString::fromStdString(left);
        }
        auto* left_out = new QLabel(text, this);
        left_out->setObjectName("changes_left_out");
        // A QLabel otherwise guesses the format and could render an entry that looks like markup.
        left_out->setTextFormat(Qt::PlainText);
        layout->addWidget(left_out);
    }
    if (!lists.names.empty()) {
        take_names_ = choice("changes_take_names", "Also take the preset's input names:", this);
        name_list_ = list_of(lists.names, "changes_name_list", this);
        layout->addWidget(take_names_);
        layout->addWidget(name_list_);
    }
    if (!lists.ties.empty()) {
        take_ties_ =
            choice("changes_take_ties", "Also take the preset's labels-follow-routes ties:", this);
        tie_list_ = list_of(lists.ties, "changes_tie_list", this);
        layout->addWidget(take_ties_);
        layout->addWidget(tie_list_);
    }
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* send = buttons->addButton("Send", QDialogButtonBox::AcceptRole);
    send->setObjectName("changes_send_button");
    QPushButton* cancel = buttons->addButton("Cancel", QDialogButtonBox::RejectRole);
    cancel->setObjectName("changes_cancel_button");
    // With no default set, the button box would make Send the default when shown, and a stray
    // Enter would send.
    cancel->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(460, 360);
}

// The box is null when the names did not differ, which counts as not taken.
bool ChangesDialog::take_names() const {
    return take_names_ != nullptr && take_names_->isChecked();
}

bool ChangesDialog::take_ties() const {
    return take_ties_ != nullptr && take_ties_->isChecked();
}

bool ChangesDialog::ask() {
    if (answerer()) {
        // An answerer that returns without accepting counts as Cancel, even if an earlier `ask`
        // was accepted.
        setResult(QDialog::Rejected);
        show();
        answerer()(*this);
        // Read before `close()`, because closing a dialog that is still visible rejects it and
        // would overwrite the result.
        const bool send = result() == QDialog::Accepted;
        close();
        return send;
    }
    return exec() == QDialog::Accepted;
}

}  // namespace kv::ui

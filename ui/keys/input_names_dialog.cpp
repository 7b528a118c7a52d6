/*
 * Shows one text field per input and, on OK, collects, checks and saves the names before the
 * dialog may close. accept() is the path all of this takes: trim, check, save, then take over into
 * names_. A failure at the check or the save returns early with the reason in problem_, leaving
 * names_ as it was.
 */
#include "keys/input_names_dialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace kv::ui {

InputNamesDialog::InputNamesDialog(const QString& device, const InputNames& names,
                                   InputNamesStore store, QWidget* parent)
    : QDialog(parent), device_(device), names_(names), store_(std::move(store)) {
    setObjectName("input_names_dialog");
    setWindowTitle("Input names");

    auto* heading = new QLabel(QString("Names for the inputs of %1").arg(device), this);
    heading->setObjectName("input_names_device");
    heading->setTextFormat(Qt::PlainText);

    auto* form = new QFormLayout;
    // Inputs count from 1 in labels and object names but from 0 in the arrays, so input 1 is index
    // 0.
    for (int k = 1; k <= kMatrixPorts; ++k) {
        auto* field = new QLineEdit(this);
        field->setObjectName(QString("input_name_%1").arg(k));
        // No length limit on the field: a name too long is refused on OK with
        // the reason, never cut without a word.
        field->setText(QString::fromStdString(names.names[static_cast<std::size_t>(k - 1)]));
        field->setPlaceholderText(QString("IN %1").arg(k));
        form->addRow(QString("Input %1").arg(k), field);
        fields_[static_cast<std::size_t>(k - 1)] = field;
    }

    problem_ = new QLabel(this);
    problem_->setObjectName("input_names_problem");
    problem_->setTextFormat(Qt::PlainText);
    problem_->setWordWrap(true);
    problem_->setStyleSheet("QLabel { color: rgb(200,40,30); }");

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &InputNamesDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addLayout(form);
    layout->addWidget(problem_);
    layout->addWidget(buttons);
}

// Gives null outside 1 to kMatrixPorts. accept() uses the result directly, so it depends on
// first_input_name_problem() reporting an input within that range.
QLineEdit* InputNamesDialog::name_field(int input) const {
    return input >= 1 && input <= kMatrixPorts ? fields_[static_cast<std::size_t>(input - 1)]
                                               : nullptr;
}

void InputNamesDialog::accept() {
    InputNames typed;
    for (int k = 1; k <= kMatrixPorts; ++k) {
        const auto i = static_cast<std::size_t>(k - 1);
        // Trimmed before the check, so the names checked are exactly the names saved.
        typed.names[i] = trimmed_name(fields_[i]->text().toStdString());
    }
    if (const auto refused = first_input_name_problem(typed)) {
        problem_->setText(
            QString("Input %1: %2").arg(refused->input).arg(QString::fromStdString(refused->text)));
        name_field(refused->input)->setFocus(Qt::OtherFocusReason);
        name_field(refused->input)->selectAll();
        return;
    }
    QString error;
    if (!store_.save(device_, typed, &error)) {
        problem_->setText("The names were not saved. " + error);
        return;
    }
    // Must be set before QDialog::accept(), which emits accepted(): whoever listens reads names()
    // at that moment.
    names_ = typed;
    problem_->clear();
    QDialog::accept();
}

}  // namespace kv::ui

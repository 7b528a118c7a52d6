/*
 * Lets the operator pick a multiviewer and one switcher output per window, and hands the choice
 * over as a complete new set of ties. The constructor fills the boxes from the session's present
 * ties, and Cancel leaves those untouched. On OK, `on_ok` rebuilds the set from the data behind
 * each entry, not its visible text: a position in the target list, or an output number with 0 for
 * none.
 */
#include "presets/label_ties_dialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/label_targets.h"
#include "app/main_window.h"
#include "presets/preset_features.h"
#include "presets/preset_session.h"
#include "session/device_session.h"

namespace kv::ui {

LabelTiesDialog::LabelTiesDialog(CVENTALISDlg& window) : QDialog(&window), window_(window) {
    setObjectName("label_ties_dialog");
    setWindowTitle("Labels follow routes");
    // The dialog deletes itself once closed, so it must be created with `new` and not be used
    // after that.
    setAttribute(Qt::WA_DeleteOnClose);
    const presets::PresetSession& session = window.preset_session();
    auto* layout = new QVBoxLayout(this);

    auto* form = new QFormLayout;
    multiviewer_ = new QComboBox(this);
    multiviewer_->setObjectName("tie_multiviewer");
    const auto targets = presets::multiviewer_targets(window.state());
    for (std::size_t i = 0; i < targets.size(); ++i) {
        multiviewer_->addItem(QString::fromStdString(targets[i].name), int(i));
        // Without a match the box stays on its first entry, which a combo box selects by itself
        // when it is filled.
        if (session.ties.multiviewer.device &&
            same_device(targets[i].target, session.ties.multiviewer)) {
            multiviewer_->setCurrentIndex(int(i));
        }
    }
    form->addRow("Multiviewer", multiviewer_);
    const std::string address =
        presets::switcher_address_for_ties(window.state(), session.ties.switcher_address);
    switcher_ = new QLabel(
        address.empty() ? QString("any switcher") : QString::fromStdString(address), this);
    switcher_->setObjectName("tie_switcher");
    // The label may read "any switcher", so the real address, possibly empty, travels as a
    // property for `on_ok` to read back.
    switcher_->setProperty("address", QString::fromStdString(address));
    form->addRow("Switcher", switcher_);
    layout->addLayout(form);

    auto* grid = new QGridLayout;
    for (int k = 1; k <= 16; ++k) {
        auto* box = new QComboBox(this);
        box->setObjectName(QString("tie_window_%1").arg(k));
        box->addItem("none", 0);
        for (int j = 1; j <= 8; ++j) {
            box->addItem(QString("OUTPUT %1").arg(j), j);
        }
        for (const presets::LabelTie& tie : session.ties.ties) {
            if (tie.window == k) {
                // "none" sits at index 0, so an output's number is also its index: output 3 is
                // entry 3. If two ties name the same window, the later one wins.
                box->setCurrentIndex(tie.output);
            }
        }
        outputs_[std::size_t(k - 1)] = box;
        // Windows 1 to 8 fill the left half and 9 to 16 the right. Window 11 gets row 10 % 8 = 2
        // and column 10 / 8 * 2 = 2, with its box in column 3.
        const int row = (k - 1) % 8;
        const int column = (k - 1) / 8 * 2;
        grid->addWidget(new QLabel(QString("WIN %1").arg(k), this), row, column);
        grid->addWidget(box, row, column + 1);
    }
    layout->addLayout(grid);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName("ties_ok_button");
    buttons->button(QDialogButtonBox::Cancel)->setObjectName("ties_cancel_button");
    connect(buttons, &QDialogButtonBox::accepted, this, &LabelTiesDialog::on_ok);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

void LabelTiesDialog::on_ok() {
    presets::LabelTies ties;
    const auto targets = presets::multiviewer_targets(window_.state());
    const int chosen = multiviewer_->currentData().toInt();
    // An empty list yields 0 for `chosen`, which fails the size check, so the ties then name no
    // multiviewer.
    if (chosen >= 0 && std::size_t(chosen) < targets.size()) {
        ties.multiviewer = targets[std::size_t(chosen)].target;
    }
    ties.switcher_address = switcher_->property("address").toString().toStdString();
    for (int k = 1; k <= 16; ++k) {
        const int output = window_output(k)->currentData().toInt();
        // Windows set to "none" get no entry. Window 5 on output 3 becomes {5, 3}.
        if (output > 0) {
            ties.ties.push_back({std::uint8_t(k), std::uint8_t(output)});
        }
    }
    QString problem;
    window_.preset_features()->take_ties(std::move(ties), &problem);
    // A problem is reported but does not hold the dialog open.
    if (!problem.isEmpty()) {
        window_.preset_features()->show_notice("The ties hold for this run only: " + problem);
    }
    accept();
}

}  // namespace kv::ui

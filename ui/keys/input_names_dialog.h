#pragma once

#include <QDialog>
#include <array>

#include "keys/input_names_store.h"
#include "state/input_names.h"

class QLabel;
class QLineEdit;

namespace kv::ui {

// "Input names": the operator names the switcher's eight inputs. OK checks every
// name and keeps them in the store; a refused name or a failed save keeps the
// dialog open with the reason, and nothing typed is lost.
class InputNamesDialog : public QDialog {
    Q_OBJECT

public:
    InputNamesDialog(const QString& device, const InputNames& names, InputNamesStore store,
                     QWidget* parent);

    // The names as saved, once accepted.
    const InputNames& names() const { return names_; }

    QLineEdit* name_field(int input) const;
    QLabel* problem() const { return problem_; }

    void accept() override;

private:
    QString device_;
    InputNames names_;
    InputNamesStore store_;
    std::array<QLineEdit*, kMatrixPorts> fields_{};
    QLabel* problem_ = nullptr;
};

}  // namespace kv::ui

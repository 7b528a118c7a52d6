#pragma once

#include <QDialog>
#include <array>

class QComboBox;
class QLabel;

namespace kv::ui {

class CVENTALISDlg;

// Ties multiviewer windows to switcher outputs, so their UMD labels follow the
// routes: the multiviewer to label, and for each of its 16 windows the output it
// shows (or none). OK keeps the ties and sends the labels the routes call for
// now; no ties, no labels are ever sent.
class LabelTiesDialog : public QDialog {
    Q_OBJECT

public:
    explicit LabelTiesDialog(CVENTALISDlg& window);

    QComboBox* multiviewer_list() const { return multiviewer_; }
    QComboBox* window_output(int window) const { return outputs_[std::size_t(window - 1)]; }

    void on_ok();

private:
    CVENTALISDlg& window_;
    QComboBox* multiviewer_ = nullptr;
    QLabel* switcher_ = nullptr;
    std::array<QComboBox*, 16> outputs_{};
};

}  // namespace kv::ui

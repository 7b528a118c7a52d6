#pragma once

#include <QDialog>

namespace kv::ui {

// The About box: icon, product line and an OK button.
class CAboutDlg : public QDialog {
    Q_OBJECT

public:
    explicit CAboutDlg(QWidget* parent = nullptr);
};

}  // namespace kv::ui

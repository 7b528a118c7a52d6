#pragma once

#include <QWidget>

namespace kv::ui {

// The matrix switcher's page in the main window's page area.
class CClass_matrix_control : public QWidget {
    Q_OBJECT

public:
    explicit CClass_matrix_control(QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace kv::ui

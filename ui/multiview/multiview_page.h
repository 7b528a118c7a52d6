#pragma once

#include <QWidget>

namespace kv::ui {

// The multiviewer's page in the main window's page area.
class CClass_16view_dlg : public QWidget {
    Q_OBJECT

public:
    explicit CClass_16view_dlg(QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace kv::ui

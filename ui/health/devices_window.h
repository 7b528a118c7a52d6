#pragma once

#include <QDialog>

class QCheckBox;
class QDoubleSpinBox;
class QLabel;
class QTableWidget;
class QTimer;

namespace kv {
struct MainState;
}

namespace kv::ui {

class HealthFeatures;

// The Devices window: the devices of the last search, when each answered it, and
// what the watch has seen since; with the watch's switch and interval. It only
// shows the roster; the search and the watch fill it.
class CDevicesDlg : public QDialog {
    Q_OBJECT

public:
    enum Column { kDeviceColumn, kTypeColumn, kLinkColumn, kFoundColumn, kWatchColumn };

    CDevicesDlg(MainState& state, HealthFeatures& features, QWidget* owner);

    QTableWidget* table() const { return table_; }
    QLabel* search_text() const { return search_text_; }
    QCheckBox* watch_check() const { return watch_check_; }
    QDoubleSpinBox* interval_box() const { return interval_box_; }

    // Rewrites the table and the controls from the roster.
    void refresh();

private:
    MainState& state_;
    HealthFeatures& features_;
    QLabel* search_text_ = nullptr;
    QTableWidget* table_ = nullptr;
    QCheckBox* watch_check_ = nullptr;
    QDoubleSpinBox* interval_box_ = nullptr;
    QTimer* clock_ = nullptr;
};

}  // namespace kv::ui

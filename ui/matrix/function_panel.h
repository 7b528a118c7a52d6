#pragma once

#include <QWidget>

#include <optional>

#include "matrix/route_expectation.h"

namespace kv {
struct MainState;
struct MatrixPageState;
class DeviceSession;
class DeviceSessions;
class MatrixView;
}  // namespace kv

namespace kv::ui {

class BitmapButton;
class MatrixKeys;

// The matrix page's function panel: ONE TO ALL, ONE TO ONE, LOCK and APPLY.
// Its set-up reads the switcher's routes back, so the status row is filled as
// the page opens.
class CClass_matrix_child_function : public QWidget {
    Q_OBJECT

public:
    CClass_matrix_child_function(MainState& state, DeviceSessions& sessions, MatrixKeys& keys,
                                 QWidget* page);

    void on_one_to_all();
    void on_one_to_one();
    void on_lock();
    void on_apply();
    // The route read-back, showing the window busy meanwhile; true when the
    // switcher answered.
    bool read_routes();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void place_buttons();
    using Click = std::optional<RouteExpectation> (*)(MatrixPageState&, DeviceSession&,
                                                      MatrixView&);
    // Holds the window busy while a verified take waits for its read-back.
    void take(Click click);

    MainState& state_;
    DeviceSessions& sessions_;
    MatrixKeys& keys_;
};

}  // namespace kv::ui

#pragma once

#include <QWidget>

#include <memory>
#include <optional>

#include "matrix/route_expectation.h"
#include "session/exchange.h"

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
class PageWait;

// The matrix page's function panel: ONE TO ALL, ONE TO ONE, LOCK and APPLY.
// Right after it is made it reads the switcher's routes back, so the status row
// is filled as the page opens.
class CClass_matrix_child_function : public QWidget {
    Q_OBJECT

public:
    CClass_matrix_child_function(MainState& state, DeviceSessions& sessions, MatrixKeys& keys,
                                 QWidget* page);

    void on_one_to_all();
    void on_one_to_one();
    void on_lock();
    void on_apply();
    // The route read-back, waited for here with the window shown busy (the
    // watch's reread); true when the switcher answered. The panel's own first
    // read-back is given up if it has not left yet.
    bool read_routes();
    // The read-back the panel began with is still under way.
    bool reading_back() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void place_buttons();
    std::unique_ptr<Exchange> start_read_back();
    // What a read-back leaves: the status row, and the labels that follow routes.
    void show_routes(std::optional<AskOutcome> read);
    using Click = std::optional<RouteExpectation> (*)(MatrixPageState&, DeviceSession&,
                                                      MatrixView&);
    // Holds the window busy while a verified take waits for its read-back.
    void take(Click click);

    MainState& state_;
    DeviceSessions& sessions_;
    MatrixKeys& keys_;
    PageWait* read_back_ = nullptr;
};

}  // namespace kv::ui

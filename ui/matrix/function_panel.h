#pragma once

#include <QWidget>

namespace kv {
struct MainState;
struct Services;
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
    CClass_matrix_child_function(MainState& state, Services& services, MatrixKeys& keys,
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
    // Holds the window busy while a verified take waits for its read-back.
    void take(bool (*click)(MainState&, const Services&, MatrixView&));

    MainState& state_;
    Services& services_;
    MatrixKeys& keys_;
};

}  // namespace kv::ui

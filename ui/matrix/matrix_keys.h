#pragma once

#include <QPointer>
#include <array>

#include "controls/bitmap_button.h"
#include "matrix/matrix_view.h"

namespace kv::ui {

// The 28 picture buttons of the matrix page and its function panel, as the
// matrix rules see them. The page fills in its keys, the panel its buttons.
class MatrixKeys final : public MatrixView {
public:
    std::array<QPointer<BitmapButton>, 8> inputs;
    std::array<QPointer<BitmapButton>, 8> outputs;
    std::array<QPointer<BitmapButton>, 8> statuses;
    // ONE TO ALL, ONE TO ONE, LOCK, APPLY.
    std::array<QPointer<BitmapButton>, 4> functions;

    void show_input_key(int key, bool highlighted) override;
    void show_output_key(int key, bool highlighted) override;
    void show_status_key(int output, int input) override;
    void show_function_button(int button, bool highlighted) override;
    void show_lock(bool locked) override;
    void show_route_mark(int output, RouteMark mark, int wanted, int reported) override;
};

}  // namespace kv::ui

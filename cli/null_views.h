#pragma once

#include "matrix/matrix_view.h"
#include "multiview/preview.h"

namespace kv::cli {

// The command line draws no keys and no preview: the operations' pictures go
// nowhere.
class NoMatrixKeys final : public MatrixView {
public:
    void show_input_key(int, bool) override {}
    void show_output_key(int, bool) override {}
    void show_status_key(int, int) override {}
    void show_function_button(int, bool) override {}
    void show_lock(bool) override {}
};

class NoPreview final : public PreviewScreen {
public:
    void repaint_preview() override {}
};

}  // namespace kv::cli

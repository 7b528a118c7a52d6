#pragma once

namespace kv {

// The pictures of the matrix page as the matrix rules change them. The page binds
// it to its keys and panel buttons; tests record it. Keys and outputs are 1..8.
class MatrixView {
public:
    virtual ~MatrixView() = default;

    // The key's own digit, grey or green.
    virtual void show_input_key(int key, bool highlighted) = 0;
    virtual void show_output_key(int key, bool highlighted) = 0;
    // The green digit `input` (1..8) on the OUTPUT STATUS key of `output`.
    virtual void show_status_key(int output, int input) = 0;
    // Function buttons: 1 ONE TO ALL, 2 ONE TO ONE, 3 APPLY.
    virtual void show_function_button(int button, bool highlighted) = 0;
    virtual void show_lock(bool locked) = 0;
};

}  // namespace kv

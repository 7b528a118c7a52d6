#pragma once

#include <cstdint>

namespace kv {

// How an OUTPUT STATUS key marks a route the operator took and the switcher did
// not confirm (verified takes): the read-back shows another input, or no
// read-back came at all.
enum class RouteMark : std::uint8_t { None, Refused, Unconfirmed };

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
    // The mark of the OUTPUT STATUS key of `output`; `wanted` is the input the
    // take asked for, `reported` the one the read-back showed (0: none). Views
    // that draw no marks leave it alone.
    virtual void show_route_mark(int output, RouteMark mark, int wanted, int reported) {
        (void)output;
        (void)mark;
        (void)wanted;
        (void)reported;
    }
};

}  // namespace kv

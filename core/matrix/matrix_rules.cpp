/*
 * Holds the matrix page's click rules: each handler changes the page state and then tells the view
 * which pictures to show. An input click starts a fresh set of pending outputs, and output clicks
 * toggle entries in that set; nothing is sent to the switcher from here. The lock flag blocks
 * changes to the selection and the pending outputs, and the drawing helpers are shared with the
 * routing commands.
 */
#include "matrix/matrix_rules.h"

#include "protocol/matrix_texts.h"
#include "support/trace.h"

namespace kv {
namespace {

std::size_t slot(int port) {
    return static_cast<std::size_t>(port - 1);
}

bool is_function_button(int button) {
    return button >= function_button::kOneToAll && button <= function_button::kApply;
}

}  // namespace

bool is_port_number(int value) {
    return value >= 1 && value <= kMatrixPorts;
}

// The old key is greyed before the new one is lit, so selecting the same key again leaves it
// green. The value is stored even when it is no port number.
void select_input(MatrixPageState& page, MatrixView& view, std::uint8_t input) {
    if (is_port_number(page.m_matrix_input)) {
        view.show_input_key(page.m_matrix_input, false);
    }
    if (is_port_number(input)) {
        view.show_input_key(input, true);
    }
    page.m_matrix_input = input;
}

void refresh_output_images(const MatrixPageState& page, MatrixView& view, std::uint8_t input) {
    for (int j = 1; j <= kMatrixPorts; ++j) {
        const bool carries =
            page.m_matrix_applied[slot(j)] == input || page.m_matrix_pending[slot(j)] == input;
        view.show_output_key(j, carries);
    }
}

void refresh_status_images(const MatrixRow& status, MatrixView& view) {
    for (int j = 1; j <= kMatrixPorts; ++j) {
        const int input = status[slot(j)];
        // A 0 means no route is known for this output, so its key keeps the picture it has.
        if (is_port_number(input)) {
            view.show_status_key(j, input);
        }
    }
}

void reset_function_images(const MatrixPageState& page, MatrixView& view) {
    // While locked, the last used function button stays lit.
    if (page.m_matrix_lock != 0) {
        return;
    }
    view.show_function_button(function_button::kOneToAll, false);
    view.show_function_button(function_button::kOneToOne, false);
    view.show_function_button(function_button::kApply, false);
}

void select_function_button(MatrixPageState& page, MatrixView& view, std::uint8_t button) {
    trace("m_function_btn_index = %d \n", page.m_function_btn_index);
    // The index is 0 until a button is first used, so there may be no old button to grey. Greying
    // comes first so that a repeated button ends up green.
    if (is_function_button(page.m_function_btn_index)) {
        view.show_function_button(page.m_function_btn_index, false);
    }
    if (is_function_button(button)) {
        view.show_function_button(button, true);
    }
    page.m_function_btn_index = button;
}

void on_input_click(MatrixPageState& page, MatrixView& view, int key, bool panel_shown) {
    if (!is_port_number(key)) {
        return;
    }
    const auto input = static_cast<std::uint8_t>(key);
    // Clicking the input that is already selected keeps its pending outputs; moving from input 3
    // to input 5 drops them.
    if (page.m_matrix_lock == 0 && page.m_matrix_input != input) {
        // A new input starts a new edit: nothing is pending for it yet.
        page.m_matrix_pending = {};
        page.m_eMatrixState = 1;
        select_input(page, view, input);
        refresh_output_images(page, view, input);
    }
    if (panel_shown) {
        reset_function_images(page, view);
    }
}

void on_output_click(MatrixPageState& page, MatrixView& view, int key, bool panel_shown) {
    if (!is_port_number(key)) {
        return;
    }
    const std::uint8_t input = page.m_matrix_input;
    if (page.m_matrix_lock == 0 && input != 0) {
        std::uint8_t& pending = page.m_matrix_pending[slot(key)];
        // With input 3 selected, the first click on an output stores 3 and the second puts back 0.
        // The key still stays green after the second click if the output was already applied to
        // input 3.
        pending = pending == input ? 0 : input;
        refresh_output_images(page, view, input);
    }
    if (panel_shown) {
        reset_function_images(page, view);
    }
}

void on_lock_click(MatrixPageState& page, MatrixView& view) {
    // The picture is chosen from the flag before it flips: at 0 the view shows locked and the flag
    // becomes -1, and the next click shows unlocked and brings it back to 0.
    view.show_lock(page.m_matrix_lock == 0);
    page.m_matrix_lock = ~page.m_matrix_lock;
}

}  // namespace kv

#pragma once

#include <cstdint>

#include "matrix/matrix_page_state.h"
#include "matrix/matrix_view.h"

namespace kv {

// Function-panel buttons by their m_function_btn_index number.
namespace function_button {
inline constexpr std::uint8_t kNone = 0;
inline constexpr std::uint8_t kOneToAll = 1;
inline constexpr std::uint8_t kOneToOne = 2;
inline constexpr std::uint8_t kApply = 3;
}  // namespace function_button

// An input number no key has: select_input / refresh_output_images with it turn
// every key of the row grey.
inline constexpr std::uint8_t kNoKey = 200;

bool is_port_number(int value);

// The old selected INPUT key turns grey, key `input` (if 1..8) green; then it
// becomes the selection.
void select_input(MatrixPageState& page, MatrixView& view, std::uint8_t input);

// OUTPUT key j is green while the output was applied to, or is pending for,
// `input`; grey otherwise.
void refresh_output_images(const MatrixPageState& page, MatrixView& view, std::uint8_t input);

// OUTPUT STATUS key j shows the green digit of the input the switcher's output j
// carries (`status`: its session's routes); a value outside 1..8 leaves the key
// as it is.
void refresh_status_images(const MatrixRow& status, MatrixView& view);

// While unlocked, ONE TO ALL, ONE TO ONE and APPLY turn grey; the remembered
// index stays.
void reset_function_images(const MatrixPageState& page, MatrixView& view);

// The last function used is the green one.
void select_function_button(MatrixPageState& page, MatrixView& view, std::uint8_t button);

// Operator clicks on the routing keys. `panel_shown`: the function panel is in
// the page's panel area.
void on_input_click(MatrixPageState& page, MatrixView& view, int key, bool panel_shown);
void on_output_click(MatrixPageState& page, MatrixView& view, int key, bool panel_shown);

// LOCK: flips the picture and the flag, locked or not.
void on_lock_click(MatrixPageState& page, MatrixView& view);

}  // namespace kv

#pragma once

#include <cstdint>

#include "protocol/matrix_texts.h"

namespace kv {

// What the matrix page keeps between the operator's clicks: the input picked,
// the outputs toggled for it, the routes this page applied (which OUTPUT keys
// light), the function button last used, the LOCK flag. Screen state: the
// switcher's own routes are its session's.
struct MatrixPageState {
    // 0 until the operator first picks an input, then 1 for the rest of the run.
    std::int32_t m_eMatrixState = 0;
    std::uint8_t m_matrix_input = 0;  // 1..8; 0 none
    MatrixRow m_matrix_applied{};
    MatrixRow m_matrix_pending{};
    std::uint8_t m_function_btn_index = 0;
    // LOCK: 0 unlocked, any other value locked (LOCK toggles all bits).
    std::int32_t m_matrix_lock = 0;
};

}  // namespace kv

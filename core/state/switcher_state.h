#pragma once

#include "protocol/matrix_texts.h"

namespace kv {

// What the panel knows of a switcher: per output (element j is output j + 1)
// the input it carries as last read back or last commanded; 0 where none was
// reported.
struct SwitcherState {
    MatrixRow routes{};

    friend bool operator==(const SwitcherState&, const SwitcherState&) = default;
};

}  // namespace kv

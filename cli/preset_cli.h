#pragma once

#include "command.h"

namespace kv::cli {

// matrix preset recall PRESET [--dry-run] [--verify]: a switcher preset the
// panel saved (by its name) or any preset or backup file, recalled as the
// panel recalls it.
Command matrix_preset_command();

}  // namespace kv::cli

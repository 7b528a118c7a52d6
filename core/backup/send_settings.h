#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "app/main_state.h"
#include "ports/services.h"
#include "backup/set_commands.h"
#include "matrix/matrix_view.h"
#include "multiview/preview.h"

namespace kv::backup {

// Sends set commands to the selected device over the connection mode's link,
// each through the operation the panel's own page uses for it, so the record,
// the preview and the pictures follow exactly as they do there. Each returns
// whether its command went out; a value outside its range sends nothing.

bool send_multiview_command(MainState& state, const Services& services, PreviewScreen& screen,
                            const MultiviewCommand& command);

// Routes are made as the operator makes them: the input is picked, then the
// outputs, then the routing text goes out.
bool send_matrix_command(MainState& state, const Services& services, MatrixView& view,
                         const MatrixCommand& command);

struct SendReport {
    std::size_t sent = 0;                  // commands that went out
    std::optional<std::size_t> failed_at;  // the first one that did not
};

// Sends the list in order and stops at the first command that does not go out.
// When the list ends by locking the unit, that last command is still tried, so
// a unit unlocked for the restore is not left unlocked.
SendReport send_multiview_commands(MainState& state, const Services& services,
                                   PreviewScreen& screen,
                                   const std::vector<MultiviewCommand>& commands);
SendReport send_matrix_commands(MainState& state, const Services& services, MatrixView& view,
                                const std::vector<MatrixCommand>& commands);

}  // namespace kv::backup

#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

#include "backup/set_commands.h"
#include "matrix/matrix_page_state.h"
#include "matrix/matrix_view.h"
#include "matrix/route_expectation.h"
#include "multiview/multiview_page_state.h"
#include "multiview/preview.h"
#include "session/device_session.h"

namespace kv::backup {

// Sends set commands to a unit over its session's link, each through the
// operation the panel's own page uses for it, so the unit's state, the page's
// state, the preview and the pictures follow exactly as they do there. Each
// returns whether its command went out; a value outside its range sends nothing.

bool send_multiview_command(DeviceSession& unit, MultiviewPageState& page, PreviewScreen& screen,
                            const MultiviewCommand& command);

// The same commands with no page: the unit's state follows and nothing is
// drawn (the command line, a gateway).
bool send_to_unit(DeviceSession& unit, const MultiviewCommand& command);
// The routing text the page would send for the command, and the routes it
// asked for once it went out.
std::optional<RouteExpectation> send_to_switcher(DeviceSession& switcher,
                                                 const MatrixCommand& command);

// Routes are made as the operator makes them: the input is picked, then the
// outputs, then the routing text goes out. The routes it asked for, once it
// went out.
std::optional<RouteExpectation> send_matrix_command(MatrixPageState& page, DeviceSession& switcher,
                                                    MatrixView& view, const MatrixCommand& command);

struct SendReport {
    std::size_t sent = 0;                  // commands that went out
    std::optional<std::size_t> failed_at;  // the first one that did not
};

// Sends the list in order and stops at the first command that does not go out.
// When the list ends by locking the unit, that last command is still tried, so
// a unit unlocked for the restore is not left unlocked.
SendReport send_multiview_commands(DeviceSession& unit, MultiviewPageState& page,
                                   PreviewScreen& screen,
                                   const std::vector<MultiviewCommand>& commands);
// `after_each`, when given, hears the routes of each text that went out, before
// the next is sent (a verified take reads them back there).
// The same lists with no page (send_to_unit, send_to_switcher one by one).
SendReport send_to_unit(DeviceSession& unit, const std::vector<MultiviewCommand>& commands);
SendReport send_to_switcher(DeviceSession& switcher, const std::vector<MatrixCommand>& commands);

SendReport send_matrix_commands(
    MatrixPageState& page, DeviceSession& switcher, MatrixView& view,
    const std::vector<MatrixCommand>& commands,
    const std::function<void(const RouteExpectation&)>& after_each = {});

}  // namespace kv::backup

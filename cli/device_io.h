#pragma once

#include <vector>

#include "backup/set_commands.h"
#include "backup/snapshot.h"
#include "report.h"
#include "session.h"

namespace kv::cli {

// The exchanges every command group shares, each through the core's own
// operations on the addressed device. Each returns kExitOk or the failure's
// exit code once the report has the reason.

// "the multiviewer at 127.0.0.1:7000", "the device on /dev/pts/3".
std::string device_words(const Session& session, const char* kind);

// The route read-back; the routes land in the device session's switcher state.
int read_matrix(Session& session, Report& report);

// The get-all-data read-back; the unit's whole state lands in the session.
// Only a complete reply is taken: an incomplete one is no reply (exit 3).
// A request that never reached the link is exit 6, for every read here.
int read_multiviewer(Session& session, Report& report);

// What the last read_multiviewer of the addressed unit reported, with the
// values no table holds kept as the unit sent them (what a state, a backup and
// a restore's comparison use).
backup::MultiviewSnapshot multiviewer_snapshot(Session& session);

// Sends the commands in order, saying each as it goes ("sent: ...") and
// listing them under "sent" in the JSON result.
int send_matrix(Session& session, Report& report,
                const std::vector<backup::MatrixCommand>& commands);
int send_multiviewer(Session& session, Report& report,
                     const std::vector<backup::MultiviewCommand>& commands);

// A command that went out, for the text and JSON reports.
void report_sent(Report& report, const std::string& description);

}  // namespace kv::cli

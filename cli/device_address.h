#pragma once

#include <QJsonObject>
#include <optional>

#include "app/device_search.h"

#include "command.h"
#include "options.h"
#include "report.h"
#include "session.h"

namespace kv::cli {

// Each returns kExitOk, or the failure's exit code once the report has the
// reason.

// Opens the serial port the options named: a port that does not exist is a
// device not found, one that cannot be opened is busy.
int open_serial(Session& session, Report& report);

// The local UDP port must be free before a network command binds it; a port of
// 0 always is.
int check_local_port(Session& session, Report& report);

// Opens the link and selects the device the options named, as the panel's
// search and device list would have: by address, by a search for its list name
// (network or serial), or the device on the serial port. A device found by name
// must be of the kind the command drives.
int address_device(Session& session, Report& report, const DeviceRequest& request, DeviceUse use);

// The network search as the panel runs it: switchers only, multiviewers too
// with --lan, only sound replies with --strict; listening --timeout long, sent
// again up to --retries times while nothing (or no device named `name`)
// answered; with --first it ends once `name` answered. A batch's searches are
// remembered: a search already made is not sent again. None when its socket
// could not be opened (the operator's message says so).
std::optional<NetworkListing> search_network(Session& session, const std::string& name = "");

// The serial line's search, on the same terms (--timeout, --retries, a batch's
// memory). None when nothing answered.
std::optional<SerialDiscovery> search_serial(Session& session);

// The addressed device for the JSON report.
QJsonObject device_json(const Session& session);

}  // namespace kv::cli

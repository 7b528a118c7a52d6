/*
 * Carries out a command's traffic with the selected device and turns the outcome into report text
 * and an exit code. The two reads clear the session's picture of the device, ask for it anew and
 * tell a request that never left from one without a usable reply. A complete multiviewer reply is
 * also kept as a snapshot beside the unit's state, for multiviewer_snapshot to hand out while the
 * two still agree. The two sends pass a whole list on and then report what went out, up to the
 * first failure.
 */
#include "device_io.h"

#include <QJsonArray>
#include <map>

#include "backup/send_settings.h"
#include "exit_codes.h"
#include "matrix/route_read_back.h"
#include "multiview/complete_read_back.h"
#include "multiview/multiview_read_back.h"

namespace kv::cli {
namespace {

std::string bound_words(int bound_ms) {
    return "within " + std::to_string(bound_ms) + " ms";
}

LinkKind link_of(const Session& session) {
    return session.on_serial() ? LinkKind::Serial : LinkKind::Network;
}

// A closed serial port is named ahead of the last operator message, and with neither the sentence
// ends without a reason.
int not_sent(Session& session, Report& report, const std::string& what) {
    std::string why;
    if (session.on_serial() && !session.links.serial.port().is_open()) {
        why = ": the serial port closed";
    } else if (!session.messages.last_error.empty()) {
        why = ": " + session.messages.last_error;
    }
    return report.fail(kExitNotSent, "could not send " + what + why);
}

// An empty outcome compares unequal to Taken, so it counts as not taken.
bool taken(const std::optional<AskOutcome>& outcome) {
    return outcome == AskOutcome::Taken;
}

// What each unit's last complete reply said, values outside the tables
// included, which the session's MultiviewUnit cannot hold; kept with the
// unit's state it was taken beside, so it is never used once that changed.
struct Reported {
    // A copy, compared with the live unit before the snapshot is used.
    MultiviewUnit unit;
    backup::MultiviewSnapshot snapshot;
};

// Lives as long as the process, so an entry can outlast its session, and in a batch, with one
// Session a command, a later one may lie at the same address. That is why a read erases its entry
// first and a lookup compares the state.
std::map<const DeviceSession*, Reported>& reported_snapshots() {
    static std::map<const DeviceSession*, Reported> snapshots;
    return snapshots;
}

// What went out of a list that stopped at `sent`, for the report.
int report_list(Session& session, Report& report, const std::vector<std::string>& described,
                const backup::SendReport& sent) {
    // Without a failure this is the full size, so the loop reports the whole list.
    const std::size_t failed = sent.failed_at.value_or(described.size());
    for (std::size_t i = 0; i < failed; ++i) {
        report_sent(report, described[i]);
    }
    if (!sent.failed_at) {
        // Leaving here also keeps described[failed] below within range.
        return kExitOk;
    }
    // A list that ends by locking the unit tries that last command even after a
    // failure.
    if (sent.sent > failed) {
        // With five commands and a failure at index 2, two went out before it; a count of 3 means
        // the closing command got through too, and it is reported after those two.
        report_sent(report, described.back());
    }
    return not_sent(session, report, described[failed]);
}

// Keeps the order of the commands, because report_list uses the send's failure index on these
// words.
template <typename Command>
std::vector<std::string> described(const std::vector<Command>& commands) {
    std::vector<std::string> words;
    for (const Command& c : commands) {
        words.push_back(backup::describe(c));
    }
    return words;
}

}  // namespace

std::string device_words(const Session& session, const char* kind) {
    if (session.on_serial()) {
        return std::string("the ") + kind + " on " + session.link.serial_path;
    }
    // Without a device in the target the address reads "?", so the words can still go into an
    // error message.
    const DeviceRecord* record =
        session.target && session.target->device ? &*session.target->device : nullptr;
    const std::string address = record ? std::string(record->address_text()) : "?";
    return std::string("the ") + kind + " at " + address + ":" +
           std::to_string(session.services.udp.device_port);
}

int read_matrix(Session& session, Report& report) {
    DeviceSession& switcher = session.device();
    // Cleared first, so a failed read does not leave earlier routes looking like current ones.
    switcher.switcher = {};
    const auto outcome = read_routes(switcher);
    if (taken(outcome)) {
        return kExitOk;
    }
    // No outcome at all is treated like NotSent; whatever remains after this means the request
    // went out and no reply was taken in time.
    if (!outcome || *outcome == AskOutcome::NotSent) {
        return not_sent(session, report,
                        "the route read-back to " + device_words(session, "matrix switcher"));
    }
    return report.fail(kExitNoReply, "no reply from " + device_words(session, "matrix switcher") +
                                         " " +
                                         bound_words(route_read_back_bound_ms(link_of(session))));
}

int read_multiviewer(Session& session, Report& report) {
    DeviceSession& unit = session.device();
    unit.multiviewer = {};
    // Goes together with the reset above: after a failed read, multiviewer_snapshot must not find
    // the reply of an earlier one.
    reported_snapshots().erase(&unit);
    const CompleteReadBack read = read_back_complete_multiview(unit);
    if (read.taken()) {
        // Taken after the read has filled the unit, so the copy and the live state start out
        // equal.
        reported_snapshots()[&unit] = {
            unit.multiviewer, backup::multiview_snapshot_of(unit.multiviewer, *read.reply)};
        return kExitOk;
    }
    const std::string device = device_words(session, "multiviewer");
    if (read.not_sent()) {
        return not_sent(session, report, "the get-all-data request to " + device);
    }
    // With 40 bytes counted and 90 declared, the message says 40 of the 90 came; with 40 and 40
    // the frame arrived whole but is itself too short for the last field.
    if (read.incomplete_count > 0) {
        // Nothing of an incomplete reply is shown, kept or compared: its missing
        // fields would read as a unit that holds zeros.
        const std::string what =
            read.incomplete_declared > read.incomplete_count
                ? std::to_string(read.incomplete_count) + " of the " +
                      std::to_string(read.incomplete_declared) + " bytes its frame declares came"
                : "its frame declares " + std::to_string(read.incomplete_declared) +
                      " bytes, whose data ends before the last field (byte " +
                      std::to_string(all_data_reply::kLastFieldAt) + ")";
        return report.fail(kExitNoReply, "no complete reply from " + device + ": " + what);
    }
    return report.fail(kExitNoReply,
                       "no reply from " + device + " " +
                           bound_words(multiview_read_back_bound_ms(link_of(session))));
}

backup::MultiviewSnapshot multiviewer_snapshot(Session& session) {
    DeviceSession& unit = session.device();
    const auto it = reported_snapshots().find(&unit);
    // Any change to the unit since the read makes the kept snapshot stale; the snapshot is then
    // built from the unit alone, without the values outside the tables.
    if (it != reported_snapshots().end() && it->second.unit == unit.multiviewer) {
        return it->second.snapshot;
    }
    return backup::multiview_snapshot_of(unit.multiviewer);
}

void report_sent(Report& report, const std::string& description) {
    report.line("sent: " + description);
    // toArray returns a copy, empty when the key is not there yet, so the grown array has to be
    // written back.
    QJsonArray sent = report.result()["sent"].toArray();
    sent.append(to_qstring(description));
    report.result()["sent"] = sent;
}

int send_matrix(Session& session, Report& report,
                const std::vector<backup::MatrixCommand>& commands) {
    // The send is over before report_list starts, so the "sent:" lines appear after the traffic
    // and not during it.
    return report_list(session, report, described(commands),
                       backup::send_to_switcher(session.device(), commands));
}

int send_multiviewer(Session& session, Report& report,
                     const std::vector<backup::MultiviewCommand>& commands) {
    return report_list(session, report, described(commands),
                       backup::send_to_unit(session.device(), commands));
}

}  // namespace kv::cli

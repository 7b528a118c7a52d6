/*
 * Runs the exchanges with the device that address_device has selected, and turns their outcome
 * into report lines and exit codes. Reads clear the matching part of MainState first and leave the
 * answer there for the caller. Sends go through the backup module's command types, and each
 * command that went out is recorded by report_sent, so after a failure the report still shows what
 * the device was sent.
 */
#include "device_io.h"

#include <QJsonArray>

#include "backup/send_settings.h"
#include "exit_codes.h"
#include "matrix/route_read_back.h"
#include "multiview/multiview_read_back.h"
#include "null_views.h"

namespace kv::cli {
namespace {

std::string bound_words(int bound_ms) {
    return "within " + std::to_string(bound_ms) + " ms";
}

// Picks the likeliest reason: a serial port that has closed comes first, then the last error
// message. With neither, the sentence ends after the command's description.
int not_sent(Session& session, Report& report, const std::string& what) {
    std::string why;
    if (session.state.m_eState == kModeSerial && !session.state.m_comm.is_open()) {
        why = ": the serial port closed";
    } else if (!session.messages.last_error.empty()) {
        why = ": " + session.messages.last_error;
    }
    return report.fail(kExitNotSent, "could not send " + what + why);
}

}  // namespace

// Reads the link from the session, so the wording follows the mode in use. A missing selection
// shows as "?" in place of the address.
std::string device_words(const Session& session, const char* kind) {
    if (session.state.m_eState == kModeSerial) {
        return std::string("the ") + kind + " on " + session.link.serial_path;
    }
    const DeviceRecord* record = selected_device(session.state);
    const std::string address = record ? std::string(record->address_text()) : "?";
    return std::string("the ") + kind + " at " + address + ":" +
           std::to_string(session.services.udp.device_port);
}

int read_matrix(Session& session, Report& report) {
    NoMatrixKeys keys;
    // Emptied first, so that routes from an earlier read cannot pass for this one's answer.
    session.state.m_matrix_status = {};
    if (read_routes(session.state, session.services, keys)) {
        return kExitOk;
    }
    return report.fail(kExitNoReply,
                       "no reply from " + device_words(session, "matrix switcher") + " " +
                           bound_words(route_read_back_bound_ms(session.state.m_eState)));
}

int read_multiviewer(Session& session, Report& report) {
    MainState& state = session.state;
    // All three are reset together because the reply fills them together; a value left from before
    // would otherwise mix with the new state.
    state.m_all_16_view_page_data = initial_multiview_record();
    state.m_umd_string = {};
    state.m_window_source = {};
    if (read_back_multiview(state, session.services)) {
        return kExitOk;
    }
    return report.fail(kExitNoReply, "no reply from " + device_words(session, "multiviewer") + " " +
                                         bound_words(multiview_read_back_bound_ms(state.m_eState)));
}

// result()["sent"] yields a copy, and an empty array on the first call, so the longer array has to
// be stored back.
void report_sent(Report& report, const std::string& description) {
    report.line("sent: " + description);
    QJsonArray sent = report.result()["sent"].toArray();
    sent.append(to_qstring(description));
    report.result()["sent"] = sent;
}

// Stops at the first command that fails. Those before it are already reported, and the rest are
// not tried. An empty list succeeds.
int send_matrix(Session& session, Report& report,
                const std::vector<backup::MatrixCommand>& commands) {
    NoMatrixKeys keys;
    for (const backup::MatrixCommand& command : commands) {
        if (!backup::send_matrix_command(session.state, session.services, keys, command)) {
            return not_sent(session, report, backup::describe(command));
        }
        report_sent(report, backup::describe(command));
    }
    return kExitOk;
}

int send_multiviewer(Session& session, Report& report,
                     const std::vector<backup::MultiviewCommand>& commands) {
    NoPreview preview;
    const backup::SendReport sent =
        backup::send_multiview_commands(session.state, session.services, preview, commands);
    // Without a failure this is the list's size, so the loop reports every command; otherwise it
    // reports those before the failed one.
    const std::size_t failed = sent.failed_at.value_or(commands.size());
    for (std::size_t i = 0; i < failed; ++i) {
        report_sent(report, backup::describe(commands[i]));
    }
    if (!sent.failed_at) {
        return kExitOk;
    }
    // A count above the failed index means that one more command went out after the failure, taken
    // to be the list's last. With five commands, failed_at 2 and sent 3, commands 0, 1 and 4 are
    // reported as sent and command 2 as the failure.
    if (sent.sent > failed) {
        report_sent(report, backup::describe(commands.back()));
    }
    return not_sent(session, report, backup::describe(commands[failed]));
}

}  // namespace kv::cli

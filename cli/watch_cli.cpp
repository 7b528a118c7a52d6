// matrix watch / multiviewer watch: follow one device and say each change as
// one JSON line, for a script that reacts to what an operator (or another
// program) does to the device.
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <csignal>
#include <cstdio>
#include <thread>

#include "backup/snapshot.h"
#include "backup/snapshot_file.h"
#include "command.h"
#include "device_address.h"
#include "exit_codes.h"
#include "matrix/route_read_back.h"
#include "multiview/multiview_read_back.h"
#include "options.h"
#include "protocol/commands.h"
#include "state_output.h"

namespace kv::cli {
namespace {

// Limits and default for --interval, in milliseconds; the longest is one hour. The message in
// check_watch() is built from these, but the option's help text repeats the numbers and must be
// changed along with them.
constexpr long kMinIntervalMs = 200;
constexpr long kMaxIntervalMs = 3600000;
constexpr long kDefaultIntervalMs = 1000;
// As the panel's watch judges a device: one look without a reply can be a lost
// datagram, two in a row are silence.
constexpr int kMissesForSilence = 2;
// How often a wait between looks checks whether it was told to stop.
constexpr int kStopCheckMs = 20;

// The type the language lets a signal handler write. The handler sets it, and the watch loop and
// its pauses poll it.
volatile std::sig_atomic_t g_stop = 0;

// Only sets the flag, since printing or allocating is not allowed in a signal handler. The loop
// does the actual ending, so the closing counts are still reported.
extern "C" void on_stop_signal(int) {
    g_stop = 1;
}

// SIGINT and SIGTERM end the watch between two looks; a look under way runs to
// its bound first.
void catch_stop_signals() {
    // Cleared first, so that a stop left over from an earlier watch in the same process does not
    // end this one before its first look.
    g_stop = 0;
    struct sigaction action {};
    action.sa_handler = on_stop_signal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

const QCommandLineOption kInterval{
    "interval", "Milliseconds from the end of one look to the next: 200..3600000 (default 1000).",
    "ms"};
const QCommandLineOption kExitOnSilence{
    "exit-on-silence", "End with exit status 3 once the device no longer answers."};

// The default when the option is absent, and none when its value is no number within the limits.
// The argument check and the run both read the interval here, so they cannot disagree.
std::optional<long> interval_of(const Invocation& call) {
    if (!call.options.isSet(kInterval)) {
        return kDefaultIntervalMs;
    }
    return read_number(call.options.value(kInterval), kMinIntervalMs, kMaxIntervalMs);
}

std::optional<std::string> check_watch(const Invocation& call) {
    if (!interval_of(call)) {
        return "--interval " + call.options.value(kInterval).toStdString() + ": wants " +
               std::to_string(kMinIntervalMs) + ".." + std::to_string(kMaxIntervalMs) + " ms";
    }
    return std::nullopt;
}

// One look at the device: what it reports, or none when it did not answer.
using Look = std::optional<QJsonObject>(Session&);

// The stored state is cleared before asking, so a look never passes off routes from an earlier one
// as new. Only "routes" is taken from the snapshot, so nothing else in it can count as a change.
std::optional<QJsonObject> look_at_switcher(Session& session) {
    DeviceSession& switcher = session.device();
    switcher.switcher = {};
    if (read_routes(switcher) != AskOutcome::Taken) {
        return std::nullopt;
    }
    const QJsonObject snapshot = snapshot_object(
        backup::matrix_snapshot_json(backup::matrix_snapshot_of(switcher.switcher)));
    QJsonObject seen;
    seen["routes"] = snapshot["routes"];
    return seen;
}

// Works as look_at_switcher() does, clearing first and then reading, but keeps the whole snapshot,
// so a difference in any of its fields counts as a change.
std::optional<QJsonObject> look_at_unit(Session& session) {
    DeviceSession& unit = session.device();
    unit.multiviewer = {};
    if (read_back_multiview(unit) != AskOutcome::Taken) {
        return std::nullopt;
    }
    QJsonObject seen;
    seen["state"] = snapshot_object(
        backup::multiview_snapshot_json(backup::multiview_snapshot_of(unit.multiviewer)));
    return seen;
}

// Time, device and the answering flag go into a copy. The caller compares looks without them;
// otherwise the time alone would make each look differ from the last.
void print_change(const Session& session, const QJsonObject& seen, bool answering) {
    QJsonObject line = seen;
    line["time"] = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
    line["device"] = device_json(session);
    line["answering"] = answering;
    const QByteArray text = QJsonDocument(line).toJson(QJsonDocument::Compact);
    std::fwrite(text.constData(), 1, static_cast<std::size_t>(text.size()), stdout);
    std::fputc('\n', stdout);
    // Standard output into a pipe is usually buffered in blocks, so without the flush a script
    // would see a change long after it happened.
    std::fflush(stdout);
}

// Sleeps `ms`, or less once told to stop.
void pause_unless_stopped(long ms) {
    // Sleeps in short slices so that a stop is noticed within about one of them. A pause of 250 ms
    // is twelve slices of 20 and a last one of 10.
    for (long slept = 0; slept < ms && g_stop == 0; slept += kStopCheckMs) {
        std::this_thread::sleep_for(
            std::chrono::milliseconds(std::min<long>(kStopCheckMs, ms - slept)));
    }
}

// Looks, compares with what was last said, and pauses until told to stop. The look is a template
// argument, so each instance is a plain function with the signature a Command's run pointer takes.
// If the device answers, misses two looks and answers again with the same routes, three lines are
// printed: the first answer, the silence and the return.
template <Look look>
int run_watch(Session& session, Report& report, const Invocation& call) {
    const long interval_ms = interval_of(call).value_or(kDefaultIntervalMs);
    const bool exit_on_silence = call.options.isSet(kExitOnSilence);
    // Keeps the JSON object at the end of the run on one line, like the change lines before it.
    report.set_compact(true);
    catch_stop_signals();

    std::optional<QJsonObject> last;  // what was last said
    std::optional<bool> answering;    // none before the first judgement
    int misses = 0;
    int changes = 0;
    int looks = 0;
    while (g_stop == 0) {
        const std::optional<QJsonObject> seen = look(session);
        ++looks;
        if (seen) {
            misses = 0;
            // An empty `answering` differs from true, so the first answer is printed. So is the
            // first answer after a silence, even when the state is the same as before it.
            if (answering != true || seen != last) {
                print_change(session, *seen, true);
                ++changes;
                last = seen;
            }
            // A single miss changes nothing, and an answer sets the count back to 0. The silence
            // is said once, since later misses find `answering` already false. A device that never
            // answered is reported too, after its second miss, because an empty `answering` also
            // differs from false.
            answering = true;
        } else if (++misses >= kMissesForSilence && answering != false) {
            print_change(session, {}, false);
            ++changes;
            answering = false;
            // Checked only after the silence line is printed, so the reader of the stream learns
            // of the silence before the run ends.
            if (exit_on_silence) {
                report.result()["changes"] = changes;
                report.result()["looks"] = looks;
                return report.fail(kExitNoReply, "the device stopped answering");
            }
        }
        // Starts when the look is over, so a slow look pushes the next one back and looks never
        // overlap. A missed look is followed by the same pause.
        pause_unless_stopped(interval_ms);
    }
    report.result()["changes"] = changes;
    report.result()["looks"] = looks;
    return kExitOk;
}

bool is_switcher_type(std::uint8_t type) {
    return type == device_type::kMatrix81 || type == device_type::kMatrix82;
}

// The kind is told by the search's answer; an address alone does not tell it.
std::optional<std::string> check_either_watch(const Invocation& call) {
    if (auto problem = check_watch(call)) {
        return problem;
    }
    // Without --ip the type comes from a search, so there is nothing to ask of the options.
    if (!is_set(call.options, "ip")) {
        return std::nullopt;
    }
    const auto type = is_set(call.options, "type")
                          ? read_number(call.options.value("type"), 0, 255, /*hex=*/true)
                          : std::nullopt;
    // A --type that is absent, unreadable or of another kind gets the same message. Reading it
    // within 0..255 is what makes the cast to a byte lossless.
    if (!type || (!is_switcher_type(static_cast<std::uint8_t>(*type)) &&
                  *type != device_type::kMultiviewer)) {
        return std::string(
            "watch --ip wants --type 0x82 (a matrix switcher) or 0xA1 (a multiviewer); "
            "or use matrix watch / mv watch");
    }
    return std::nullopt;
}

// Finds the device type, then hands over to the watch for that kind. On the network the type comes
// from the addressed target, which must be set before this runs.
int run_either_watch(Session& session, Report& report, const Invocation& call) {
    std::uint8_t type = 0;
    if (session.on_serial()) {
        // Without --name nobody has asked the line who is there yet.
        if (session.serial_name.empty() && session.serial_type == 0) {
            const auto found = search_serial(session);
            if (!found) {
                return report.fail(kExitNotFound,
                                   "no device answered on " + session.link.serial_path);
            }
            // Stored in the session before device_json() is called, since that builds the device
            // entry from the session.
            session.serial_name = found->name;
            session.serial_type = found->device_type;
            report.set_device(device_json(session));
        }
        type = session.serial_type;
    } else {
        type = session.target->device->device_type;
    }
    if (type == device_type::kMultiviewer) {
        return run_watch<look_at_unit>(session, report, call);
    }
    if (is_switcher_type(type)) {
        return run_watch<look_at_switcher>(session, report, call);
    }
    // Room for "0x", two digits and the closing zero; a one-byte type never needs more digits.
    char hex[8];
    std::snprintf(hex, sizeof hex, "0x%02X", type);
    return report.fail(
        kExitNotFound,
        std::string("the device is no matrix switcher or multiviewer (device type ") + hex + ")");
}

// Builds the parts the three watch commands share. `what` is placed inside the JSON example of the
// help text, so it has to read as a continuation of that object.
Command watch_command(const QString& group, DeviceUse use, const QString& what,
                      int (*run)(Session&, Report&, const Invocation&)) {
    const QString details =
        "Reads the device every --interval milliseconds and prints one JSON line (whatever "
        "--json says) each time what it reports changes: {\"time\", \"device\", \"answering\": "
        "true, " +
        what +
        "}, the first when it first answers; {\"time\", \"device\", \"answering\": false} once "
        "it missed two looks in a row. Runs until SIGINT or SIGTERM (exit status 0); with "
        "--exit-on-silence it ends with exit status 3 once the device went silent.";
    return Command{group,
                   "watch",
                   "",
                   "Print a JSON line for each change until interrupted.",
                   details,
                   use,
                   0,
                   0,
                   {kInterval, kExitOnSilence},
                   run,
                   &check_watch};
}

}  // namespace

std::vector<Command> watch_commands() {
    Command either = watch_command(
        "", DeviceUse::Either,
        "\"routes\" for a matrix switcher, \"state\" for a multiviewer (as matrix watch and mv "
        "watch give them)",
        &run_either_watch);
    either.details +=
        " The kind is the one the search (--name, or the serial line's answer) reports; with "
        "--ip, --type says it.";
    // Replaces the plain interval check, which check_either_watch() runs first itself, so
    // --interval is still checked here.
    either.check = &check_either_watch;
    return {either,
            watch_command("matrix", DeviceUse::Matrix,
                          "\"routes\": [{\"output\", \"input\"}, ...] (8 entries)",
                          &run_watch<look_at_switcher>),
            watch_command("multiviewer", DeviceUse::Multiviewer,
                          "\"state\": the state as \"mv state --json\" gives it",
                          &run_watch<look_at_unit>)};
}

}  // namespace kv::cli

// matrix|multiviewer backup FILE, restore FILE [--dry-run].
#include <QJsonArray>

#include <cstdio>
#include <iostream>

#include "backup/snapshot_diff.h"
#include "backup/snapshot_file.h"
#include "command.h"
#include "device_io.h"
#include "exit_codes.h"
#include "state_output.h"
#include "support/bounded_read.h"

namespace kv::cli {
namespace {

using namespace backup;

// Load and save failures both end here: the kind of problem goes into the result under
// "file_problem" beside the message, and the exit code comes back so that a caller can return it
// directly.
int file_problem(Report& report, const std::string& message, FileProblem problem) {
    report.result()["file_problem"] = problem_name(problem);
    return report.fail(kExitFileProblem, message);
}

// "-" names standard input for a restore and standard output for a backup, so
// a backup can go through a pipe.
bool is_standard_stream(const std::string& path) {
    // The match is exact, so "./-" still names an ordinary file called "-".
    return path == "-";
}

// The file as the messages name it.
std::string shown(const std::string& path) {
    // Fit for a restore's messages only, since for a backup "-" means standard output. save()
    // therefore prints the path itself, on a branch that "-" never reaches.
    return is_standard_stream(path) ? "standard input" : path;
}

// `what` is a noun phrase that completes "saved ... to FILE"; each kind supplies its own as
// kSaved.
int save(Report& report, const std::string& path, const std::string& text, const char* what) {
    if (is_standard_stream(path)) {
        // Standard output carries the file and nothing else, so it can be kept
        // as it comes.
        if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() ||
            std::fflush(stdout) != 0) {
            return file_problem(report, "cannot write standard output", FileProblem::NotWritten);
        }
        report.result()["file"] = to_qstring(path);
        return kExitOk;
    }
    // A value here means failure and holds the message; an empty result means the file was
    // written.
    if (const auto problem = save_text_file(path, text)) {
        return file_problem(report, *problem, FileProblem::NotWritten);
    }
    report.line(std::string("saved ") + what + " to " + path);
    report.result()["file"] = to_qstring(path);
    return kExitOk;
}

// One template serves both kinds of device, because the command's type selects the describe()
// overload. The array keeps the order of the command list.
template <typename Command>
QJsonArray described(const std::vector<Command>& commands) {
    QJsonArray list;
    for (const Command& c : commands) {
        list.append(to_qstring(describe(c)));
    }
    return list;
}

// What a restore will do, said before anything is sent.
template <typename Change, typename Command>
void report_plan(Report& report, const std::string& path, const std::vector<Change>& changes,
                 const std::vector<Command>& commands, bool dry_run) {
    report.result()["file"] = to_qstring(path);
    // On a dry run, or when there is nothing to send, run_restore never reaches the sending step,
    // so "sent" stays an empty array rather than being absent.
    report.result()["dry_run"] = dry_run;
    report.result()["sent"] = QJsonArray();  // filled as the commands go out
    if (changes.empty()) {
        report.line("no changes: the unit already holds what " + shown(path) + " holds");
    } else {
        report.line("changes:");
    }
    report_changes(report, "changes", changes);
    report.result()["commands"] = described(commands);
    // The result lists the commands on every restore, but as text lines they appear here only on a
    // dry run.
    if (dry_run) {
        for (const Command& c : commands) {
            report.line("would send: " + describe(c));
        }
    }
}

// After the commands went out: the unit's own word on whether it took them.
int report_check(Report& report, const std::vector<FieldChange>& left) {
    // `left` holds the fields that still differ from the file. None gives "verified" true and
    // kExitOk; two give "verified" false, kExitMismatch and a message ending in "(2 differ)".
    report.result()["verified"] = left.empty();
    if (left.empty()) {
        report_changes(report, "differences", left);
        report.line("read back: the unit matches the file");
        return kExitOk;
    }
    report.line("read back: the unit differs from the file:");
    report_changes(report, "differences", left);
    return report.fail(kExitMismatch, "the unit did not take every setting (" +
                                          std::to_string(left.size()) + " differ)");
}

// What the two kinds of device differ in for a backup and a restore: how the
// unit is read, what a snapshot of it is, and how its commands go out.
struct MatrixKind {
    using Snapshot = MatrixSnapshot;
    static constexpr const char* kSaved = "the routes";
    // Must run before now(), which builds its snapshot from what the session holds and asks the
    // unit nothing itself.
    static int read(Session& s, Report& r) { return read_matrix(s, r); }
    static Snapshot now(Session& s) { return matrix_snapshot_of(s.device().switcher); }
    static std::string json(const Snapshot& snapshot) { return matrix_snapshot_json(snapshot); }
    static auto load(const std::string& path) { return load_matrix_snapshot(path); }
    static auto parse(std::string_view text) { return parse_matrix_snapshot(text); }
    // Direction matters here and in commands(): `from` is the unit's present state and `to` is the
    // file's. Swapped, the restore would work out how to turn the file's state into the unit's.
    static auto changes(const Snapshot& from, const Snapshot& to) {
        return matrix_changes(from, to);
    }
    static auto commands(const Snapshot& from, const Snapshot& to) {
        return matrix_commands(from, to);
    }
    template <typename Commands>
    static int send(Session& s, Report& r, const Commands& commands) {
        return send_matrix(s, r, commands);
    }
};

// Offers the same member names as MatrixKind, because load_file, run_backup and run_restore call
// them through their template parameter. A step added to one kind for those templates is needed in
// the other too, or its instantiation does not compile.
struct MultiviewerKind {
    using Snapshot = MultiviewSnapshot;
    static constexpr const char* kSaved = "the multiviewer's state";
    static int read(Session& s, Report& r) { return read_multiviewer(s, r); }
    static Snapshot now(Session& s) { return multiviewer_snapshot(s); }
    static std::string json(const Snapshot& snapshot) { return multiview_snapshot_json(snapshot); }
    static auto load(const std::string& path) { return load_multiview_snapshot(path); }
    static auto parse(std::string_view text) { return parse_multiview_snapshot(text); }
    static auto changes(const Snapshot& from, const Snapshot& to) {
        return multiview_changes(from, to);
    }
    static auto commands(const Snapshot& from, const Snapshot& to) {
        return multiview_commands(from, to);
    }
    template <typename Commands>
    static int send(Session& s, Report& r, const Commands& commands) {
        return send_multiviewer(s, r, commands);
    }
};

// The backup file, or standard input for "-", read no further than a backup
// file can be long.
template <typename Kind>
auto load_file(const std::string& path) {
    if (!is_standard_stream(path)) {
        return Kind::load(path);
    }
    const BoundedRead read = read_at_most(std::cin, kMaxBackupFileBytes);
    if (read.too_large || read.failed) {
        // decltype names the parser's result type without running the parser. All the returns of
        // this auto function must have that one type, so load() and parse() have to agree on it.
        // `snapshot` is left unset, which is how run_restore recognises a failure.
        decltype(Kind::parse("")) refused;
        refused.problem = FileProblem::Unreadable;
        refused.message = std::string("cannot read standard input") +
                          (read.too_large ? std::string(": ") + kBackupFileTooLarge : "");
        return refused;
    }
    auto loaded = Kind::parse(read.text);
    // Only the message gains a prefix; the parser's own kind of problem passes through unchanged.
    if (!loaded.snapshot) {
        loaded.message = "standard input: " + loaded.message;
    }
    return loaded;
}

// "-" as a backup's FILE puts the file on standard output, where --json would
// put its object too.
std::optional<std::string> check_backup(const Invocation& call) {
    // The emptiness test comes first because args[0] is read right after it.
    if (!call.args.isEmpty() && is_standard_stream(call.args[0].toStdString()) &&
        call.options.isSet("json")) {
        return std::string(
            "FILE - writes the backup to standard output, which --json needs for its object "
            "(the object's result holds the state: leave out the -)");
    }
    return std::nullopt;
}

template <typename Kind>
int run_backup(Session& session, Report& report, const Invocation& call) {
    // A failed read returns before save() is called, so an earlier backup under the same name is
    // left as it was.
    if (const int code = Kind::read(session, report); code != kExitOk) {
        return code;
    }
    // The text is made once and used for both the result's "state" and the file, so the two cannot
    // disagree.
    const std::string text = Kind::json(Kind::now(session));
    report.result()["state"] = snapshot_object(text);
    return save(report, call.args[0].toStdString(), text, Kind::kSaved);
}

// Reads the file and the unit, says what differs, sends only what changes it,
// and reads the unit again to say whether it took everything.
template <typename Kind>
int run_restore(Session& session, Report& report, const Invocation& call) {
    const std::string path = call.args[0].toStdString();
    // The file is loaded before the unit is read, so an unusable file ends the restore without a
    // read or a set command.
    const auto loaded = load_file<Kind>(path);
    if (!loaded.snapshot) {
        return file_problem(report, loaded.message, loaded.problem);
    }
    if (const int code = Kind::read(session, report); code != kExitOk) {
        return code;
    }
    // Both the list of changes and the commands are worked out from this one snapshot, so the plan
    // shown is the plan sent.
    const auto now = Kind::now(session);
    const auto changes = Kind::changes(now, *loaded.snapshot);
    const auto commands = Kind::commands(now, *loaded.snapshot);
    const bool dry_run = call.options.isSet("dry-run");
    report_plan(report, path, changes, commands, dry_run);
    if (dry_run) {
        return kExitOk;
    }
    // With nothing to send, the first comparison serves as the check and the second read is
    // skipped. If fields differ but no command came out for them, this still ends as a mismatch.
    if (commands.empty()) {
        return report_check(report, changes);
    }
    // A failed send returns at once, without a read-back, so report_check does not run and sets no
    // "verified".
    if (const int code = Kind::send(session, report, commands); code != kExitOk) {
        return code;
    }
    // Refreshes what the session holds; without it the next snapshot would not be the unit's own
    // answer after the commands.
    if (const int code = Kind::read(session, report); code != kExitOk) {
        return code;
    }
    // Compares a fresh snapshot with the file; `now` still describes the unit before the commands.
    return report_check(report, Kind::changes(Kind::now(session), *loaded.snapshot));
}

Command backup_command(const char* group, DeviceUse use, const char* what,
                       int (*run)(Session&, Report&, const Invocation&)) {
    // run_backup and run_restore use args[0] without a test of their own, so FILE has to stay a
    // required argument.
    return Command{group,
                   "backup",
                   "FILE",
                   QString("Save %1 to a JSON file.").arg(what),
                   "Reads the unit back and writes what it reported to FILE (format in "
                   "docs/cli.md); an earlier FILE is replaced only once the new one is complete. "
                   "FILE - writes it to standard output, which then carries nothing else (not "
                   "with --json). Exit status 3 when the unit did not answer, 5 when FILE cannot "
                   "be written.",
                   use,
                   1,
                   1,
                   {},
                   run,
                   &check_backup};
}

Command restore_command(const char* group, DeviceUse use, const char* what,
                        int (*run)(Session&, Report&, const Invocation&)) {
    // No argument check is set here, unlike for a backup: "-" is standard input for a restore, so
    // it does not compete with --json for standard output.
    Command c{group,
              "restore",
              "FILE",
              QString("Put %1 from a backup file back on the unit.").arg(what),
              "Reads FILE, reads the unit, lists what differs and sends only the set commands "
              "that change it (a multiviewer whose lock is on is unlocked first and locked "
              "again last), then reads the unit back and says whether it matches. FILE - "
              "reads standard input. Exit status 5 when FILE is unreadable (a directory, or "
              "over 1 MiB), not JSON or of the wrong kind; 7 when the unit reads back "
              "otherwise.",
              use,
              1,
              1,
              {},
              run,
              {}};
    // The name must stay the same as the one run_restore asks for with isSet.
    c.options.push_back({"dry-run",
                         "Show what would change and send no set command (the "
                         "unit is still read)."});
    return c;
}

}  // namespace

// The device use and the kind in the template argument are given separately and nothing ties them
// together, so each entry has to pair them correctly.
std::vector<Command> backup_commands() {
    return {
        backup_command("matrix", DeviceUse::Matrix, "the switcher's routes",
                       &run_backup<MatrixKind>),
        restore_command("matrix", DeviceUse::Matrix, "routes", &run_restore<MatrixKind>),
        backup_command("multiviewer", DeviceUse::Multiviewer, "the multiviewer's whole state",
                       &run_backup<MultiviewerKind>),
        restore_command("multiviewer", DeviceUse::Multiviewer, "a multiviewer's state",
                        &run_restore<MultiviewerKind>),
    };
}

}  // namespace kv::cli

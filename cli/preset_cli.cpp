// matrix preset recall PRESET: the panel's preset recall from a script.
#include "preset_cli.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>

#include "backup/snapshot_diff.h"
#include "device_io.h"
#include "exit_codes.h"
#include "input_names_cli.h"
#include "presets/preset_file.h"
#include "presets/step_plan.h"
#include "salvo.h"
#include "state_output.h"
#include "support/bounded_read.h"

namespace kv::cli {
namespace {

using Problem = std::optional<std::string>;

// The result of load_preset. `snapshot` is set only when each step worked and is what callers
// test. `path` is filled once a file has been settled on, so it can be set beside a `problem`.
struct LoadedRoutes {
    std::optional<backup::MatrixSnapshot> snapshot;
    std::string path;
    std::string problem;
};

// Where the panel keeps its switcher presets, one file a preset.
QString panel_preset_folder() {
    return QDir(panel_config_folder()).filePath("presets/switcher");
}

// A PRESET that names an existing file, or looks like a path, is that file;
// anything else is the name of one of the panel's presets.
LoadedRoutes load_preset(const QString& preset) {
    // Settles on a path, reads the file within a size limit, parses it and accepts only a
    // switcher's routes. Each failure returns at once with its own message and no snapshot.
    LoadedRoutes out;
    QString path = preset;
    // An existing file wins over a preset of the same name: with a file "news" in the working
    // directory, `news` means that file. "shows/news" and "news.json" count as paths even when no
    // such file exists and then fail on opening.
    const bool is_path = QFileInfo::exists(preset) || preset.contains('/') ||
                         preset.endsWith(".json", Qt::CaseInsensitive);
    if (!is_path) {
        const auto file = presets::preset_file_name(preset.toStdString());
        if (!file) {
            out.problem = "PRESET \"" + preset.toStdString() + "\" is no preset name or file";
            return out;
        }
        path = QDir(panel_preset_folder()).filePath(QString::fromStdString(*file));
        // Tested before opening so that the message can name the preset and the folder searched,
        // not just a file that cannot be read.
        if (!QFileInfo::exists(path)) {
            out.problem = "the panel has no switcher preset \"" + preset.toStdString() + "\" (in " +
                          panel_preset_folder().toStdString() + ")";
            return out;
        }
    }
    out.path = path.toStdString();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        out.problem = "the preset " + out.path + " cannot be read";
        return out;
    }
    // Asks for one byte more than the limit: getting it proves that the file is too large, without
    // reading the rest. A file of exactly the limit passes.
    const QByteArray text = file.read(qint64(kMaxBackupFileBytes) + 1);
    if (std::size_t(text.size()) > kMaxBackupFileBytes) {
        out.problem = "the preset " + out.path + ": " + kBackupFileTooLarge;
        return out;
    }
    const presets::LoadedPreset loaded =
        presets::parse_preset(std::string_view(text.constData(), std::size_t(text.size())));
    if (!loaded.preset) {
        out.problem = "the preset " + out.path + ": " + loaded.message;
        return out;
    }
    // A preset holds either kind of snapshot, and get_if gives null for the other kind. The
    // pointer leads into `loaded`, so the routes are copied out before the function returns.
    const auto* routes = std::get_if<backup::MatrixSnapshot>(&loaded.preset->snapshot);
    if (routes == nullptr) {
        out.problem = "the preset " + out.path + " is a multiviewer's, not a switcher's";
        return out;
    }
    out.snapshot = *routes;
    return out;
}

Problem check_recall(const Invocation& call) {
    // "recall" arrives as an ordinary first argument, so it has to be compared here; run_recall
    // goes straight to the second one.
    if (call.args[0] != "recall") {
        return "matrix preset takes recall PRESET";
    }
    // Loads and parses the whole file, so a missing or broken preset is refused before the
    // switcher is contacted.
    const LoadedRoutes loaded = load_preset(call.args[1]);
    return loaded.snapshot ? Problem() : Problem(loaded.problem);
}

// The file is loaded again, then the routes are read, and only then is a plan made, because the
// plan depends on what the switcher carries now. If the read fails, nothing is planned or sent.
int run_recall(Session& session, Report& report, const Invocation& call) {
    const LoadedRoutes loaded = load_preset(call.args[1]);
    if (!loaded.snapshot) {
        return report.fail(kExitBadArguments, loaded.problem);
    }
    if (const int code = read_matrix(session, report); code != kExitOk) {
        return code;
    }
    const MatrixRow known = session.device().switcher.routes;
    const presets::MatrixPlan plan = presets::plan_matrix_recall(known, loaded.snapshot->routes);
    const std::vector<backup::MatrixCommand> commands = presets::plan_commands(plan.wanted);
    const bool dry_run = call.options.isSet("dry-run");

    // These entries are made before any sending, so a dry run and a recall with nothing to do have
    // the same keys in their JSON.
    report.result()["file"] = to_qstring(loaded.path);
    report.result()["dry_run"] = dry_run;
    report.result()["sent"] = QJsonArray();
    // Compares the routes just read with the preset for display; the commands to send come from
    // the plan above, not from this list.
    const auto changes = backup::matrix_changes(backup::MatrixSnapshot{known}, *loaded.snapshot);
    report.line(changes.empty() ? "no changes: the switcher already carries the preset"
                                : "changes:");
    report_changes(report, "changes", changes);
    QJsonArray described;
    // The JSON lists the planned commands in either mode; the "would send" lines appear only in a
    // dry run.
    for (const backup::MatrixCommand& c : commands) {
        described.append(to_qstring(backup::describe(c)));
        if (dry_run) {
            report.line("would send: " + backup::describe(c));
        }
    }
    report.result()["commands"] = described;
    // With nothing to send the recall ends as a success, and --verify has no effect since no
    // routes were taken.
    if (dry_run || commands.empty()) {
        return kExitOk;
    }
    return take_routes(session, report, commands, call.options.isSet("verify"));
}

}  // namespace

Command matrix_preset_command() {
    // The argument count is exactly two because the word "recall" counts as one of them.
    Command command{
        "matrix",
        "preset",
        "recall PRESET",
        "Recall a switcher preset.",
        "PRESET is the name of a switcher preset the panel saved, or a preset or backup file. "
        "Reads the routes, lists the outputs that differ from the preset and sends one routing "
        "text per input for those only (one-to-all or one-to-one where one text does it all). "
        "--dry-run prints what it would send and sends nothing but the read; --verify reads "
        "the routes back after the take.",
        DeviceUse::Matrix,
        2,
        2,
        {QCommandLineOption("dry-run", "Print what would be sent; send nothing."), verify_option()},
        &run_recall,
        &check_recall};
    return command;
}

}  // namespace kv::cli

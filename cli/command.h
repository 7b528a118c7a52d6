#pragma once

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "report.h"
#include "session.h"

namespace kv::cli {

// The device a command works on, which decides the addressing options it takes
// and the header bytes its frames carry when the device is given by address.
// Either: a device of either kind, told by the search's answer or by --type.
enum class DeviceUse { None, Matrix, Multiviewer, Either };

// What a command's run gets: its positional arguments and the parsed options.
struct Invocation {
    QStringList args;
    const QCommandLineParser& options;
};

struct Command {
    QString group;      // "" for a top-level command, "matrix", "multiviewer"
    QString name;       // "route", "state", ...
    QString arguments;  // its positional arguments, "INPUT OUTPUT..."
    QString summary;    // one line
    QString details;    // the rest of its --help text
    DeviceUse device = DeviceUse::None;
    int min_args = 0;
    int max_args = 0;                         // -1: no limit
    std::vector<QCommandLineOption> options;  // beyond the common ones
    std::function<int(Session&, Report&, const Invocation&)> run;
    // What is wrong with the arguments, found before any traffic: a script that
    // names input 9 hears so at once, not after a search.
    std::function<std::optional<std::string>(const Invocation&)> check;

    // "matrix route", "scan".
    QString full_name() const { return group.isEmpty() ? name : group + ' ' + name; }
};

// Each group's commands, from its own file.
std::vector<Command> discover_commands();
std::vector<Command> matrix_commands();
std::vector<Command> multiviewer_commands();
std::vector<Command> backup_commands();
std::vector<Command> watch_commands();
std::vector<Command> batch_commands();

}  // namespace kv::cli

// korvelin-cli: the panel's core from the command line, for scripts and for
// people without the panel: find devices, route switchers, set up
// multiviewers, back them up and restore them.
#include <QCoreApplication>
#include <algorithm>
#include <cstdio>
#include <string>

#include "command.h"
#include "device_address.h"
#include "exit_codes.h"
#include "options.h"
#include "verbose.h"

namespace kv::cli {
namespace {

std::vector<Command> all_commands() {
    std::vector<Command> all;
    for (auto group :
         {discover_commands(), matrix_commands(), multiviewer_commands(), backup_commands()}) {
        all.insert(all.end(), group.begin(), group.end());
    }
    // Listed by group, each group's backup and restore last.
    std::stable_sort(all.begin(), all.end(), [](const Command& a, const Command& b) {
        const auto rank = [](const QString& group) {
            return group.isEmpty() ? 0 : group == "matrix" ? 1 : 2;
        };
        return rank(a.group) < rank(b.group);
    });
    return all;
}

QString group_of_word(const QString& word) {
    if (word == "mv") {
        return "multiviewer";
    }
    return word == "matrix" || word == "multiviewer" ? word : QString();
}

// Folds a paragraph to lines of at most `width` characters, each after `indent`.
std::string wrapped(const QString& text, int width, const QString& indent = "") {
    std::string out;
    QString line;
    for (const QString& word : text.split(' ', Qt::SkipEmptyParts)) {
        if (!line.isEmpty() && line.size() + 1 + word.size() > width) {
            out += (indent + line).toStdString() + "\n";
            line.clear();
        }
        line += (line.isEmpty() ? "" : " ") + word;
    }
    if (!line.isEmpty()) {
        out += (indent + line).toStdString() + "\n";
    }
    return out;
}

std::string command_line(const Command& c) {
    QString left = "  " + c.full_name() + (c.arguments.isEmpty() ? "" : " " + c.arguments);
    left = left.leftJustified(42) + ' ';
    return left.toStdString() + c.summary.toStdString() + "\n";
}

std::string usage(const std::vector<Command>& commands, const QString& group) {
    std::string text = "Usage: korvelin-cli COMMAND [options] [arguments]\n\n";
    text += group.isEmpty() ? "Commands:\n" : "Commands of " + group.toStdString() + ":\n";
    for (const Command& c : commands) {
        if (group.isEmpty() || c.group == group) {
            text += command_line(c);
        }
    }
    text +=
        "\n\"mv\" is short for \"multiviewer\". `korvelin-cli COMMAND --help` shows a "
        "command's options.\n"
        "A device is named by --ip ADDRESS, by --name NAME (a search finds it) or by --serial "
        "PATH.\n\n"
        "Exit status: 0 done, 1 device not found, 2 bad arguments, 3 no reply within the "
        "protocol's bound,\n4 port busy, 5 backup file unreadable or of the wrong kind, 6 "
        "command not sent,\n7 restored unit reads back otherwise. Details: docs/cli.md.\n";
    return text;
}

std::string command_help(const Command& c, const QCommandLineParser& parser) {
    std::string text = "Usage: korvelin-cli " + c.full_name().toStdString() + " [options]" +
                       (c.arguments.isEmpty() ? "" : " " + c.arguments.toStdString()) + "\n\n";
    text += wrapped(c.summary + " " + c.details, 78) + "\n";
    const QString options = parser.helpText();
    const qsizetype at = options.indexOf("Options:");
    if (at >= 0) {
        text += options.mid(at).toStdString();
    }
    return text;
}

const Command* find_command(const std::vector<Command>& commands, const QString& group,
                            const QString& name) {
    for (const Command& c : commands) {
        if (c.group == group && c.name == name) {
            return &c;
        }
    }
    return nullptr;
}

int bad_arguments(const std::string& message, const std::string& hint) {
    std::fprintf(stderr, "korvelin-cli: %s\nTry %s --help\n", message.c_str(), hint.c_str());
    return kExitBadArguments;
}

int run(const QStringList& args) {
    const std::vector<Command> commands = all_commands();
    QStringList rest = args.mid(1);
    if (!rest.isEmpty() && rest.first() == "help") {
        rest.removeFirst();
        rest.append("--help");
    }
    if (rest.isEmpty()) {
        std::fputs(usage(commands, "").c_str(), stderr);
        return kExitBadArguments;
    }
    if (rest.first() == "--help" || rest.first() == "-h") {
        std::fputs(usage(commands, "").c_str(), stdout);
        return kExitOk;
    }
    if (rest.first() == "--version") {
        std::printf("korvelin-cli %s\n", qPrintable(QCoreApplication::applicationVersion()));
        return kExitOk;
    }
    QString group = group_of_word(rest.first());
    if (!group.isEmpty()) {
        rest.removeFirst();
        if (rest.isEmpty() || rest.first() == "--help" || rest.first() == "-h") {
            std::fputs(usage(commands, group).c_str(), rest.isEmpty() ? stderr : stdout);
            return rest.isEmpty() ? kExitBadArguments : kExitOk;
        }
    }
    const Command* command = find_command(commands, group, rest.first());
    if (command == nullptr) {
        const std::string where =
            group.isEmpty() ? "korvelin-cli" : "korvelin-cli " + group.toStdString();
        return bad_arguments("unknown command \"" + rest.first().toStdString() + "\"", where);
    }
    rest.removeFirst();
    const std::string hint = "korvelin-cli " + command->full_name().toStdString();

    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help({"h", "help"}, "Show this help.");
    parser.addOption(help);
    for (const QCommandLineOption& option : common_options(command->device)) {
        parser.addOption(option);
    }
    for (const QCommandLineOption& option : command->options) {
        parser.addOption(option);
    }
    if (!parser.parse(QStringList{args.first()} + rest)) {
        return bad_arguments(parser.errorText().toStdString(), hint);
    }
    if (parser.isSet(help)) {
        std::fputs(command_help(*command, parser).c_str(), stdout);
        return kExitOk;
    }
    const QStringList positional = parser.positionalArguments();
    if (positional.size() < command->min_args ||
        (command->max_args >= 0 && positional.size() > command->max_args)) {
        const std::string wanted = command->arguments.isEmpty() ? std::string("no arguments")
                                                                : command->arguments.toStdString();
        return bad_arguments(command->full_name().toStdString() + " takes " + wanted, hint);
    }

    Session session;
    Report report(parser.isSet("json"), command->full_name());
    if (parser.isSet("verbose")) {
        start_verbose_output(session);
    } else {
        silence_trace_lines();
    }
    DeviceRequest request;
    if (const auto problem = read_common_options(parser, command->device, session, request)) {
        std::fprintf(stderr, "Try %s --help\n", hint.c_str());
        return report.finish(report.fail(kExitBadArguments, *problem));
    }
    if (command->check) {
        if (const auto problem = command->check(Invocation{positional, parser})) {
            std::fprintf(stderr, "Try %s --help\n", hint.c_str());
            return report.finish(report.fail(kExitBadArguments, *problem));
        }
    }
    if (command->device != DeviceUse::None) {
        if (const int code = address_device(session, report, request, command->device);
            code != kExitOk) {
            return report.finish(code);
        }
    }
    return report.finish(command->run(session, report, Invocation{positional, parser}));
}

}  // namespace
}  // namespace kv::cli

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName("korvelin-cli");
    QCoreApplication::setApplicationVersion(KV_VERSION);
    return kv::cli::run(QCoreApplication::arguments());
}

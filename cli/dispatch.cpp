/*
 * Turns the words of a command line into a command that runs. parse_line looks the command up in
 * one table built on first use and fills a ParsedLine; run_line then reads the options into the
 * session, runs the command's own check, addresses the device and calls the command. check_line
 * goes through the same option checks with a session of its own and stops there. Both need a
 * ParsedLine for which parse_line reported no problem and help was not asked, because they follow
 * its command pointer and use its positional arguments.
 */
#include "dispatch.h"

#include <algorithm>
#include <cstdio>

#include "device_address.h"
#include "exit_codes.h"
#include "options.h"
#include "verbose.h"

namespace kv::cli {

// The match is exact and case-sensitive: "Matrix" is no group, so parse_line looks it up as a
// top-level command and reports it unknown.
QString group_of_word(const QString& word) {
    if (word == "mv") {
        return "multiviewer";
    }
    return word == "matrix" || word == "multiviewer" ? word : QString();
}

namespace {

// Group and name must both match, so two groups can each have a command of the same name. The
// pointer leads into the vector, which must therefore outlive it unchanged.
const Command* find_command(const std::vector<Command>& commands, const QString& group,
                            const QString& name) {
    for (const Command& c : commands) {
        if (c.group == group && c.name == name) {
            return &c;
        }
    }
    return nullptr;
}

}  // namespace

const std::vector<Command>& all_commands() {
    // Built once and kept until the program ends, which is what lets ParsedLine hold a bare
    // pointer to one of its commands.
    static const std::vector<Command> all = [] {
        std::vector<Command> list;
        for (auto group : {discover_commands(), batch_commands(), matrix_commands(),
                           multiviewer_commands(), watch_commands(), backup_commands()}) {
            list.insert(list.end(), group.begin(), group.end());
        }
        // Listed by group, each group's backup and restore last.
        std::stable_sort(list.begin(), list.end(), [](const Command& a, const Command& b) {
            // Top-level commands rank 0, matrix 1 and any other group 2, so a further group would
            // share rank 2 with multiviewer. The sort has to be stable: backup_commands() is
            // appended last, and only the kept order leaves its entries at the end of their group.
            const auto rank = [](const QString& group) {
                return group.isEmpty() ? 0 : group == "matrix" ? 1 : 2;
            };
            return rank(a.group) < rank(b.group);
        });
        return list;
    }();
    return all;
}

// For "mv NAME 3" the group is "multiviewer", the command is looked up as NAME within it, and "3"
// is left for the option parser as a positional argument.
std::optional<UsageProblem> parse_line(const QStringList& words, ParsedLine& parsed) {
    const std::vector<Command>& commands = all_commands();
    QStringList rest = words;
    const QString group = rest.isEmpty() ? QString() : group_of_word(rest.first());
    if (!group.isEmpty()) {
        rest.removeFirst();
    }
    const std::string where =
        group.isEmpty() ? "korvelin-cli" : "korvelin-cli " + group.toStdString();
    if (rest.isEmpty()) {
        return UsageProblem{"which command?", where};
    }
    const Command* command = find_command(commands, group, rest.first());
    if (command == nullptr) {
        return UsageProblem{"unknown command \"" + rest.first().toStdString() + "\"", where};
    }
    rest.removeFirst();
    parsed.command = command;
    parsed.hint = "korvelin-cli " + command->full_name().toStdString();

    // QCommandLineParser cannot be copied, so it lives on the heap and ParsedLine owns it. A new
    // one for each call also keeps the options of an earlier command out.
    parsed.parser = std::make_unique<QCommandLineParser>();
    QCommandLineParser& parser = *parsed.parser;
    // Without this mode Qt would take "-ip" as the short options i and p; with it the word means
    // --ip.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.addOption(QCommandLineOption({"h", "help"}, "Show this help."));
    for (const QCommandLineOption& option : common_options(command->device)) {
        parser.addOption(option);
    }
    for (const QCommandLineOption& option : command->options) {
        parser.addOption(option);
    }
    // parse() expects the program's name first, hence the word put in front. Unlike process(), it
    // returns on an error and does not end the program.
    if (!parser.parse(QStringList{"korvelin-cli"} + rest)) {
        return UsageProblem{parser.errorText().toStdString(), parsed.hint};
    }
    parsed.help = parser.isSet("help");
    // Help is settled ahead of the argument count, so --help works on a command whose required
    // arguments are absent. positional is not filled in that case.
    if (parsed.help) {
        return std::nullopt;
    }
    parsed.positional = parser.positionalArguments();
    // Both bounds are inclusive, and a negative max_args means no upper limit.
    if (parsed.positional.size() < command->min_args ||
        (command->max_args >= 0 && parsed.positional.size() > command->max_args)) {
        const std::string wanted = command->arguments.isEmpty() ? std::string("no arguments")
                                                                : command->arguments.toStdString();
        return UsageProblem{command->full_name().toStdString() + " takes " + wanted, parsed.hint};
    }
    return std::nullopt;
}

namespace {

// The options into the session and the command's own check; what is wrong, if
// anything.
std::optional<std::string> options_problem(const ParsedLine& parsed, Session& session,
                                           DeviceRequest& request) {
    // Shared by run_line and check_line so that both accept the same lines. The command's own
    // check runs only after the common options have been read without a problem.
    const Command& command = *parsed.command;
    if (auto problem = read_common_options(*parsed.parser, command.device, session, request)) {
        return problem;
    }
    if (command.check) {
        return command.check(Invocation{parsed.positional, *parsed.parser});
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> check_line(const ParsedLine& parsed) {
    Session scratch;
    DeviceRequest request;
    return options_problem(parsed, scratch, request);
}

int run_line(const ParsedLine& parsed, Session& session, Report& report) {
    const Command& command = *parsed.command;
    const QCommandLineParser& parser = *parsed.parser;
    // Decided before the options are read and the device is addressed, so the output of those
    // steps already follows the choice.
    if (parser.isSet("verbose")) {
        start_verbose_output(session);
    } else {
        silence_trace_lines();
    }
    DeviceRequest request;
    // The hint goes straight to stderr and the reason through the report, which gives exit 2.
    // Nothing has been sent to a device at this point.
    if (const auto problem = options_problem(parsed, session, request)) {
        std::fprintf(stderr, "Try %s --help\n", parsed.hint.c_str());
        return report.fail(kExitBadArguments, *problem);
    }
    if (command.device != DeviceUse::None) {
        if (const int code = address_device(session, report, request, command.device);
            code != kExitOk) {
            return code;
        }
    }
    return command.run(session, report, Invocation{parsed.positional, parser});
}

}  // namespace kv::cli

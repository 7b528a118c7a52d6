// korvelin-cli: the panel's core from the command line, for scripts and for
// people without the panel: find devices, route switchers, set up
// multiviewers, back them up and restore them.
#include <QCoreApplication>
#include <cstdio>
#include <string>

#include "command.h"
#include "dispatch.h"
#include "exit_codes.h"

namespace kv::cli {
namespace {

// Folds a paragraph to lines of at most `width` characters, each after `indent`.
std::string wrapped(const QString& text, int width, const QString& indent = "") {
    // Words are added while the line stays within width: at 78, a line of 70 takes a word of 7 (70
    // + 1 + 7 = 78) but not one of 8. The indent is not counted, and a word longer than width gets
    // a line to itself, uncut. Runs of spaces shrink to one.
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
    // leftJustified pads but does not cut, so a longer command pushes its summary to the right;
    // the added space keeps the two apart.
    left = left.leftJustified(42) + ' ';
    return left.toStdString() + c.summary.toStdString() + "\n";
}

// An empty group lists every command, those of the groups included; a named group lists only its
// own.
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
        "command not sent,\n7 restored unit reads back otherwise.\n\n"
        "Details: /usr/share/doc/korvelin-cli/cli.md (docs/cli.md in the source), and "
        "man korvelin-cli.\n";
    return text;
}

// The parser must be the one parse_line filled, since its help text is made from the options added
// there.
std::string command_help(const Command& c, const QCommandLineParser& parser) {
    std::string text = "Usage: korvelin-cli " + c.full_name().toStdString() + " [options]" +
                       (c.arguments.isEmpty() ? "" : " " + c.arguments.toStdString()) + "\n\n";
    text += wrapped(c.summary + " " + c.details, 78) + "\n";
    const QString options = parser.helpText();
    const qsizetype at = options.indexOf("Options:");
    // Only the part from "Options:" on is taken, which drops the usage line Qt writes itself.
    // Without that heading the help goes out with no option list.
    if (at >= 0) {
        text += options.mid(at).toStdString();
    }
    return text;
}

// Used before there is a Report, so these messages are plain text on stderr even when --json was
// given.
int bad_arguments(const std::string& message, const std::string& hint) {
    std::fprintf(stderr, "korvelin-cli: %s\nTry %s --help\n", message.c_str(), hint.c_str());
    return kExitBadArguments;
}

int run(const QStringList& args) {
    const std::vector<Command>& commands = all_commands();
    QStringList rest = args.mid(1);
    // "help matrix route" becomes "matrix route --help", and "help" alone becomes "--help", so the
    // tests below handle both forms.
    if (!rest.isEmpty() && rest.first() == "help") {
        rest.removeFirst();
        rest.append("--help");
    }
    // Usage that was not asked for goes to stderr with exit 2; asked for with --help, the same
    // text goes to stdout with exit 0.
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
    const QString group = group_of_word(rest.first());
    // The size is tested first, so rest[1] is read only when there is a second word. "mv" alone is
    // an error with exit 2, while "mv --help" succeeds.
    if (!group.isEmpty() && (rest.size() == 1 || rest[1] == "--help" || rest[1] == "-h")) {
        std::fputs(usage(commands, group).c_str(), rest.size() == 1 ? stderr : stdout);
        return rest.size() == 1 ? kExitBadArguments : kExitOk;
    }
    ParsedLine parsed;
    if (const auto problem = parse_line(rest, parsed)) {
        return bad_arguments(problem->message, problem->hint);
    }
    // Help returns before a Session exists, so it needs no device.
    if (parsed.help) {
        std::fputs(command_help(*parsed.command, *parsed.parser).c_str(), stdout);
        return kExitOk;
    }
    Session session;
    // The report needs to know about --json from the start, so it can only be made once the line
    // is parsed.
    Report report(parsed.parser->isSet("json"), parsed.command->full_name());
    return report.finish(run_line(parsed, session, report));
}

}  // namespace
}  // namespace kv::cli

int main(int argc, char** argv) {
    // The application object must exist before arguments() is called, which reads the command line
    // through it.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName("korvelin-cli");
    QCoreApplication::setApplicationVersion(KV_VERSION);
    return kv::cli::run(QCoreApplication::arguments());
}

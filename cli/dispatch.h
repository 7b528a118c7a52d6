#pragma once

#include <QCommandLineParser>
#include <QStringList>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "command.h"
#include "report.h"
#include "session.h"

namespace kv::cli {

// The group a command line's first word names ("mv" is "multiviewer"); empty
// for a top-level command.
QString group_of_word(const QString& word);

// Every command of the tool, listed by group.
const std::vector<Command>& all_commands();

// A command line read as far as it can be without a device: the command, its
// options parsed and its positional arguments counted.
struct ParsedLine {
    const Command* command = nullptr;
    std::unique_ptr<QCommandLineParser> parser;
    QStringList positional;
    std::string hint;   // "korvelin-cli matrix route", for "Try ... --help"
    bool help = false;  // --help was given
};

// What is wrong with a command line before it runs (exit status 2): the
// message and the command whose --help to suggest.
struct UsageProblem {
    std::string message;
    std::string hint;
};

// Reads `words` (the command line after the program's name, starting with the
// command) into `parsed`.
std::optional<UsageProblem> parse_line(const QStringList& words, ParsedLine& parsed);

// The options into the session, the command's own check, then its device and
// its run, as korvelin-cli does with one command. The report says what
// happened; returns the exit status (finish() is left to the caller).
int run_line(const ParsedLine& parsed, Session& session, Report& report);

// The same checks run_line makes before any traffic (the options and the
// command's check), on a session that is then thrown away.
std::optional<std::string> check_line(const ParsedLine& parsed);

}  // namespace kv::cli

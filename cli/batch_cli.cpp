// batch FILE|-: many commands in one run of the tool, for a script that would
// otherwise start it (and search the network) once per command.
#include <QFile>
#include <QTextStream>
#include <cstdio>

#include "command.h"
#include "dispatch.h"
#include "exit_codes.h"
#include "options.h"

namespace kv::cli {
namespace {

// A batch file larger than this is no list of commands.
constexpr qint64 kMaxBatchBytes = 1 << 20;

const QCommandLineOption kKeepGoing{"keep-going",
                                    "Run every command even after one failed; the exit status "
                                    "is the first failure's."};

// The batch's own options that name the device for every command which names
// none itself.
const std::vector<QCommandLineOption>& device_options() {
    static const std::vector<QCommandLineOption> options{
        {"ip", "The device at this IPv4 address, for commands that name none.", "address"},
        {"name", "The device listed under this name, for commands that name none.", "name"},
        {"type", "Device type byte for --ip.", "byte"},
        {"number", "Device number byte for --ip.", "byte"},
        {"first", "--name takes the first device that answers with the name."},
    };
    return options;
}

// What a command names its device by; the batch's own are left out of a
// command that gives one of these.
const QStringList kDeviceNaming{"ip", "name", "serial", "type", "number", "baud"};
// The batch's options a command takes on, in this order, before its own words
// (so that a value the command gives itself, coming later, is the one taken).
const QStringList kPassedOn{
    "json",    "verbose", "serial", "baud", "local-port", "device-port", "broadcast", "timeout",
    "retries", "strict",  "lan",    "ip",   "name",       "type",        "number",    "first"};

struct Line {
    int number = 0;  // in the file, from 1
    QString text;    // as written, for the report
    QStringList words;
};

// Words as a shell would split them: blanks between words, '...' and "..."
// keep blanks in one word, a backslash takes the next character as it is
// (outside '...'). False for a quote left open.
bool split_words(const QString& text, QStringList& words) {
    QString word;
    bool in_word = false;
    QChar quote;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (!quote.isNull()) {
            if (c == quote) {
                quote = QChar();
            } else if (c == '\\' && quote == '"' && i + 1 < text.size()) {
                word += text[++i];
            } else {
                word += c;
            }
        } else if (c == '\'' || c == '"') {
            quote = c;
            in_word = true;
        } else if (c == '\\' && i + 1 < text.size()) {
            word += text[++i];
            in_word = true;
        } else if (c.isSpace()) {
            if (in_word) {
                words.append(word);
                word.clear();
                in_word = false;
            }
        } else {
            word += c;
            in_word = true;
        }
    }
    if (in_word) {
        words.append(word);
    }
    return quote.isNull();
}

bool gives_option(const QStringList& words, const QString& name) {
    for (const QString& w : words) {
        if (w == "--") {
            return false;
        }
        for (const QString& dash : {QStringLiteral("--"), QStringLiteral("-")}) {
            if (w == dash + name || w.startsWith(dash + name + "=")) {
                return true;
            }
        }
    }
    return false;
}

bool takes_option(const Command& command, const QString& name) {
    for (const auto* list : {&command.options}) {
        for (const QCommandLineOption& o : *list) {
            if (o.names().contains(name)) {
                return true;
            }
        }
    }
    for (const QCommandLineOption& o : common_options(command.device)) {
        if (o.names().contains(name)) {
            return true;
        }
    }
    return false;
}

// The command line a batch line runs as: its command words, the batch's
// options it takes, then its own options and arguments.
QStringList with_batch_options(const QStringList& words, const Command& command,
                               const QCommandLineParser& batch) {
    const qsizetype command_words = command.group.isEmpty() ? 1 : 2;
    bool names_device = false;
    for (const QString& option : kDeviceNaming.mid(0, 3)) {
        names_device = names_device || gives_option(words, option);
    }
    QStringList passed;
    for (const QString& option : kPassedOn) {
        if (!is_set(batch, option) || !takes_option(command, option) ||
            (names_device && kDeviceNaming.contains(option))) {
            continue;
        }
        passed.append("--" + option);
        const bool has_value = !batch.value(option).isEmpty();
        if (has_value) {
            passed.append(batch.value(option));
        }
    }
    return words.mid(0, command_words) + passed + words.mid(command_words);
}

std::optional<QString> read_batch_text(const QString& path, std::string& problem) {
    QFile file;
    const bool from_stdin = path == "-";
    const bool opened = from_stdin ? file.open(stdin, QIODevice::ReadOnly)
                                   : (file.setFileName(path), file.open(QIODevice::ReadOnly));
    if (!opened) {
        problem =
            "cannot read " + path.toStdString() + " (" + file.errorString().toStdString() + ")";
        return std::nullopt;
    }
    const QByteArray bytes = file.read(kMaxBatchBytes + 1);
    if (bytes.size() > kMaxBatchBytes) {
        problem = path.toStdString() + " is larger than 1 MiB; a batch is a list of commands";
        return std::nullopt;
    }
    return QString::fromUtf8(bytes);
}

std::optional<std::string> check_batch(const Invocation& call) {
    const QString path = call.args[0];
    if (path != "-" && !QFile(path).exists()) {
        return "FILE: there is no file " + path.toStdString();
    }
    return std::nullopt;
}

int run_batch(Session& session, Report& report, const Invocation& call) {
    (void)session;
    report.set_compact(true);
    std::string problem;
    const auto text = read_batch_text(call.args[0], problem);
    if (!text) {
        return report.fail(kExitBadArguments, problem);
    }
    // Every line is read and checked before the first goes out: a mistake on
    // the last line stops the batch before it changed anything.
    std::vector<Line> lines;
    std::vector<ParsedLine> parsed;
    const QStringList rows = text->split('\n');
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const QString row = rows[i].trimmed();
        if (row.isEmpty() || row.startsWith('#')) {
            continue;
        }
        Line line{static_cast<int>(i + 1), row, {}};
        const std::string where = "line " + std::to_string(line.number) + ": ";
        if (!split_words(row, line.words)) {
            return report.fail(kExitBadArguments, where + "a quote is left open");
        }
        ParsedLine first;
        if (const auto bad = parse_line(line.words, first)) {
            return report.fail(kExitBadArguments, where + bad->message);
        }
        if (first.command->name == "batch" || first.command->name == "watch") {
            return report.fail(kExitBadArguments,
                               where + first.command->full_name().toStdString() +
                                   " does not end, so it cannot be one command of a batch");
        }
        if (first.help) {
            return report.fail(kExitBadArguments, where + "--help is no command to run");
        }
        line.words = with_batch_options(line.words, *first.command, call.options);
        ParsedLine full;
        if (const auto bad = parse_line(line.words, full)) {
            return report.fail(kExitBadArguments, where + bad->message);
        }
        if (const auto bad = check_line(full)) {
            return report.fail(kExitBadArguments, where + *bad);
        }
        lines.push_back(std::move(line));
        parsed.push_back(std::move(full));
    }

    SearchMemory memory;
    const bool keep_going = call.options.isSet(kKeepGoing);
    int first_failure = kExitOk;
    int ran = 0;
    int failed = 0;
    std::optional<int> failed_line;
    for (std::size_t k = 0; k < parsed.size(); ++k) {
        Session each;
        each.memory = &memory;
        Report line_report(parsed[k].parser->isSet("json"), parsed[k].command->full_name());
        line_report.set_batch_line(lines[k].number, lines[k].text.toStdString());
        const int code = line_report.finish(run_line(parsed[k], each, line_report));
        ++ran;
        if (code != kExitOk) {
            ++failed;
            if (first_failure == kExitOk) {
                first_failure = code;
                failed_line = lines[k].number;
            }
            if (!keep_going) {
                break;
            }
        }
    }
    report.result()["commands"] = static_cast<int>(parsed.size());
    report.result()["ran"] = ran;
    report.result()["failed"] = failed;
    report.result()["searches"] = memory.searches;
    if (first_failure != kExitOk) {
        return report.fail(first_failure, "line " + std::to_string(*failed_line) + " failed (" +
                                              exit_name(first_failure) + ")");
    }
    return kExitOk;
}

}  // namespace

std::vector<Command> batch_commands() {
    const QString details =
        "FILE (or - for standard input) holds one command a line, as it would follow "
        "korvelin-cli (\"matrix route 3 1,4\"); blank lines and lines starting with # are left "
        "out, and words are split as a shell splits them. Every line is checked before the "
        "first runs. The batch's own options (the link, the network and search options, --ip, "
        "--name, --json, --verbose) go to every command that takes them; a command that names "
        "its device itself (--ip, --name or --serial) keeps its own. A device named by --name "
        "is searched for once for the whole batch. Prints one result line a command, \"LINE: "
        "EXIT: COMMAND: RESULTS\" (with --json one object a line, with \"line\"), and stops at "
        "the first failure unless --keep-going; the exit status is the first failure's.";
    std::vector<QCommandLineOption> options = device_options();
    options.push_back(kKeepGoing);
    return {Command{"", "batch", "FILE|-", "Run the commands of a file, one a line.", details,
                    DeviceUse::None, 1, 1, options, &run_batch, &check_batch}};
}

}  // namespace kv::cli

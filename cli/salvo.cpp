/*
 * Turns route items from the arguments and a file into one row of wanted inputs, sends that row as
 * one command per input, and can check the result on the device. read_salvo() fills the row,
 * salvo_commands() groups it by input, and take_routes() sends the commands. With verification on,
 * the same commands are also turned into an expectation that the routes read back are checked
 * against. In the row, 0 means that no route was asked for that output, and the duplicate check
 * relies on this too.
 */
#include "salvo.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <cstdio>

#include "device_io.h"
#include "exit_codes.h"
#include "input_names_cli.h"
#include "matrix/route_expectation.h"
#include "values.h"
#include "verify/take_check.h"

namespace kv::cli {
namespace {

struct FileText {
    QString text;
    std::string problem;
};

FileText read_text(const QString& path) {
    FileText out;
    QFile file;
    // A path of "-" opens the process's standard input. Otherwise the comma expression sets the
    // name first and yields the result of open(), so both branches give a bool.
    const bool open = path == "-" ? file.open(stdin, QIODevice::ReadOnly)
                                  : (file.setFileName(path), file.open(QIODevice::ReadOnly));
    if (!open) {
        out.problem = "--file: " + path.toStdString() + " cannot be read";
        return out;
    }
    out.text = QString::fromUtf8(file.readAll());
    return out;
}

// Standard input can be read only once, and both the argument check and the
// run need its items.
FileText file_text(const QString& path) {
    if (path != "-") {
        return read_text(path);
    }
    // Filled on the first call and kept for the life of the process, including a failure to open.
    // The path is "-" whenever this line is reached, so one stored copy is enough.
    static const FileText standard_input = read_text(path);
    return standard_input;
}

// Adds one "INPUT:OUTPUTS" item to `wanted`; the reason when it cannot.
std::optional<std::string> add_item(const QString& item, const Invocation& call,
                                    const Session* addressed, MatrixRow& wanted) {
    // "3:1,4" splits into input "3" and outputs "1,4". An item without a colon is refused before
    // anything is looked up.
    const qsizetype colon = item.indexOf(':');
    if (colon < 0) {
        return "not INPUT:OUTPUTS";
    }
    std::string problem;
    const auto input = read_input(item.left(colon), call, problem, addressed);
    if (!input) {
        return problem;
    }
    // A comment may follow the outputs; names hold no ':', so the first one ends
    // the input.
    QString outputs_text = item.mid(colon + 1);
    // indexOf() gives -1 when there is no '#', and left(-1) returns the whole text, so an item
    // without a comment passes unchanged.
    outputs_text = outputs_text.left(outputs_text.indexOf('#'));
    const QStringList parts = outputs_text.split(' ', Qt::SkipEmptyParts);
    const auto outputs = read_number_list(parts, 1, kMatrixPorts, problem);
    if (!outputs) {
        return "outputs: " + problem;
    }
    for (const std::uint8_t output : *outputs) {
        // Outputs count from 1 and the row from 0. A slot that is already filled is an error even
        // when both items name the same input. Slots filled before the error stay filled, which
        // does no harm because read_salvo() then returns none instead of the row.
        std::uint8_t& slot = wanted[static_cast<std::size_t>(output - 1)];
        if (slot != 0) {
            return "output " + std::to_string(output) + " is given twice (to input " +
                   std::to_string(slot) + " and input " + std::to_string(*input) + ")";
        }
        slot = *input;
    }
    return std::nullopt;
}

RouteExpectation expectation_of(const backup::MatrixCommand& command) {
    switch (command.action) {
        case backup::MatrixAction::OneToAll:
            return expect_one_to_all(command.input);
        case backup::MatrixAction::OneToOne:
            return expect_one_to_one();
        case backup::MatrixAction::Route:
            break;
    }
    // A route command lists its outputs, while the expectation wants a row. Input 3 to outputs 1
    // and 4 becomes a row with 3 in elements 0 and 3 and 0 elsewhere.
    MatrixRow pending{};
    for (const std::uint8_t output : command.outputs) {
        pending[static_cast<std::size_t>(output - 1)] = command.input;
    }
    return expect_route_command(command.input, pending);
}

std::string carried(std::uint8_t input) {
    return input == 0 ? std::string("no input") : "input " + std::to_string(input);
}

}  // namespace

QCommandLineOption verify_option() {
    return QCommandLineOption(
        "verify", "Read the routes back after the take; exit 7 names the outputs not taken.");
}

QCommandLineOption salvo_file_option() {
    return QCommandLineOption(
        "file", "The routes from FILE, one INPUT:OUTPUTS a line (- for standard input).", "FILE");
}

std::optional<MatrixRow> read_salvo(const Invocation& call, std::string& problem,
                                    const Session* addressed) {
    MatrixRow wanted{};
    bool any = false;
    // Arguments and file lines fill the same row, so an output named once in each is also reported
    // as given twice.
    for (const QString& item : call.args) {
        if (const auto why = add_item(item, call, addressed, wanted)) {
            problem = "\"" + item.toStdString() + "\": " + *why;
            return std::nullopt;
        }
        any = true;
    }
    if (call.options.isSet("file")) {
        const QString path = call.options.value("file");
        const FileText file = file_text(path);
        if (!file.problem.empty()) {
            problem = file.problem;
            return std::nullopt;
        }
        const QStringList lines = file.text.split('\n');
        for (qsizetype n = 0; n < lines.size(); ++n) {
            // Trimming also removes the '\r' of a file with Windows line ends. Blank and comment
            // lines are skipped but still counted, so the line number in a message matches what an
            // editor shows.
            const QString line = lines[n].trimmed();
            if (line.isEmpty() || line.startsWith('#')) {
                continue;
            }
            if (const auto why = add_item(line, call, addressed, wanted)) {
                problem = (path == "-" ? std::string("standard input") : path.toStdString()) +
                          " line " + std::to_string(n + 1) + ": " + *why;
                return std::nullopt;
            }
            any = true;
        }
    }
    // A file holding only blank lines and comments ends here as well, so an empty salvo is an
    // error and not a take that does nothing.
    if (!any) {
        problem = "no routes given: INPUT:OUTPUTS... or --file FILE|-";
        return std::nullopt;
    }
    return wanted;
}

// Goes through the whole row once per input, which yields ascending inputs and ascending outputs
// within each. A row starting 3, 1, 0, 3 with zeros after it gives input 1 to output 2, then input
// 3 to outputs 1 and 4. Inputs without outputs give no command, and output 3 appears in none.
std::vector<backup::MatrixCommand> salvo_commands(const MatrixRow& wanted) {
    std::vector<backup::MatrixCommand> commands;
    for (std::uint8_t input = 1; input <= kMatrixPorts; ++input) {
        backup::MatrixCommand command{backup::MatrixAction::Route, input, {}};
        for (std::size_t j = 0; j < wanted.size(); ++j) {
            if (wanted[j] == input) {
                command.outputs.push_back(static_cast<std::uint8_t>(j + 1));
            }
        }
        if (!command.outputs.empty()) {
            commands.push_back(command);
        }
    }
    return commands;
}

int take_routes(Session& session, Report& report,
                const std::vector<backup::MatrixCommand>& commands, bool verify) {
    // A failed send returns its own code and nothing is read back. Without `verify` a successful
    // send ends here too, and the result then has no "verified" entry.
    if (const int code = send_matrix(session, report, commands); code != kExitOk || !verify) {
        return code;
    }
    // Built from the commands that were sent, folded together in the order they were sent.
    RouteExpectation expected{};
    for (const backup::MatrixCommand& command : commands) {
        expected = merge_expectations(expected, expectation_of(command));
    }
    // Set before the read-back, so that a result whose read-back failed still says the routes were
    // not verified.
    report.result()["verified"] = false;
    if (const int code = read_matrix(session, report); code != kExitOk) {
        return code;
    }
    const TakeMarks marks = check_routes(expected, session.device().switcher.routes);
    QJsonArray refused;
    std::string outputs;
    for (std::size_t j = 0; j < marks.size(); ++j) {
        const OutputCheck& check = marks[j];
        // Only a refused output counts against the take; any other mark is passed over.
        if (check.mark != RouteMark::Refused) {
            continue;
        }
        const int output = static_cast<int>(j + 1);
        report.line("refused: output " + std::to_string(output) + " carries " +
                    carried(check.reported) + ", not input " + std::to_string(check.wanted));
        refused.append(QJsonObject{
            {"output", output}, {"wanted", check.wanted}, {"reported", check.reported}});
        outputs += (outputs.empty() ? "" : ", ") + std::to_string(output);
    }
    report.result()["verified"] = refused.isEmpty();
    report.result()["refused"] = refused;
    if (refused.isEmpty()) {
        report.line("read back: the switcher took every route");
        return kExitOk;
    }
    // Two refused outputs, 1 and 4, end the message with "outputs 1, 4"; a single one with "output
    // 1".
    return report.fail(kExitMismatch, std::string("the switcher did not take output") +
                                          (refused.size() > 1 ? "s " : " ") + outputs);
}

}  // namespace kv::cli

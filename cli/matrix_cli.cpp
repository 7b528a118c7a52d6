// matrix ...: routing a matrix switcher and reading its routes.
#include <QJsonArray>

#include "backup/snapshot.h"
#include "command.h"
#include "device_io.h"
#include "exit_codes.h"
#include "values.h"

namespace kv::cli {
namespace {

using backup::MatrixAction;
using backup::MatrixCommand;

int bad(Report& report, const std::string& message) {
    return report.fail(kExitBadArguments, message);
}

int run_routes(Session& session, Report& report, const Invocation&) {
    if (const int code = read_matrix(session, report); code != kExitOk) {
        return code;
    }
    const auto snapshot = backup::matrix_snapshot_of(session.device().switcher);
    QJsonArray routes;
    for (std::size_t k = 0; k < snapshot.routes.size(); ++k) {
        const int input = snapshot.routes[k];
        report.line("output " + std::to_string(k + 1) + ": input " +
                    (input == 0 ? std::string("none") : std::to_string(input)));
        routes.append(QJsonObject{{"output", static_cast<int>(k + 1)}, {"input", input}});
    }
    report.result()["routes"] = routes;
    return kExitOk;
}

int run_route(Session& session, Report& report, const Invocation& call) {
    const auto input = read_port_number(call.args[0], 1, 8);
    if (!input) {
        return bad(report, "INPUT \"" + call.args[0].toStdString() + "\" is not an input 1..8");
    }
    std::string problem;
    const auto outputs = read_number_list(call.args.mid(1), 1, 8, problem);
    if (!outputs) {
        return bad(report, "OUTPUT: " + problem);
    }
    return send_matrix(session, report, {{MatrixAction::Route, *input, *outputs}});
}

int run_one_to_all(Session& session, Report& report, const Invocation& call) {
    const auto input = read_port_number(call.args[0], 1, 8);
    if (!input) {
        return bad(report, "INPUT \"" + call.args[0].toStdString() + "\" is not an input 1..8");
    }
    return send_matrix(session, report, {{MatrixAction::OneToAll, *input, {}}});
}

int run_one_to_one(Session& session, Report& report, const Invocation&) {
    return send_matrix(session, report, {{MatrixAction::OneToOne, 0, {}}});
}

Command matrix_command(const char* name, const char* arguments, const char* summary,
                       const char* details, int min_args, int max_args,
                       int (*run)(Session&, Report&, const Invocation&)) {
    return Command{"matrix", name,     arguments, summary, details, DeviceUse::Matrix,
                   min_args, max_args, {},        run,     {}};
}

}  // namespace

std::vector<Command> matrix_commands() {
    return {
        matrix_command("routes", "", "Read the switcher's routes.",
                       "Sends the route read-back and prints the input each output carries "
                       "(\"none\" for 0). Exit status 3 when no reply came within the "
                       "read-back's bound.",
                       0, 0, &run_routes),
        matrix_command("route", "INPUT OUTPUT...", "Route an input to outputs.",
                       "Sends the routing text the panel's APPLY sends, e.g. \"3V1,4,8.\" for "
                       "`matrix route 3 1,4,8` (outputs as separate arguments or comma "
                       "separated). Switchers do not answer set commands.",
                       2, -1, &run_route),
        matrix_command("one-to-all", "INPUT", "Route an input to every output.",
                       "Sends the panel's ONE TO ALL text, e.g. \"3All.\".", 1, 1, &run_one_to_all),
        matrix_command("one-to-one", "", "Route every input to its own output.",
                       "Sends the panel's ONE TO ONE text \"All#.\".", 0, 0, &run_one_to_one),
    };
}

}  // namespace kv::cli

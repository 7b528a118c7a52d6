// matrix ...: routing a matrix switcher and reading its routes.
#include <QJsonArray>

#include "backup/snapshot.h"
#include "command.h"
#include "device_io.h"
#include "exit_codes.h"
#include "input_names_cli.h"
#include "preset_cli.h"
#include "salvo.h"
#include "values.h"

namespace kv::cli {
namespace {

using backup::MatrixAction;
using backup::MatrixCommand;
using Problem = std::optional<std::string>;

// The command each routing command's arguments stand for, or the reason they
// stand for none. The check before any traffic and the run read them alike.
struct Routing {
    // Set when the arguments were readable. Callers test this and not `problem`, so a reader that
    // fails has to leave it empty.
    std::optional<MatrixCommand> command;
    // The reason for a refusal, read only when `command` is empty; on success it stays an empty
    // string.
    std::string problem;
};

// The first argument is the input and all the others are outputs, so `3 1,4,8` and `3 1 4 8` both
// give input 3 and the rest as one list. It indexes args[0] without a test and so relies on the
// minimum of two arguments set in matrix_commands(). `addressed` is null when the arguments are
// only checked and the open session when they are run.
Routing read_route(const Invocation& call, const Session* addressed) {
    std::string problem;
    const auto input = read_input(call.args[0], call, problem, addressed);
    if (!input) {
        return {std::nullopt, "INPUT " + problem};
    }
    // Outputs are counted from 1, as the user writes them, up to kMatrixPorts; a number outside
    // that range refuses the whole command and not just that output.
    const auto outputs = read_number_list(call.args.mid(1), 1, kMatrixPorts, problem);
    if (!outputs) {
        return {std::nullopt, "OUTPUT: " + problem};
    }
    return {MatrixCommand{MatrixAction::Route, *input, *outputs}, {}};
}

// The output list stays empty because the action itself means every output; only the input has to
// be read.
Routing read_one_to_all(const Invocation& call, const Session* addressed) {
    std::string problem;
    const auto input = read_input(call.args[0], call, problem, addressed);
    if (!input) {
        return {std::nullopt, "INPUT " + problem};
    }
    return {MatrixCommand{MatrixAction::OneToAll, *input, {}}, {}};
}

// Nothing is read, so this reader cannot fail. It keeps the common signature so that run_routing
// can take it as a template argument.
Routing read_one_to_one(const Invocation&, const Session*) {
    return {MatrixCommand{MatrixAction::OneToOne, 0, {}}, {}};
}

template <Routing (*Read)(const Invocation&, const Session*)>
Problem check_routing(const Invocation& call) {
    // Null stands for the session: the arguments are judged here before a switcher is at hand.
    const Routing routing = Read(call, nullptr);
    return routing.command ? Problem() : Problem(routing.problem);
}

template <Routing (*Read)(const Invocation&, const Session*)>
int run_routing(Session& session, Report& report, const Invocation& call) {
    // The arguments are read a second time, now with the session, so the result may differ from
    // the check's. That is why a failure is handled here again and ends the run before take_routes
    // is called.
    const Routing routing = Read(call, &session);
    if (!routing.command) {
        return report.fail(kExitBadArguments, routing.problem);
    }
    return take_routes(session, report, {*routing.command}, call.options.isSet("verify"));
}

Problem check_salvo(const Invocation& call) {
    std::string problem;
    return read_salvo(call, problem) ? Problem() : Problem(problem);
}

// Works like run_routing, but one call can stand for several routes: read_salvo gathers them and
// salvo_commands turns them into the list that take_routes sends.
int run_salvo(Session& session, Report& report, const Invocation& call) {
    std::string problem;
    const auto wanted = read_salvo(call, problem, &session);
    if (!wanted) {
        return report.fail(kExitBadArguments, problem);
    }
    return take_routes(session, report, salvo_commands(*wanted), call.options.isSet("verify"));
}

// read_matrix has to succeed first, because the snapshot is built from the switcher state held in
// the session's device and not from a reply handed back here.
int run_routes(Session& session, Report& report, const Invocation&) {
    if (const int code = read_matrix(session, report); code != kExitOk) {
        return code;
    }
    const auto snapshot = backup::matrix_snapshot_of(session.device().switcher);
    QJsonArray routes;
    // Routes are stored from index 0 while outputs are numbered from 1: routes[0] == 3 prints
    // "output 1: input 3".
    for (std::size_t k = 0; k < snapshot.routes.size(); ++k) {
        const int input = snapshot.routes[k];
        // Input 0 means that the output carries nothing. The text says "none", but the JSON entry
        // below keeps the number 0, so scripts get an integer in each entry.
        report.line("output " + std::to_string(k + 1) + ": input " +
                    (input == 0 ? std::string("none") : std::to_string(input)));
        routes.append(QJsonObject{{"output", static_cast<int>(k + 1)}, {"input", input}});
    }
    report.result()["routes"] = routes;
    return kExitOk;
}

// Fills in what the commands here share, the "matrix" group and DeviceUse::Matrix. A null `check`
// leaves the command's own check field empty, for commands whose arguments cannot be wrong beyond
// their number.
Command matrix_command(const char* name, const char* arguments, const char* summary,
                       const char* details, int min_args, int max_args,
                       std::vector<QCommandLineOption> options,
                       int (*run)(Session&, Report&, const Invocation&),
                       Problem (*check)(const Invocation&)) {
    Command command{"matrix", name,     arguments,          summary, details, DeviceUse::Matrix,
                    min_args, max_args, std::move(options), run,     {}};
    if (check != nullptr) {
        command.check = check;
    }
    return command;
}

}  // namespace

std::vector<Command> matrix_commands() {
    // Each entry's argument bounds must suit its reader, since the readers index the arguments
    // directly. A maximum of -1 leaves the count open, for lists of outputs or routes. The salvo's
    // minimum is 0 because its routes may come from --file instead. Where a reader is named twice,
    // for the run and for the check, both must be the same one, or the check would judge other
    // rules than the run.
    return {
        matrix_command("routes", "", "Read the switcher's routes.",
                       "Sends the route read-back and prints the input each output carries "
                       "(\"none\" for 0). Exit status 3 when no reply came within the "
                       "read-back's bound.",
                       0, 0, {}, &run_routes, nullptr),
        matrix_command("route", "INPUT OUTPUT...", "Route an input to outputs.",
                       "Sends the routing text the panel's APPLY sends, e.g. \"3V1,4,8.\" for "
                       "`matrix route 3 1,4,8` (outputs as separate arguments or comma "
                       "separated). INPUT is a number or an input's name. Switchers do not "
                       "answer set commands: --verify reads the routes back and ends with exit "
                       "status 7, naming the outputs, when the switcher did not take them.",
                       2, -1, {verify_option(), names_option()}, &run_routing<read_route>,
                       &check_routing<read_route>),
        matrix_command("one-to-all", "INPUT", "Route an input to every output.",
                       "Sends the panel's ONE TO ALL text, e.g. \"3All.\". INPUT is a number or "
                       "an input's name.",
                       1, 1, {verify_option(), names_option()}, &run_routing<read_one_to_all>,
                       &check_routing<read_one_to_all>),
        matrix_command("one-to-one", "", "Route every input to its own output.",
                       "Sends the panel's ONE TO ONE text \"All#.\".", 0, 0, {verify_option()},
                       &run_routing<read_one_to_one>, nullptr),
        matrix_command("salvo", "[INPUT:OUTPUTS...]", "Take several routes at once.",
                       "Each INPUT:OUTPUTS (\"3:1,4\", \"CAM 5:2\") routes an input, given by "
                       "number or name, to outputs; --file FILE (or - for standard input) "
                       "gives them one a line, # starting a comment. An output named twice is "
                       "refused before anything is sent. One routing text goes out per input, "
                       "as the panel's APPLY sends it.",
                       0, -1, {salvo_file_option(), verify_option(), names_option()}, &run_salvo,
                       &check_salvo),
        matrix_preset_command(),
    };
}

}  // namespace kv::cli

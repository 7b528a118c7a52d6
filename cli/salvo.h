#pragma once

#include <QCommandLineOption>
#include <QString>
#include <QStringList>
#include <optional>
#include <string>
#include <vector>

#include "backup/set_commands.h"
#include "command.h"
#include "protocol/matrix_texts.h"

namespace kv::cli {

// Several routes taken at once, as "INPUT:OUTPUTS" items ("3:1,4", "CAM 5:2").

// --verify: read the routes back after the take.
QCommandLineOption verify_option();
// --file FILE|-: the items one a line, from a file or standard input.
QCommandLineOption salvo_file_option();

// The outputs of a salvo, each with the input it takes (element j is output
// j + 1; 0 leaves it alone). An output named twice, an input that is neither a
// number nor a known name, or a line that is not an item leaves it none, with
// the reason in `problem`.
// `addressed` as read_input takes it.
std::optional<MatrixRow> read_salvo(const Invocation& call, std::string& problem,
                                    const Session* addressed = nullptr);

// One routing text per input, inputs in ascending order, in the APPLY text's
// form ("3V1,4.").
std::vector<backup::MatrixCommand> salvo_commands(const MatrixRow& wanted);

// Sends the commands; with `verify`, reads the routes back and names every
// output that does not carry what it was sent (exit 7), or exit 3 when the
// read-back has no reply.
int take_routes(Session& session, Report& report,
                const std::vector<backup::MatrixCommand>& commands, bool verify);

}  // namespace kv::cli

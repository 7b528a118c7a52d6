#pragma once

#include <QCommandLineOption>
#include <QString>
#include <cstdint>
#include <optional>
#include <string>

#include "command.h"

namespace kv::cli {

// Inputs of a switcher given by number (1..8) or by name. The names come from
// `--names FILE`, or else from what the panel keeps for the switcher the
// options address (its own input-names.json, read and never written).

// --names FILE: one "INPUT NAME" a line ("3 CAM 3"), blank lines and lines
// starting with # left out.
QCommandLineOption names_option();

// The panel's configuration folder, which holds its input names and presets:
// the user's configuration folder and the panel's application name.
QString panel_config_folder();

// The input `text` stands for, or none with the reason in `problem`: digits are
// an input number; anything else a name, which must name exactly one input.
// Before any traffic (`addressed` none) every set of names the options may mean
// must agree; once a search has found the switcher, only the names kept for the
// number it answered with count.
std::optional<std::uint8_t> read_input(const QString& text, const Invocation& call,
                                       std::string& problem, const Session* addressed = nullptr);

}  // namespace kv::cli

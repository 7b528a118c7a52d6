#pragma once

namespace kv::cli {

// What korvelin-cli's exit status says. Scripts rely on these numbers: they
// never change meaning.
enum ExitCode : int {
    kExitOk = 0,
    kExitNotFound = 1,      // no device found, or none by the name asked for
    kExitBadArguments = 2,  // unknown command or option, a value out of range
    kExitNoReply = 3,       // the device did not answer within the protocol's bound
    kExitPortBusy = 4,      // the local UDP port or the serial port is in use
    kExitFileProblem = 5,   // a backup file unreadable, not JSON, of the wrong kind or values
    kExitNotSent = 6,       // a command could not be handed to the link
    kExitMismatch = 7,      // a restore went out, but the unit reads back otherwise
};

// "ok", "not-found", "bad-arguments", "no-reply", "port-busy", "file", "not-sent",
// "mismatch".
const char* exit_name(int code);

}  // namespace kv::cli

// multiviewer ...: reading a multiviewer's whole state and every set command.
#include "backup/field_text.h"
#include "backup/snapshot_file.h"
#include "command.h"
#include "device_io.h"
#include "exit_codes.h"
#include "multiview/ip_settings_check.h"
#include "multiview/settings_ops.h"
#include "multiview/unit_settings.h"
#include "options.h"
#include "protocol/umd_label.h"
#include "state_output.h"
#include "values.h"

namespace kv::cli {
namespace {

using backup::MultiviewCommand;
using backup::MultiviewSetting;

int bad(Report& report, const std::string& message) {
    return report.fail(kExitBadArguments, message);
}

// The index is not tested here; callers rely on the argument counts given to mv() and
// mv_setting().
std::string arg(const Invocation& call, int i) {
    return call.args[i].toStdString();
}

// send_multiviewer takes a list, so a single setting goes out as a list of one and shares the path
// for several.
int send_one(Session& session, Report& report, const MultiviewCommand& command) {
    return send_multiviewer(session, report, {command});
}

// The text and the JSON both come from one snapshot, so they cannot disagree. The snapshot is
// taken only after a successful read; on a failed one the read's own exit code is passed on and no
// state is printed.
int run_state(Session& session, Report& report, const Invocation&) {
    if (const int code = read_multiviewer(session, report); code != kExitOk) {
        return code;
    }
    const auto snapshot = multiviewer_snapshot(session);
    print_multiview_state(report, snapshot);
    report.result()["state"] = snapshot_object(backup::multiview_snapshot_json(snapshot));
    return kExitOk;
}

// Each set command's arguments read into the one command it sends, or what is
// wrong with them: `check` says so before any traffic, `run` sends.
struct Reading {
    // Set when the arguments were valid; `problem` counts only while this is empty.
    std::optional<MultiviewCommand> command;
    std::string problem;
};

// Builds the failing Reading, so that each reader can refuse in one return statement.
Reading refused(std::string problem) {
    return {std::nullopt, std::move(problem)};
}

// The user gives a window count, but the command carries the layout value that layout_of_windows
// finds for it. 300 already fails the range; a number within 0..255 must still be the count of a
// known layout. Both failures end in the same message, which lists the counts.
Reading read_layout(const Invocation& call) {
    const auto windows = read_number(call.args[0], 0, 255);
    const auto layout = windows ? backup::layout_of_windows(*windows) : std::nullopt;
    if (!layout) {
        return refused("WINDOWS \"" + arg(call, 0) + "\" is not a layout's window count (" +
                       backup::layout_window_counts() + ")");
    }
    return {MultiviewCommand{MultiviewSetting::Layout, 0, *layout, {}}, {}};
}

Reading read_source(const Invocation& call) {
    const auto window = read_port_number(call.args[0], 1, 16);
    const auto source = read_port_number(call.args[1], 1, 16);
    if (!window || !source) {
        return refused("WINDOW and SOURCE are numbers 1..16");
    }
    // The fields are the setting, the window it applies to, the value and the text. Window 2
    // showing source 7 becomes {WindowSource, 2, 7, {}}; with the two numbers swapped the command
    // would still be valid but would change window 7.
    return {MultiviewCommand{MultiviewSetting::WindowSource, *window, *source, {}}, {}};
}

Reading read_umd_text(const Invocation& call) {
    const auto window = read_port_number(call.args[0], 1, 16);
    if (!window) {
        return refused("WINDOW \"" + arg(call, 0) + "\" is not a window 1..16");
    }
    // The length is counted in UTF-16 code units, not in visible characters. A character outside
    // the basic plane takes two, so nine emoji of one code point each count as 18 and are refused.
    const std::u16string text = call.args[1].toStdU16String();
    if (text.size() > 16) {
        return refused("TEXT has " + std::to_string(text.size()) +
                       " characters; a window shows at most 16");
    }
    return {MultiviewCommand{MultiviewSetting::UmdText, *window, 0, text}, {}};
}

// The on/off commands differ only in their setting.
template <MultiviewSetting setting>
Reading read_switch_setting(const Invocation& call) {
    const auto on = read_switch(call.args[0]);
    // This asks whether a value was read at all, not whether it is on: "off" gives a present value
    // of 0 or false and must pass.
    if (!on) {
        return refused("\"" + arg(call, 0) + "\" is neither on nor off");
    }
    return {MultiviewCommand{setting, 0, *on, {}}, {}};
}

// Picks the setting from WHICH, then the colour, then the window. WHICH is compared in lower case,
// so "UMD-Text" works too, while the message quotes what was typed. `setting` has no initial
// value; each branch must assign it or return.
Reading read_color(const Invocation& call) {
    const QString list = call.args[0].toLower();
    MultiviewSetting setting;
    if (list == "umd-text") {
        setting = MultiviewSetting::UmdTextColor;
    } else if (list == "umd-back") {
        setting = MultiviewSetting::UmdBackColor;
    } else if (list == "resolution-text") {
        setting = MultiviewSetting::ResolutionTextColor;
    } else if (list == "resolution-back") {
        setting = MultiviewSetting::ResolutionBackColor;
    } else {
        return refused("WHICH \"" + arg(call, 0) +
                       "\" is none of umd-text, umd-back, resolution-text, resolution-back");
    }
    const auto colour = backup::colour_of_text(arg(call, 1));
    if (!colour) {
        return refused("COLOUR \"" + arg(call, 1) + "\" is none of " + backup::colour_names() +
                       " (or 0..15)");
    }
    // Channel 0 addresses all windows, which is also what happens without --window.
    std::uint8_t channel = 0;
    if (call.options.isSet("window")) {
        const QString value = call.options.value("window");
        const auto window = read_port_number(value, 1, 16);
        // "all" is not a number, so it leaves `window` empty and passes only through this
        // comparison; value_or(0) below then turns it into channel 0. `--window 5` gives 5,
        // `--window ALL` gives 0 and `--window 17` is refused.
        if (!window && value.toLower() != "all") {
            return refused("--window " + value.toStdString() + ": wants 1..16 or all");
        }
        channel = window.value_or(0);
    }
    return {MultiviewCommand{setting, channel, *colour, {}}, {}};
}

Reading read_resolution(const Invocation& call) {
    // The command carries the index found for the name, not the name itself.
    const auto index = backup::resolution_of_text(arg(call, 0));
    if (!index) {
        return refused("\"" + arg(call, 0) + "\" is none of " + backup::resolution_names());
    }
    return {MultiviewCommand{MultiviewSetting::Resolution, 0, *index, {}}, {}};
}

Reading read_audio_source(const Invocation& call) {
    const auto channel = read_port_number(call.args[0], 1, 16);
    if (!channel) {
        return refused("CHANNEL \"" + arg(call, 0) + "\" is not a channel 1..16");
    }
    // The chosen channel goes in the value's place and the window's place stays 0, because the
    // audio source is one setting for the whole unit: channel 3 becomes {AudioSource, 0, 3, {}}.
    return {MultiviewCommand{MultiviewSetting::AudioSource, 0, *channel, {}}, {}};
}

template <Reading (*read)(const Invocation&)>
int run_setting(Session& session, Report& report, const Invocation& call) {
    // The arguments are read again instead of being handed over from the check; the reader needs
    // nothing but the call, so both passes give the same result.
    const Reading reading = read(call);
    if (!reading.command) {
        return bad(report, reading.problem);
    }
    return send_one(session, report, *reading.command);
}

// Runs the same reader as run_setting, drops the command and keeps only the problem. An empty
// result means that the arguments are fine.
template <Reading (*read)(const Invocation&)>
std::optional<std::string> check_setting(const Invocation& call) {
    Reading reading = read(call);
    return reading.command ? std::nullopt : std::optional<std::string>(reading.problem);
}

// A label the frame would refuse is refused before any traffic. Qt reads the
// command line as UTF-8 and puts U+FFFD where it was not, so that mark stands
// for an invalid text and is refused with it.
std::optional<std::string> check_umd_text(const Invocation& call) {
    // With fewer than two arguments there is no text to judge, and args[1] would be out of range.
    if (call.args.size() < 2) {
        return std::nullopt;
    }
    const std::u16string text = call.args[1].toStdU16String();
    if (text.find(u'\xFFFD') != std::u16string::npos) {
        return std::string(
            "TEXT is not valid UTF-8 (or holds U+FFFD, the mark put where it was not)");
    }
    if (auto problem = umd_label_problem(text)) {
        return "TEXT " + *problem;
    }
    return std::nullopt;
}

// The window and length first, then what the frame would refuse of the text.
std::optional<std::string> check_umd_text_command(const Invocation& call) {
    // The first problem found is the one reported, so a text that is too long is refused for its
    // length before its characters are looked at.
    if (auto problem = check_setting<&read_umd_text>(call)) {
        return problem;
    }
    return check_umd_text(call);
}

// Success means that the command was sent. No reply is read here, so the exit status says nothing
// about whether the unit went back to its defaults.
int run_defaults(Session& session, Report& report, const Invocation&) {
    if (!set_unit_defaults(session.device())) {
        return report.fail(kExitNotSent, "could not send the defaults command");
    }
    report_sent(report, "restore defaults");
    return kExitOk;
}

// The serial option is judged before the addresses, so with --serial the user hears about the link
// first. The three arguments are then checked together, since whether an address or a gateway fits
// depends on the mask.
std::optional<std::string> check_set_ip(const Invocation& call) {
    if (call.options.isSet("serial")) {
        return "set-ip goes over the network only: give the unit's --ip or --name";
    }
    const IpSettingsCheck checked = check_ip_settings(arg(call, 0), arg(call, 1), arg(call, 2));
    if (!checked.settings) {
        return checked.problem;
    }
    return std::nullopt;
}

// Repeats the checks before sending: here the session is asked whether its link is a serial one,
// while check_set_ip looks at the option on the command line. Both have to pass before set_ip is
// called.
int run_set_ip(Session& session, Report& report, const Invocation& call) {
    if (session.on_serial()) {
        return bad(report, "set-ip goes over the network only: give the unit's --ip or --name");
    }
    if (auto problem = check_set_ip(call)) {
        return bad(report, *problem);
    }
    // A false result means that the settings did not go out; the cause is taken from the session's
    // last error message.
    if (!set_ip(session.device(), arg(call, 0), arg(call, 1), arg(call, 2))) {
        return report.fail(kExitNotSent,
                           "could not send the IP settings: " + session.messages.last_error);
    }
    // Reports what was sent, not what the unit took.
    report_sent(report, "IP address " + arg(call, 0) + ", subnet mask " + arg(call, 1) +
                            ", gateway " + arg(call, 2));
    return kExitOk;
}

using Check = std::optional<std::string> (*)(const Invocation&);

// Fills in the group and device kind the commands here share and leaves the options empty. A
// command with an option of its own adds it afterwards, as `color` does. Without a `check` the
// command's check field stays empty.
Command mv(const char* name, const char* arguments, const char* summary, const char* details,
           int min_args, int max_args, int (*run)(Session&, Report&, const Invocation&),
           Check check = nullptr) {
    Command c{"multiviewer", name,     arguments, summary, details, DeviceUse::Multiviewer,
              min_args,      max_args, {},        run,     {}};
    if (check != nullptr) {
        c.check = check;
    }
    return c;
}

// A set command that reads its arguments with `read`, checked before any traffic.
template <Reading (*read)(const Invocation&)>
Command mv_setting(const char* name, const char* arguments, const char* summary,
                   const char* details, int args) {
    // `args` is both the minimum and the maximum, so the count is exact and the reader may index
    // its arguments without testing. Run and check take the same reader, which keeps their rules
    // alike.
    return mv(name, arguments, summary, details, args, args, &run_setting<read>,
              &check_setting<read>);
}

// The details text of the on/off commands, whose arguments need no further explanation.
const char* kSetNote =
    " The unit does not answer set commands: read the state to see what it took.";

}  // namespace

std::vector<Command> multiviewer_commands() {
    // Built ahead of the list because it needs --window added, which mv_setting has no parameter
    // for.
    Command color = mv_setting<&read_color>(
        "color", "WHICH COLOUR", "Set one of the four colours, of one window or of all.",
        "WHICH is umd-text, umd-back, resolution-text or resolution-back; COLOUR "
        "is a name (Black, Blue, Red, Magenta, Green, Cyan, Yellow, White, Gray, "
        "VioletRed, LightBlue, LightGreen, LightCyan, LightYellow, Trans, "
        "HalfTrans) or its number 0..15.",
        2);
    // The option is named here and read in read_color; the two names must match. The third string
    // makes it take a value.
    color.options.push_back({"window", "The window 1..16 (default: all windows).", "window"});
    // Uses mv and not mv_setting because its check goes beyond its reader: the text must also be
    // one that the label frame accepts.
    Command umd_text = mv("umd-text", "WINDOW TEXT", "Set a window's UMD text.",
                          "TEXT holds at most 16 characters (UTF-16 code units) of valid UTF-8, "
                          "and no control characters (U+0000..U+001F, U+007F..U+009F).",
                          2, 2, &run_setting<&read_umd_text>, &check_umd_text_command);
    return {
        mv("state", "", "Read the unit's whole state.",
           "Sends get-all-data and prints the layout, resolution, switches, audio source, lock "
           "and, per window, source, UMD text and the four colours. With --json the state is "
           "in the backup file's format (docs/cli.md). Only a complete reply counts: exit "
           "status 3 when none came within the read-back's bound (200 ms on the network, 5 s "
           "on a serial port), 6 when the request could not be sent.",
           0, 0, &run_state),
        mv_setting<&read_layout>("layout", "WINDOWS", "Set the layout by its window count.",
                                 "WINDOWS is 1, 4, 6, 8, 9, 10 or 16.", 1),
        mv_setting<&read_source>("source", "WINDOW SOURCE", "Set a window's source.",
                                 "WINDOW and SOURCE (the input, SDI n) are 1..16.", 2),
        umd_text,
        mv_setting<&read_switch_setting<MultiviewSetting::UmdDisplay>>(
            "umd", "on|off", "Show or hide the UMD texts.", kSetNote, 1),
        color,
        mv_setting<&read_resolution>(
            "resolution", "NAME", "Set the output resolution.",
            "NAME is 1080p60, 1080p50, 1080i60, 1080i50, 1080p30, 1080p25, 1080p24, 720p60 or "
            "720p50.",
            1),
        mv_setting<&read_switch_setting<MultiviewSetting::ResolutionDisplay>>(
            "resolution-display", "on|off", "Show or hide the resolution text in the windows.",
            kSetNote, 1),
        mv_setting<&read_switch_setting<MultiviewSetting::AudioMeter>>(
            "meter", "on|off", "Show or hide the audio meter.", kSetNote, 1),
        mv_setting<&read_audio_source>("audio-source", "CHANNEL",
                                       "Choose the channel whose audio the unit plays.",
                                       "CHANNEL is 1..16.", 1),
        mv_setting<&read_switch_setting<MultiviewSetting::Border>>(
            "border", "on|off", "Show or hide the window borders.", kSetNote, 1),
        mv_setting<&read_switch_setting<MultiviewSetting::Lock>>(
            "lock", "on|off", "Lock or unlock the unit's layout.", kSetNote, 1),
        mv("defaults", "", "Restore the unit's defaults.",
           "The unit goes back to 16 windows, 1080p60, resolution text off, UMD on, meter on, "
           "audio channel 1 and borders on; texts, sources, colours and the lock stay.",
           0, 0, &run_defaults),
        mv("set-ip", "ADDRESS MASK GATEWAY", "Give the unit new IP settings.",
           "Always over the network, to the unit's present address (--ip or --name). Only "
           "settings a unit can take are sent: a unicast address that is neither the subnet's "
           "own nor its broadcast address, a contiguous mask up to 255.255.255.252, and a "
           "gateway (0.0.0.0 for none).",
           3, 3, &run_set_ip, &check_set_ip),
    };
}

}  // namespace kv::cli

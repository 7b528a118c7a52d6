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
#include "state_output.h"
#include "values.h"

namespace kv::cli {
namespace {

using backup::MultiviewCommand;
using backup::MultiviewSetting;

int bad(Report& report, const std::string& message) {
    return report.fail(kExitBadArguments, message);
}

std::string arg(const Invocation& call, int i) {
    return call.args[i].toStdString();
}

int send_one(Session& session, Report& report, const MultiviewCommand& command) {
    return send_multiviewer(session, report, {command});
}

int run_state(Session& session, Report& report, const Invocation&) {
    if (const int code = read_multiviewer(session, report); code != kExitOk) {
        return code;
    }
    const auto snapshot = backup::multiview_snapshot_of(session.device().multiviewer);
    print_multiview_state(report, snapshot);
    report.result()["state"] = snapshot_object(backup::multiview_snapshot_json(snapshot));
    return kExitOk;
}

int run_layout(Session& session, Report& report, const Invocation& call) {
    const auto windows = read_number(call.args[0], 0, 255);
    const auto layout = windows ? backup::layout_of_windows(*windows) : std::nullopt;
    if (!layout) {
        return bad(report, "WINDOWS \"" + arg(call, 0) + "\" is not a layout's window count (" +
                               backup::layout_window_counts() + ")");
    }
    return send_one(session, report, {MultiviewSetting::Layout, 0, *layout, {}});
}

int run_source(Session& session, Report& report, const Invocation& call) {
    const auto window = read_port_number(call.args[0], 1, 16);
    const auto source = read_port_number(call.args[1], 1, 16);
    if (!window || !source) {
        return bad(report, "WINDOW and SOURCE are numbers 1..16");
    }
    return send_one(session, report, {MultiviewSetting::WindowSource, *window, *source, {}});
}

int run_umd_text(Session& session, Report& report, const Invocation& call) {
    const auto window = read_port_number(call.args[0], 1, 16);
    if (!window) {
        return bad(report, "WINDOW \"" + arg(call, 0) + "\" is not a window 1..16");
    }
    const std::u16string text = call.args[1].toStdU16String();
    if (text.size() > 16) {
        return bad(report, "TEXT has " + std::to_string(text.size()) +
                               " characters; a window shows at most 16");
    }
    return send_one(session, report, {MultiviewSetting::UmdText, *window, 0, text});
}

// The on/off commands differ only in their setting.
template <MultiviewSetting setting>
int run_switch(Session& session, Report& report, const Invocation& call) {
    const auto on = read_switch(call.args[0]);
    if (!on) {
        return bad(report, "\"" + arg(call, 0) + "\" is neither on nor off");
    }
    return send_one(session, report, {setting, 0, *on, {}});
}

int run_color(Session& session, Report& report, const Invocation& call) {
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
        return bad(report, "WHICH \"" + arg(call, 0) +
                               "\" is none of umd-text, umd-back, resolution-text, "
                               "resolution-back");
    }
    const auto colour = backup::colour_of_text(arg(call, 1));
    if (!colour) {
        return bad(report, "COLOUR \"" + arg(call, 1) + "\" is none of " + backup::colour_names() +
                               " (or 0..15)");
    }
    std::uint8_t channel = 0;
    if (call.options.isSet("window")) {
        const QString value = call.options.value("window");
        const auto window = read_port_number(value, 1, 16);
        if (!window && value.toLower() != "all") {
            return bad(report, "--window " + value.toStdString() + ": wants 1..16 or all");
        }
        channel = window.value_or(0);
    }
    return send_one(session, report, {setting, channel, *colour, {}});
}

int run_resolution(Session& session, Report& report, const Invocation& call) {
    const auto index = backup::resolution_of_text(arg(call, 0));
    if (!index) {
        return bad(report, "\"" + arg(call, 0) + "\" is none of " + backup::resolution_names());
    }
    return send_one(session, report, {MultiviewSetting::Resolution, 0, *index, {}});
}

int run_audio_source(Session& session, Report& report, const Invocation& call) {
    const auto channel = read_port_number(call.args[0], 1, 16);
    if (!channel) {
        return bad(report, "CHANNEL \"" + arg(call, 0) + "\" is not a channel 1..16");
    }
    return send_one(session, report, {MultiviewSetting::AudioSource, 0, *channel, {}});
}

int run_defaults(Session& session, Report& report, const Invocation&) {
    if (!set_unit_defaults(session.device())) {
        return report.fail(kExitNotSent, "could not send the defaults command");
    }
    report_sent(report, "restore defaults");
    return kExitOk;
}

int run_set_ip(Session& session, Report& report, const Invocation& call) {
    if (session.on_serial()) {
        return bad(report, "set-ip goes over the network only: give the unit's --ip or --name");
    }
    const IpSettingsCheck checked = check_ip_settings(arg(call, 0), arg(call, 1), arg(call, 2));
    if (!checked.settings) {
        return bad(report, checked.problem);
    }
    if (!set_ip(session.device(), arg(call, 0), arg(call, 1), arg(call, 2))) {
        return report.fail(kExitNotSent,
                           "could not send the IP settings: " + session.messages.last_error);
    }
    report_sent(report, "IP address " + arg(call, 0) + ", subnet mask " + arg(call, 1) +
                            ", gateway " + arg(call, 2));
    return kExitOk;
}

Command mv(const char* name, const char* arguments, const char* summary, const char* details,
           int min_args, int max_args, int (*run)(Session&, Report&, const Invocation&)) {
    return Command{"multiviewer", name,     arguments, summary, details, DeviceUse::Multiviewer,
                   min_args,      max_args, {},        run,     {}};
}

const char* kSetNote =
    " The unit does not answer set commands: read the state to see what it took.";

}  // namespace

std::vector<Command> multiviewer_commands() {
    Command color =
        mv("color", "WHICH COLOUR", "Set one of the four colours, of one window or of all.",
           "WHICH is umd-text, umd-back, resolution-text or resolution-back; COLOUR "
           "is a name (Black, Blue, Red, Magenta, Green, Cyan, Yellow, White, Gray, "
           "VioletRed, LightBlue, LightGreen, LightCyan, LightYellow, Trans, "
           "HalfTrans) or its number 0..15.",
           2, 2, &run_color);
    color.options.push_back({"window", "The window 1..16 (default: all windows).", "window"});
    return {
        mv("state", "", "Read the unit's whole state.",
           "Sends get-all-data and prints the layout, resolution, switches, audio source, lock "
           "and, per window, source, UMD text and the four colours. With --json the state is "
           "in the backup file's format (docs/cli.md). Exit status 3 when no reply came within "
           "the read-back's bound (200 ms on the network, 5 s on a serial port).",
           0, 0, &run_state),
        mv("layout", "WINDOWS", "Set the layout by its window count.",
           "WINDOWS is 1, 4, 6, 8, 9, 10 or 16.", 1, 1, &run_layout),
        mv("source", "WINDOW SOURCE", "Set a window's source.",
           "WINDOW and SOURCE (the input, SDI n) are 1..16.", 2, 2, &run_source),
        mv("umd-text", "WINDOW TEXT", "Set a window's UMD text.",
           "TEXT holds at most 16 characters (UTF-16 code units).", 2, 2, &run_umd_text),
        mv("umd", "on|off", "Show or hide the UMD texts.", kSetNote, 1, 1,
           &run_switch<MultiviewSetting::UmdDisplay>),
        color,
        mv("resolution", "NAME", "Set the output resolution.",
           "NAME is 1080p60, 1080p50, 1080i60, 1080i50, 1080p30, 1080p25, 1080p24, 720p60 or "
           "720p50.",
           1, 1, &run_resolution),
        mv("resolution-display", "on|off", "Show or hide the resolution text in the windows.",
           kSetNote, 1, 1, &run_switch<MultiviewSetting::ResolutionDisplay>),
        mv("meter", "on|off", "Show or hide the audio meter.", kSetNote, 1, 1,
           &run_switch<MultiviewSetting::AudioMeter>),
        mv("audio-source", "CHANNEL", "Choose the channel whose audio the unit plays.",
           "CHANNEL is 1..16.", 1, 1, &run_audio_source),
        mv("border", "on|off", "Show or hide the window borders.", kSetNote, 1, 1,
           &run_switch<MultiviewSetting::Border>),
        mv("lock", "on|off", "Lock or unlock the unit's layout.", kSetNote, 1, 1,
           &run_switch<MultiviewSetting::Lock>),
        mv("defaults", "", "Restore the unit's defaults.",
           "The unit goes back to 16 windows, 1080p60, resolution text off, UMD on, meter on, "
           "audio channel 1 and borders on; texts, sources, colours and the lock stay.",
           0, 0, &run_defaults),
        mv("set-ip", "ADDRESS MASK GATEWAY", "Give the unit new IP settings.",
           "Always over the network, to the unit's present address (--ip or --name). Only "
           "settings a unit can take are sent: a unicast address that is neither the subnet's "
           "own nor its broadcast address, a contiguous mask up to 255.255.255.252, and a "
           "gateway (0.0.0.0 for none).",
           3, 3, &run_set_ip),
    };
}

}  // namespace kv::cli

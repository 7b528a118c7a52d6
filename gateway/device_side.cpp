/*
 * Keeps the configured switchers and multiviewers in step with the devices over UDP or serial
 * ports, driven by timers on the Qt event loop. DeviceSide::open() makes a session and a unit per
 * device and then opens the serial ports; start() sets off the first read-backs. Each unit's
 * runner holds one exchange at a time: a switcher ends it to let a take through, while a
 * multiviewer holds its label commands until it is over. Devices on one serial port share a
 * SerialKeeper, whose listeners tell them of its loss and return.
 */
#include "device_side.h"

#include <QHostAddress>
#include <QUdpSocket>

#include "gateway_log.h"
#include "matrix/route_read_back.h"
#include "matrix/switcher_commands.h"
#include "multiview/multiview_read_back.h"
#include "protocol/ipv4_text.h"
#include "transports/qt_serial_port.h"

namespace kv::gateway {
namespace {

// How often a lost serial port is tried again.
constexpr int kReopenMs = 1000;
// Between two label commands to one unit: the event loop's other work runs in
// between, and the unit's link is never handed a burst.
constexpr int kDrainGapMs = 1;
// After a command that could not go out; between two read-backs of a
// multiviewer.
constexpr int kSendRetryMs = 1000;
constexpr int kMultiviewerLookMs = 5000;

// Words for a port that would not open. The port's own text is added only to some of the known
// causes; for the rest it stands alone, or gives way to a fixed phrase when it is empty.
std::string failure_words(const QtSerialPort& port) {
    const std::string why = port.open_failure_text();
    switch (port.open_failure()) {
        case QtSerialPort::OpenFailure::NoSuchPort:
            return "no such port";
        case QtSerialPort::OpenFailure::NotASerialPort:
            return "not a serial port (" + why + ")";
        case QtSerialPort::OpenFailure::Busy:
            return "held by another program (" + why + ")";
        case QtSerialPort::OpenFailure::LineSettings:
            return "it refused the line settings";
        case QtSerialPort::OpenFailure::NoPermission:
        case QtSerialPort::OpenFailure::Other:
        case QtSerialPort::OpenFailure::None:
            break;
    }
    return why.empty() ? std::string("it cannot be opened") : why;
}

std::string where(const DeviceConfig& device) {
    return device.serial_port.empty() ? format_ipv4(device.address) : device.serial_port;
}

}  // namespace

// The buttons are ignored: the message becomes a log line and nothing waits for an answer.
void LoggedMessages::error(const std::string& text, MessageButtons) {
    log_line("device link: " + text);
}

void LoggedMessages::notice(const std::string& text) {
    log_line("device link: " + text);
}

SerialKeeper::SerialKeeper(const Services& services, std::string port, int baud)
    : links_(services), port_(std::move(port)), baud_(baud) {
    reopen_timer_.setInterval(kReopenMs);
    QObject::connect(&reopen_timer_, &QTimer::timeout, [this] { try_reopen(); });
}

std::optional<std::string> SerialKeeper::open() {
    auto port = std::make_unique<QtSerialPort>();
    // Taken before the move, which leaves `port` null; failure_words() still needs the object when
    // opening fails.
    const QtSerialPort& opened = *port;
    SerialLink& line = links_.serial.port();
    line.set_port(std::move(port));
    // Found inside a send or a read: the listeners hear it once that call is
    // over, never in its middle.
    line.set_lost_handler([this] { QTimer::singleShot(0, &reopen_timer_, [this] { lost(); }); });
    if (!line.open_port(port_, baud_)) {
        return "serial port " + port_ + ": " + failure_words(opened);
    }
    // Started only after a successful open, so a port that fails at startup is not tried again.
    // From then on it keeps ticking, also while the port is open, and a tick that finds the port
    // closed reports the loss before it tries to reopen.
    reopen_timer_.start();
    return std::nullopt;
}

// Tells the listeners once per loss, as said_lost_ is cleared only by a reopen. The call from the
// lost handler is deferred, so the port may be open again by the time it runs; then there is
// nothing to tell.
void SerialKeeper::lost() {
    if (said_lost_ || is_open()) {
        return;
    }
    said_lost_ = true;
    log_line("serial port " + port_ + " lost; trying it again every " + std::to_string(kReopenMs) +
             " ms");
    for (const auto& listener : lost_) {
        listener();
    }
}

void SerialKeeper::try_reopen() {
    if (is_open()) {
        return;
    }
    lost();  // a loss no call has noticed yet
    if (!links_.serial.port().reopen()) {
        return;
    }
    said_lost_ = false;
    log_line("serial port " + port_ + " open again");
    for (const auto& listener : back_) {
        listener();
    }
}

SwitcherUnit::SwitcherUnit(const SwitcherConfig& config, DeviceSession& session,
                           SerialKeeper* serial)
    : config_(config), session_(session), serial_(serial) {
    interval_.setSingleShot(true);
    QObject::connect(&interval_, &QTimer::timeout, [this] { read_back_now(); });
    if (serial_) {
        // Ends the exchange under way and reports no routes, so the routes listener learns at once
        // that they are unknown instead of waiting for a reply to run out.
        serial_->on_lost([this] {
            runner_.end();
            report(std::nullopt);
        });
        serial_->on_back([this] { read_back_now(); });
    }
}

void SwitcherUnit::start() {
    read_back_now();
}

bool SwitcherUnit::reachable() const {
    if (serial_ && !serial_->is_open()) {
        return false;
    }
    // Silence counts only where the timer reads the routes back again, so it
    // clears once the switcher answers; without it one missed reply would
    // refuse every take from then on.
    return !(silent_ && config_.read_back_interval_ms > 0);
}

bool SwitcherUnit::send_texts(const std::vector<std::string>& texts) {
    // A read-back holds the session, and a take must not wait for it: it is
    // ended here and made again an interval later.
    runner_.end();
    // Stops at the first text that fails. If the second of three cannot go out, the first already
    // has, so the routes are read back, and the third is not tried.
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (!send_matrix_text(session_, texts[i])) {
            log_line("switcher " + config_.device.name + ": the routing text \"" + texts[i] +
                     "\" could not go out");
            if (i > 0) {
                read_back_now();  // part of the take went out: learn what holds
            }
            return false;
        }
    }
    return true;
}

void SwitcherUnit::read_back_now() {
    // A request during an exchange is not lost: again_ remembers it, and however many arrive,
    // read_ended() makes one more read-back for them all.
    if (runner_.busy()) {
        again_ = true;
        return;
    }
    // This read-back takes the place of the timed one; the next interval is counted anew from its
    // end.
    interval_.stop();
    auto exchange = start_route_read_back(session_);
    // Nothing could be started. With the serial port closed the routes are reported as unknown;
    // otherwise the last report stands. Either way the next try comes with the interval, if one is
    // set.
    if (!exchange) {
        if (serial_ && !serial_->is_open()) {
            report(std::nullopt);
        }
        schedule_next();
        return;
    }
    runner_.start(std::move(exchange), [this](AskOutcome outcome) { read_ended(outcome); });
}

// Taken publishes the session's routes. Ended says nothing about the switcher, since the exchange
// was cut short on this side, so silent_ and the last report stay as they were. Every other
// outcome counts as silence.
void SwitcherUnit::read_ended(AskOutcome outcome) {
    if (outcome == AskOutcome::Taken) {
        silent_ = false;
        report(session_.switcher.routes);
    } else if (outcome != AskOutcome::Ended) {
        silent_ = true;
        report(std::nullopt);
    }
    if (again_) {
        again_ = false;
        // Started from the event loop once this callback has returned, not from inside it. No
        // interval is set here, because that read-back schedules the next one itself.
        QTimer::singleShot(0, &interval_, [this] { read_back_now(); });
        return;
    }
    schedule_next();
}

// The log gets a line only when the answer differs from the one before, while the listener hears
// every report, repeats included.
void SwitcherUnit::report(const std::optional<MatrixRow>& routes) {
    const bool answered = routes.has_value();
    if (answered_ != answered) {
        answered_ = answered;
        log_line("switcher " + config_.device.name + " at " + where(config_.device) +
                 (answered ? ": routes read back" : ": no routes (no reply, or its link closed)"));
    }
    if (listener_) {
        listener_(routes);
    }
}

// An interval of 0 turns timed read-backs off; they then happen only where read_back_now() is
// called directly.
void SwitcherUnit::schedule_next() {
    if (config_.read_back_interval_ms > 0 && !runner_.busy()) {
        interval_.start(config_.read_back_interval_ms);
    }
}

MultiviewerUnit::MultiviewerUnit(const DeviceConfig& config, DeviceSession& session,
                                 SerialKeeper* serial)
    : config_(config), session_(session), serial_(serial) {
    // Both timers are single shot and set again by the work they start, so the 5000 ms between two
    // looks count from the end of a read-back and not from its beginning.
    drain_timer_.setSingleShot(true);
    QObject::connect(&drain_timer_, &QTimer::timeout, [this] { drain(); });
    retry_timer_.setSingleShot(true);
    QObject::connect(&retry_timer_, &QTimer::timeout, [this] { read_back(); });
    if (serial_) {
        // Only the exchange is ended. The desk keeps its wishes, and drain() sends nothing until
        // the port is open again.
        serial_->on_lost([this] { runner_.end(); });
        // The line came back: whatever the unit is now, it is told everything
        // again where it differs.
        serial_->on_back([this] {
            desk_.forget_unit();
            read_back();
        });
    }
}

void MultiviewerUnit::start() {
    read_back();
}

void MultiviewerUnit::read_back() {
    if (runner_.busy()) {
        return;
    }
    auto exchange = start_multiview_read_back(session_);
    // Without an exchange the unit's state counts as unknown: the desk forgets it, and the kick
    // lets the labels go out with no read-back to compare them with.
    if (!exchange) {
        desk_.forget_unit();
        known_ = false;
        set_present(false);
        kick();
        return;
    }
    runner_.start(std::move(exchange), [this](AskOutcome outcome) {
        if (outcome == AskOutcome::Taken) {
            // The desk hears the read-back before the kick below starts sending, so next_command()
            // works from what the unit shows now.
            desk_.read_back(session_.multiviewer);
            MultiviewerView seen;
            seen.present = true;
            seen.layout = session_.multiviewer.layout;
            for (std::size_t w = 0; w < seen.windows.size(); ++w) {
                const WindowState& window = session_.multiviewer.windows[w];
                // Source 0 stands for no known input and becomes an empty value; others pass
                // through unchanged. Index w is window w + 1.
                seen.windows[w] = {
                    window.source == 0 ? std::nullopt : std::optional<std::uint8_t>(window.source),
                    window.umd_text, window.umd_text_color, window.umd_back_color};
            }
            set_view(seen);
            if (!known_) {
                log_line("multiviewer " + config_.name + " at " + where(config_) + ": read back");
            }
            known_ = true;
            said_silent_ = false;
        } else if (outcome != AskOutcome::Ended) {
            // Logged at the first unanswered read-back and then not again until one has been
            // answered.
            if (known_ || !said_silent_) {
                said_silent_ = true;
                log_line("multiviewer " + config_.name + " at " + where(config_) +
                         ": no reply to the read-back; its labels go out in full");
            }
            desk_.forget_unit();
            known_ = false;
            set_present(false);
        }
        if (outcome != AskOutcome::Ended) {
            // Looked at again and again: a unit that was away, or restarted
            // with other labels, is told what it should show once it answers.
            retry_timer_.start(kMultiviewerLookMs);
        }
        kick();
    });
}

// Puts the text and, if given, the colours to the desk as two wishes and returns one answer. A
// refused text keeps the colours from being tried. A colours result replaces the text's unless it
// is Unchanged: text Taken with colours Unchanged stays Taken, and text Unchanged with colours
// Taken becomes Taken.
LabelDesk::Wish MultiviewerUnit::want(const LabelWish& wish) {
    LabelDesk::Wish result = desk_.want_text(wish.window, wish.text);
    if (result == LabelDesk::Wish::Taken) {
        // Held back from the view until drain() has sent everything; a later wish for the same
        // window overwrites it.
        taken_[wish.window].text = umd_carried_text(wish.text);
    }
    if (result != LabelDesk::Wish::Refused && wish.colours) {
        const LabelDesk::Wish colours = desk_.want_colours(wish.window, *wish.colours);
        if (colours == LabelDesk::Wish::Taken) {
            taken_[wish.window].colours = *wish.colours;
        }
        if (colours != LabelDesk::Wish::Unchanged) {
            result = colours;
        }
    }
    kick();
    return result;
}

// An equal view stops here, so the listener hears only real changes. The new view is stored before
// the call, so a listener that asks view() gets the new state.
void MultiviewerUnit::set_view(const MultiviewerView& view) {
    if (view == view_) {
        return;
    }
    view_ = view;
    if (view_listener_) {
        view_listener_();
    }
}

// Changes nothing but the presence: the layout and labels last known stay in the view while the
// unit is silent.
void MultiviewerUnit::set_present(bool present) {
    MultiviewerView view = view_;
    view.present = present;
    set_view(view);
}

// A timer already running is left alone. Calls in quick succession therefore lead to one drain(),
// and a new wish does not cut short the 1000 ms wait after a failed send.
void MultiviewerUnit::kick() {
    if (!drain_timer_.isActive()) {
        drain_timer_.start(kDrainGapMs);
    }
}

void MultiviewerUnit::drain() {
    if (runner_.busy() || (serial_ && !serial_->is_open())) {
        return;  // the read-back's end, or the port's return, starts it again
    }
    // One command per run; the kick at the end returns for the next one 1 ms later, until the desk
    // has none left.
    const auto command = desk_.next_command(session_.header());
    if (!command) {
        return;
    }
    if (!session_.send(*command)) {
        log_line("multiviewer " + config_.name + ": a label command could not go out; again in " +
                 std::to_string(kSendRetryMs) + " ms");
        drain_timer_.start(kSendRetryMs);
        return;
    }
    // Told only after a send that worked, so the desk does not count a failed command as
    // delivered.
    desk_.sent();
    if (desk_.idle()) {
        // Every wish taken since is on the unit now: shown as sent, until
        // the next read-back says otherwise.
        MultiviewerView view = view_;
        for (const auto& [window, taken] : taken_) {
            // Windows count from 1 and the array from 0: window 1 is windows[0].
            WindowView& shown = view.windows[window - 1];
            if (taken.text) {
                shown.umd_text = taken.text;
            }
            if (taken.colours) {
                shown.umd_text_color = taken.colours->text;
                shown.umd_back_color = taken.colours->back;
            }
        }
        taken_.clear();
        set_view(view);
    }
    kick();
}

DeviceSide::DeviceSide(const GatewayConfig& config) : config_(config) {
    // The services point at members of this object, so it has to stay in place and outlive
    // whatever uses them.
    services_.sockets = &sockets_;
    services_.network = &network_;
    services_.clock = &clock_;
    services_.messages = &messages_;
    services_.udp.local_port = static_cast<std::uint16_t>(config.local_port);
    services_.udp.device_port = static_cast<std::uint16_t>(config.device_port);
    services_.udp.broadcast_address = config.broadcast;
}

std::optional<std::string> DeviceSide::open() {
    const bool on_network =
        std::any_of(config_.switchers.begin(), config_.switchers.end(),
                    [](const SwitcherConfig& s) { return s.device.serial_port.empty(); }) ||
        std::any_of(config_.multiviewers.begin(), config_.multiviewers.end(),
                    [](const DeviceConfig& m) { return m.serial_port.empty(); });
    // Only network devices need the port, and with local_port 0 there is no fixed one to test. The
    // probe socket closes at the end of this block, which frees the port again for the commands.
    if (on_network && config_.local_port != 0) {
        // Bound afresh for every command later; a port held now is held by
        // another program (a panel on this host), and nothing would reach the
        // devices.
        QUdpSocket probe;
        if (!probe.bind(QHostAddress(QHostAddress::AnyIPv4),
                        static_cast<quint16>(config_.local_port))) {
            return "the devices' UDP port " + std::to_string(config_.local_port) +
                   " is held by another program (" + probe.errorString().toStdString() +
                   "); give \"local_port\" another port, or 0";
        }
    }
    for (const SwitcherConfig& s : config_.switchers) {
        SerialKeeper* serial = nullptr;
        DeviceSession& session = session_of(s.device, serial);
        switchers_.push_back(std::make_unique<SwitcherUnit>(s, session, serial));
    }
    for (const DeviceConfig& m : config_.multiviewers) {
        SerialKeeper* serial = nullptr;
        DeviceSession& session = session_of(m, serial);
        multiviewers_.push_back(std::make_unique<MultiviewerUnit>(m, session, serial));
        multiviewer_names_.push_back(m.name);
    }
    // Opened after the units are made, so their listeners are registered before a loss can be
    // noticed. The first port that fails ends the startup with its reason.
    for (auto& [name, keeper] : serial_) {
        if (auto problem = keeper->open()) {
            return problem;
        }
    }
    return std::nullopt;
}

void DeviceSide::start() {
    for (auto& s : switchers_) {
        s->start();
    }
    for (auto& m : multiviewers_) {
        m->start();
    }
}

// The pointers remain owned by this object, and the map is empty before open() has made the units.
// If two units had the same name, the later one would take the entry.
std::map<std::string, LabelAccess*> DeviceSide::multiviewers() {
    std::map<std::string, LabelAccess*> out;
    for (std::size_t i = 0; i < multiviewers_.size(); ++i) {
        out[multiviewer_names_[i]] = multiviewers_[i].get();
    }
    return out;
}

std::map<std::string, MultiviewerAccess*> DeviceSide::multiviewer_views() {
    std::map<std::string, MultiviewerAccess*> out;
    for (std::size_t i = 0; i < multiviewers_.size(); ++i) {
        out[multiviewer_names_[i]] = multiviewers_[i].get();
    }
    return out;
}

// Gives the session a device is reached through and sets `serial` to the keeper of its port, or to
// null for a network device. The first device on a serial port creates the keeper, so its baud
// rate holds for the line; later ones share the keeper and its links but get a session of their
// own.
DeviceSession& DeviceSide::session_of(const DeviceConfig& device, SerialKeeper*& serial) {
    if (device.serial_port.empty()) {
        DeviceRecord record;
        record.set_address_text(format_ipv4(device.address));
        record.device_type = device.type;
        record.device_number = device.number;
        serial = nullptr;
        return network_sessions_.of(DeviceTarget{record, LinkKind::Network});
    }
    auto& keeper = serial_[device.serial_port];
    if (!keeper) {
        keeper = std::make_unique<SerialKeeper>(services_, device.serial_port, device.baud);
    }
    serial = keeper.get();
    // The serial line's frames carry type and number 00, which every unit on
    // it takes as its own, as the panel sends them.
    serial_sessions_.push_back(std::make_unique<DeviceSession>(
        DeviceTarget{DeviceRecord{}, LinkKind::Serial}, keeper->links()));
    return *serial_sessions_.back();
}

}  // namespace kv::gateway

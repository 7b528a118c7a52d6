#pragma once

#include <QTimer>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "device_access.h"
#include "exchange_runner.h"
#include "gateway/gateway_config.h"
#include "gateway/label_desk.h"
#include "ports/operator_messages.h"
#include "ports/services.h"
#include "session/device_session.h"
#include "session/links.h"
#include "transports/qt_udp_socket.h"

namespace kv::gateway {

// The devices' messages (a refused address, a closed port) go to the log: no
// operator is there to read a box.
class LoggedMessages final : public OperatorMessages {
public:
    void error(const std::string& text, MessageButtons) override;
    void notice(const std::string& text) override;
};

// One serial port and the devices on it: opened at start, watched for loss,
// and reopened under its name until it is back.
class SerialKeeper {
public:
    SerialKeeper(const Services& services, std::string port, int baud);
    SerialKeeper(const SerialKeeper&) = delete;
    SerialKeeper& operator=(const SerialKeeper&) = delete;

    // Opens the port; the reason when it cannot.
    std::optional<std::string> open();
    Links& links() { return links_; }
    const std::string& port() const { return port_; }
    bool is_open() const { return links_.serial.port().is_open(); }

    // Told when the port is found lost and when it is open again.
    void on_lost(std::function<void()> listener) { lost_.push_back(std::move(listener)); }
    void on_back(std::function<void()> listener) { back_.push_back(std::move(listener)); }

private:
    void lost();
    void try_reopen();

    Links links_;
    std::string port_;
    int baud_;
    QTimer reopen_timer_;
    bool said_lost_ = false;
    std::vector<std::function<void()>> lost_;
    std::vector<std::function<void()>> back_;
};

// One switcher's session as the router front end sees it: routing texts out,
// routes read back on a timer and after verified takes.
class SwitcherUnit final : public SwitcherAccess {
public:
    SwitcherUnit(const SwitcherConfig& config, DeviceSession& session, SerialKeeper* serial);

    void start();

    bool reachable() const override;
    bool send_texts(const std::vector<std::string>& texts) override;
    bool takes_verified() const override { return config_.verified_takes; }
    void read_back_now() override;
    void set_routes_listener(RoutesListener listener) override { listener_ = std::move(listener); }

private:
    void read_ended(AskOutcome outcome);
    void report(const std::optional<MatrixRow>& routes);
    void schedule_next();

    SwitcherConfig config_;
    DeviceSession& session_;
    SerialKeeper* serial_;
    ExchangeRunner runner_;
    QTimer interval_;
    bool again_ = false;  // a read-back was asked for while one ran
    bool silent_ = false;
    std::optional<bool> answered_;  // the last read-back's, for the log
    RoutesListener listener_;
};

// One multiviewer's labels: the wishes of the label front ends, sent one
// command at a time, each only once the one before it was handed to the link.
class MultiviewerUnit final : public MultiviewerAccess {
public:
    MultiviewerUnit(const DeviceConfig& config, DeviceSession& session, SerialKeeper* serial);

    void start();
    LabelDesk::Wish want(const LabelWish& wish) override;
    const MultiviewerView& view() const override { return view_; }
    void set_view_listener(std::function<void()> listener) override {
        view_listener_ = std::move(listener);
    }

private:
    // A wish taken since the unit last showed all that was wanted.
    struct Taken {
        std::optional<std::u16string> text;
        std::optional<UmdColours> colours;
    };
    void set_view(const MultiviewerView& view);
    void set_present(bool present);
    void read_back();
    void drain();
    void kick();

    DeviceConfig config_;
    DeviceSession& session_;
    SerialKeeper* serial_;
    LabelDesk desk_;
    ExchangeRunner runner_;
    QTimer drain_timer_;
    QTimer retry_timer_;
    bool known_ = false;        // the last read-back was answered
    bool said_silent_ = false;  // its silence is in the log
    MultiviewerView view_;
    std::map<std::size_t, Taken> taken_;  // by window
    std::function<void()> view_listener_;
};

// Every device of the configuration with its session, over the Qt transports.
class DeviceSide {
public:
    explicit DeviceSide(const GatewayConfig& config);
    DeviceSide(const DeviceSide&) = delete;
    DeviceSide& operator=(const DeviceSide&) = delete;

    // Takes the ports the devices need (the local UDP port is tried, serial
    // ports are opened); the reason when one cannot be had.
    std::optional<std::string> open();
    // Reads every device back and starts the timers.
    void start();

    SwitcherUnit& switcher(std::size_t index) { return *switchers_[index]; }
    std::map<std::string, LabelAccess*> multiviewers();
    std::map<std::string, MultiviewerAccess*> multiviewer_views();

private:
    DeviceSession& session_of(const DeviceConfig& device, SerialKeeper*& serial);

    const GatewayConfig& config_;
    QtDatagramSocketFactory sockets_;
    QtNetworkInfo network_;
    SteadyClock clock_;
    LoggedMessages messages_;
    Services services_;
    Links network_links_{services_};
    DeviceSessions network_sessions_{network_links_};
    std::map<std::string, std::unique_ptr<SerialKeeper>> serial_;
    std::vector<std::unique_ptr<DeviceSession>> serial_sessions_;
    std::vector<std::unique_ptr<SwitcherUnit>> switchers_;
    std::vector<std::unique_ptr<MultiviewerUnit>> multiviewers_;
    std::vector<std::string> multiviewer_names_;
};

}  // namespace kv::gateway

#pragma once

#include <QJsonObject>
#include <QString>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "../device_access.h"
#include "../switcher_hub.h"
#include "gateway/gateway_config.h"
#include "http_front.h"

class QWebSocket;

namespace kv::gateway {

// The web panel's server: the page's files, the login and its sessions, and
// the channel (a WebSocket of JSON messages) through which every open page
// sees the switchers and multiviewers and drives them. The switchers are
// reached through their hubs, shared with the router front ends; the
// multiviewers through the same label desk the TSL front end fills.
//
// Everything a browser sends is outside input: a message that cannot be
// carried out whole is answered with its reason and changes nothing.
class WebFrontEnd {
public:
    static constexpr qint64 kMaxMessageBytes = 16 * 1024;
    static constexpr const char* kCookie = "kv_session";

    WebFrontEnd(const GatewayConfig& config, std::vector<SwitcherHub*> switchers,
                std::map<std::string, MultiviewerAccess*> multiviewers);
    ~WebFrontEnd();
    WebFrontEnd(const WebFrontEnd&) = delete;
    WebFrontEnd& operator=(const WebFrontEnd&) = delete;

    // Listens on every configured web address; the reason when it cannot.
    std::optional<std::string> listen();

private:
    using Clock = std::chrono::steady_clock;
    struct Session {
        Clock::time_point last_used;
        std::string shown;  // a short name for the page and the log
    };
    struct Channel {
        std::unique_ptr<QWebSocket> socket;
        std::string session;
        std::string peer;
    };
    // Wrong passwords from one address: each doubles the wait before the next
    // try is looked at.
    struct Throttle {
        std::chrono::milliseconds delay{0};
        Clock::time_point until{};
    };

    HttpResponse handle(const HttpRequest& request);
    std::optional<HttpResponse> check_channel(const HttpRequest& request);
    void opened(std::unique_ptr<QWebSocket> socket, const HttpRequest& request);
    std::optional<HttpResponse> foreign(const HttpRequest& request) const;
    bool origin_matches(const HttpRequest& request) const;
    std::optional<std::string> session_of(const HttpRequest& request);
    std::string new_session();
    std::string set_cookie(const std::string& id) const;
    HttpResponse login(const HttpRequest& request);
    HttpResponse logout(const HttpRequest& request);
    HttpResponse session_state(const HttpRequest& request);
    HttpResponse page_file(const HttpRequest& request) const;

    void received(std::uint64_t id, const QString& text);
    QJsonObject carry_out(std::uint64_t id, const QJsonObject& message, double request);
    QJsonObject take(Channel& channel, const QJsonObject& message);
    QJsonObject lock(Channel& channel, const QJsonObject& message);
    QJsonObject umd_text(Channel& channel, const QJsonObject& message);
    void send(Channel& channel, const QJsonObject& message);
    void closed(std::uint64_t id);

    QJsonObject hello(const Channel& channel) const;
    QJsonObject switcher_state(const SwitcherHub& hub, const std::string& session) const;
    QJsonObject multiviewer_state(const std::string& name, const MultiviewerAccess& unit) const;
    void switcher_changed(const SwitcherHub& hub);
    void multiviewer_changed(const std::string& name);
    SwitcherHub* find_switcher(const QJsonObject& message) const;

    const GatewayConfig& config_;
    std::vector<SwitcherHub*> switchers_;
    std::map<std::string, MultiviewerAccess*> multiviewers_;
    std::vector<std::size_t> listening_;  // per switcher
    std::string page_dir_;
    std::vector<std::string> hosts_;  // allowed Host names, in lower case
    std::unique_ptr<HttpFront> http_;
    std::map<std::string, Session> sessions_;
    std::map<std::string, Throttle> throttles_;  // by address
    std::map<std::uint64_t, Channel> channels_;
    std::uint64_t next_id_ = 1;
};

}  // namespace kv::gateway

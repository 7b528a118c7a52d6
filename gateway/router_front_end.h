#pragma once

#include <QTcpServer>
#include <QTcpSocket>
#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "device_access.h"
#include "gateway/gateway_config.h"
#include "gateway/router_desk.h"
#include "router_protocol/router_blocks.h"
#include "switcher_hub.h"

namespace kv::gateway {

// The plain-text router protocol for one switcher: its TCP listeners and its
// clients. The desk that answers them is the switcher's hub's, shared with the
// other front ends; the switcher is reached only through the hub.
//
// Blocks are answered in the order each client sent them, one block per
// client in turn, so a client with a long queue holds the others up by at most
// one block. A client is cut off when it breaks the line or block limits, has
// sends more than kMaxBlocksPerSecond, or leaves more than
// kMaxUnsentBytes of answers unread; writes never wait for a client.
class RouterFrontEnd {
public:
    static constexpr std::size_t kMaxUnsentBytes = 1 << 20;
    static constexpr std::size_t kMaxBlocksPerSecond = 2000;

    RouterFrontEnd(const GatewayConfig& config, SwitcherHub& hub);
    ~RouterFrontEnd();
    RouterFrontEnd(const RouterFrontEnd&) = delete;
    RouterFrontEnd& operator=(const RouterFrontEnd&) = delete;

    // Listens on every configured address; the reason when a port cannot be had.
    std::optional<std::string> listen();

private:
    struct Client {
        std::uint64_t id = 0;
        QTcpSocket* socket = nullptr;
        std::string ip;    // whose locks these are
        std::string peer;  // ip:port, for the log
        router::BlockStream stream;
        std::deque<router::Block> queue;
        bool closing = false;
        std::chrono::steady_clock::time_point window_start{};
        std::size_t window_blocks = 0;  // blocks read since window_start
    };

    void accept(QTcpServer& server);
    void read(std::uint64_t id);
    // Reads one chunk into the client's queue; false when it was cut off.
    bool take_bytes(Client& client);
    void work();
    void schedule_work();
    void handle(Client& client, const router::Block& block);
    void changed(const RouterDesk::Change& change);
    void write(Client& client, const std::string& text);
    void drop(Client& client, const std::string& why);
    void gone(std::uint64_t id);
    Client* find(std::uint64_t id);
    std::size_t connected() const;

    SwitcherConfig switcher_;
    const GatewayConfig& config_;
    SwitcherHub& hub_;
    RouterDesk& desk_;
    std::size_t listening_ = 0;
    router::Limits limits_;
    std::vector<std::unique_ptr<QTcpServer>> servers_;
    std::map<std::uint64_t, std::unique_ptr<Client>> clients_;
    std::uint64_t next_id_ = 1;
    bool work_scheduled_ = false;
    std::string name_;  // "router studio", for the log
};

}  // namespace kv::gateway

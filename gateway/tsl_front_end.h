#pragma once

#include <QTcpServer>
#include <QTcpSocket>
#include <QUdpSocket>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "device_access.h"
#include "gateway/gateway_config.h"
#include "gateway/tsl_mapping.h"
#include "gateway_log.h"
#include "tsl_umd/tsl_packet.h"

namespace kv::gateway {

// TSL UMD for the multiviewers: v5.0 on UDP and on TCP (DLE/STX), v3.1 on
// UDP. Every display message becomes a wish of one multiviewer's window,
// reached only through LabelAccess. Packets that change nothing are counted by
// kind and logged at most once a minute per kind; messages for an index or a
// screen nothing maps are counted apart, quietly.
class TslFrontEnd {
public:
    // Bytes outside any packet one TCP sender may send before it is cut off.
    static constexpr std::size_t kMaxDroppedBytes = 64 * 1024;

    TslFrontEnd(const GatewayConfig& config, std::map<std::string, LabelAccess*> multiviewers);
    ~TslFrontEnd();
    TslFrontEnd(const TslFrontEnd&) = delete;
    TslFrontEnd& operator=(const TslFrontEnd&) = delete;

    std::optional<std::string> listen();
    // What was counted, for the log at exit.
    void log_totals() const;

private:
    enum class Version { V5, V31 };
    struct TcpClient {
        QTcpSocket* socket = nullptr;
        std::string peer;
        tsl::TcpStream stream;
    };

    std::optional<std::string> bind_udp(std::uint32_t address, int port, Version version);
    void read_datagrams(QUdpSocket& socket, Version version);
    void accept(QTcpServer& server);
    void read_tcp(std::uint64_t id);
    void drop_tcp(std::uint64_t id, const std::string& why);
    void take_v5(const std::uint8_t* bytes, std::size_t count, const std::string& peer);
    void take_v31(const std::uint8_t* bytes, std::size_t count, const std::string& peer);
    void apply(const Mapped& mapped, const std::string& peer);
    void refused(const std::string& kind, const std::string& peer);

    const GatewayConfig& config_;
    std::map<std::string, LabelAccess*> multiviewers_;
    std::vector<std::unique_ptr<QUdpSocket>> udp_;
    std::vector<std::unique_ptr<QTcpServer>> tcp_;
    std::map<std::uint64_t, TcpClient> clients_;
    std::uint64_t next_id_ = 1;
    RateLimitedCounts refusals_;
    RateLimitedCounts senders_;  // refused senders, by address
    std::uint64_t outside_map_ = 0;
};

}  // namespace kv::gateway

/*
 * Receives TSL display messages over UDP and TCP and turns them into label wishes for the
 * multiviewers. Both transports check the sender against the configured client networks, then feed
 * whole packets to take_v5 or take_v31, which parse and map them; apply hands the resulting wishes
 * to the multiviewers by name. TCP senders are kept in a map by number, because their signals may
 * arrive after an entry has been removed. Refusals and unmapped messages are only counted and
 * logged, and the connection or socket carries on.
 */
#include "tsl_front_end.h"

#include <QTimer>

#include "client_networks.h"
#include "protocol/ipv4_text.h"

namespace kv::gateway {
namespace {

// One read takes at most 16 KiB; accept sets the socket's own buffer to four times that, 64 KiB.
constexpr qint64 kTcpReadChunk = 16 * 1024;

}  // namespace

TslFrontEnd::TslFrontEnd(const GatewayConfig& config,
                         std::map<std::string, LabelAccess*> multiviewers)
    : config_(config), multiviewers_(std::move(multiviewers)) {}

TslFrontEnd::~TslFrontEnd() {
    for (auto& [id, client] : clients_) {
        // Signals are cut before abort, which would otherwise emit disconnected and have drop_tcp
        // erase from the map this loop is walking. The sockets are deleted here, while the servers
        // that are their Qt parents still exist.
        client.socket->disconnect();
        client.socket->abort();
        delete client.socket;
    }
}

// A port of 0 leaves that transport off. The first port that cannot be had ends the call with its
// reason; sockets opened before it stay open until this object is destroyed.
std::optional<std::string> TslFrontEnd::listen() {
    const TslConfig& tsl = config_.tsl;
    for (std::uint32_t address : config_.listen) {
        if (tsl.v5_udp_port != 0) {
            if (auto problem = bind_udp(address, tsl.v5_udp_port, Version::V5)) {
                return problem;
            }
        }
        if (tsl.v31_udp_port != 0) {
            if (auto problem = bind_udp(address, tsl.v31_udp_port, Version::V31)) {
                return problem;
            }
        }
        if (tsl.v5_tcp_port != 0) {
            auto server = std::make_unique<QTcpServer>();
            const auto port = static_cast<quint16>(tsl.v5_tcp_port);
            if (!server->listen(QHostAddress(address), port)) {
                return "tsl: cannot listen on TCP " + format_ipv4(address) + ":" +
                       std::to_string(port) + " (" + server->errorString().toStdString() + ")";
            }
            QTcpServer* raw = server.get();
            // The server is its own context object, so the connection ends with it.
            QObject::connect(raw, &QTcpServer::newConnection, raw, [this, raw] { accept(*raw); });
            log_line("tsl: v5.0 on TCP " + format_ipv4(address) + ":" + std::to_string(port));
            tcp_.push_back(std::move(server));
        }
    }
    return std::nullopt;
}

// The version is fixed per socket and captured in the handler, so a datagram is parsed by the port
// it came in on and not by its content.
std::optional<std::string> TslFrontEnd::bind_udp(std::uint32_t address, int port, Version version) {
    auto socket = std::make_unique<QUdpSocket>();
    const char* name = version == Version::V5 ? "v5.0" : "v3.1";
    if (!socket->bind(QHostAddress(address), static_cast<quint16>(port))) {
        return std::string("tsl: cannot bind UDP ") + format_ipv4(address) + ":" +
               std::to_string(port) + " for " + name + " (" + socket->errorString().toStdString() +
               ")";
    }
    QUdpSocket* raw = socket.get();
    QObject::connect(raw, &QUdpSocket::readyRead, raw,
                     [this, raw, version] { read_datagrams(*raw, version); });
    log_line(std::string("tsl: ") + name + " on UDP " + format_ipv4(address) + ":" +
             std::to_string(port));
    udp_.push_back(std::move(socket));
    return std::nullopt;
}

void TslFrontEnd::read_datagrams(QUdpSocket& socket, Version version) {
    // Reads until nothing is pending, since one readyRead may stand for several datagrams.
    while (socket.hasPendingDatagrams()) {
        const qint64 size = socket.pendingDatagramSize();
        // Qt reports a size of -1 when no datagram is available, hence the floor of 0. The bytes
        // actually read, not the buffer's size, are what gets parsed.
        QByteArray bytes(static_cast<qsizetype>(std::max<qint64>(size, 0)), '\0');
        QHostAddress from;
        quint16 from_port = 0;
        const qint64 got = socket.readDatagram(bytes.data(), bytes.size(), &from, &from_port);
        if (got < 0) {
            break;
        }
        const std::string peer = peer_words(from, from_port);
        if (!is_allowed_client(from, config_.clients)) {
            // The port is cut off at the last colon, so a refused sender that keeps changing ports
            // is still counted as one address.
            const std::string address = peer.substr(0, peer.rfind(':'));
            if (senders_.count(address)) {
                log_line("tsl: refused datagrams from " + address + ": not on a clients network");
            }
            continue;
        }
        const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.constData());
        if (version == Version::V5) {
            take_v5(data, static_cast<std::size_t>(got), peer);
        } else {
            take_v31(data, static_cast<std::size_t>(got), peer);
        }
    }
}

void TslFrontEnd::accept(QTcpServer& server) {
    // One newConnection may cover several waiting connections, so the queue is emptied.
    while (QTcpSocket* socket = server.nextPendingConnection()) {
        const std::string peer = peer_words(socket->peerAddress(), socket->peerPort());
        std::string refusal;
        if (!is_allowed_client(socket->peerAddress(), config_.clients)) {
            refusal = "not on a clients network";
        } else if (clients_.size() >= static_cast<std::size_t>(config_.max_clients)) {
            refusal = "already " + std::to_string(config_.max_clients) + " senders (max_clients)";
        }
        if (!refusal.empty()) {
            log_line("tsl: refused " + peer + ": " + refusal);
            socket->abort();
            socket->deleteLater();
            continue;
        }
        const std::uint64_t id = next_id_++;
        // The handlers below capture the number and not the entry, so a late signal finds nothing
        // instead of a dangling reference.
        clients_[id] = TcpClient{socket, peer, {}};
        // Once the buffer is full Qt stops reading, and TCP's flow control slows a sender that
        // outruns the gateway.
        socket->setReadBufferSize(kTcpReadChunk * 4);
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, id] { read_tcp(id); });
        QObject::connect(socket, &QTcpSocket::disconnected, socket,
                         [this, id] { drop_tcp(id, ""); });
        log_line("tsl: TCP sender " + peer + " connected");
    }
}

// The stream in the client's entry carries over between reads, so a packet split across two chunks
// is completed by the later one.
void TslFrontEnd::read_tcp(std::uint64_t id) {
    auto it = clients_.find(id);
    while (it != clients_.end() && it->second.socket->bytesAvailable() > 0) {
        const QByteArray bytes = it->second.socket->read(kTcpReadChunk);
        const auto packets = tsl::take_tcp_packets(
            it->second.stream, reinterpret_cast<const std::uint8_t*>(bytes.constData()),
            static_cast<std::size_t>(bytes.size()));
        // Copied, and the entry is looked up again after the packets, so nothing here depends on
        // it surviving while they are applied.
        const std::string peer = it->second.peer;
        for (const auto& packet : packets) {
            take_v5(packet.data(), packet.size(), peer);
        }
        it = clients_.find(id);
        // Checked after the chunk's good packets have been applied. 65536 stray bytes are still
        // allowed; one more cuts the sender off.
        if (it != clients_.end() && it->second.stream.dropped > kMaxDroppedBytes) {
            drop_tcp(id, "sends bytes outside DLE/STX packets");
            return;
        }
    }
}

// An empty reason means the sender left by itself. A number already removed is ignored, so a
// second call does no harm.
void TslFrontEnd::drop_tcp(std::uint64_t id, const std::string& why) {
    const auto it = clients_.find(id);
    if (it == clients_.end()) {
        return;
    }
    QTcpSocket* socket = it->second.socket;
    log_line("tsl: TCP sender " + it->second.peer + (why.empty() ? " left" : " cut off: " + why));
    clients_.erase(it);
    // Disconnecting first keeps abort from calling back in here. Deletion is deferred because this
    // may be running inside one of the socket's own signals.
    socket->disconnect();
    socket->abort();
    socket->deleteLater();
}

// The parser returns either a packet or a refusal. A refused packet changes no label and is
// counted under its version and reason.
void TslFrontEnd::take_v5(const std::uint8_t* bytes, std::size_t count, const std::string& peer) {
    const tsl::V5Result result = tsl::parse_v5(bytes, count);
    if (const auto* refusal = std::get_if<tsl::Refusal>(&result)) {
        refused(std::string("v5.0 ") + tsl::refusal_name(*refusal), peer);
        return;
    }
    apply(map_v5(std::get<tsl::V5Packet>(result), config_.tsl.map), peer);
}

// Same path as take_v5; the "v3.1" prefix keeps the two versions' refusals apart in the counts.
void TslFrontEnd::take_v31(const std::uint8_t* bytes, std::size_t count, const std::string& peer) {
    const tsl::V31Result result = tsl::parse_v31(bytes, count);
    if (const auto* refusal = std::get_if<tsl::Refusal>(&result)) {
        refused(std::string("v3.1 ") + tsl::refusal_name(*refusal), peer);
        return;
    }
    apply(map_v31(std::get<tsl::V31Packet>(result), config_.tsl.map), peer);
}

void TslFrontEnd::apply(const Mapped& mapped, const std::string& peer) {
    // Two sources feed this total: messages the map has no place for, and wishes naming a
    // multiviewer that is not in the table. Two of the first and one of the second add 3.
    outside_map_ += mapped.outside_map;
    for (const LabelWish& wish : mapped.wishes) {
        const auto it = multiviewers_.find(wish.multiviewer);
        if (it == multiviewers_.end()) {
            ++outside_map_;
            continue;
        }
        // One refused label does not stop the remaining wishes of the same packet.
        if (it->second->want(wish) == LabelDesk::Wish::Refused) {
            refused("label with a control character", peer);
        }
    }
}

// Counted by kind across all senders. A logged line names the sender that happened to trigger it,
// while its total covers everyone.
void TslFrontEnd::refused(const std::string& kind, const std::string& peer) {
    if (refusals_.count(kind)) {
        log_line("tsl: refused from " + peer + ": " + kind + " (" +
                 std::to_string(refusals_.total(kind)) + " so far)");
    }
}

void TslFrontEnd::log_totals() const {
    std::string text;
    for (const auto& [kind, total] : refusals_.totals()) {
        text += (text.empty() ? "" : ", ") + kind + " " + std::to_string(total);
    }
    // Silent when nothing was counted; with only unmapped messages the refusals read "none".
    if (!text.empty() || outside_map_ != 0) {
        log_line("tsl: refused: " + (text.empty() ? std::string("none") : text) +
                 "; display messages outside the map: " + std::to_string(outside_map_));
    }
}

}  // namespace kv::gateway

/*
 * Serves the text router protocol to the TCP clients of one switcher. Bytes go from read() through
 * take_bytes(), which cuts them into blocks on the client's queue; work() hands these to handle(),
 * one per client per turn. The desk answers at once or asks for a take, which the hub carries out
 * and answers through a callback. Changes come back from the hub through changed(). Clients live
 * in clients_ under an id, and a write can remove one, so code looks the id up again after such
 * calls.
 */
#include "router_front_end.h"

#include <QTimer>

#include "client_networks.h"
#include "gateway_log.h"
#include "protocol/ipv4_text.h"

namespace kv::gateway {
namespace {

// Read from one client at a time, and no further while this many of its
// blocks wait: the operating system holds the rest, and the client slows down.
constexpr qint64 kReadChunk = 16 * 1024;
// Checked before a read, not per block, so one chunk holding many small blocks can take the queue
// past it.
constexpr std::size_t kQueueHigh = 32;

std::string fault_words(router::StreamFault fault) {
    switch (fault) {
        case router::StreamFault::LineTooLong:
            return "sent a line over the line limit";
        case router::StreamFault::BlockTooLarge:
            return "sent a block over the block limit";
    }
    return "broke the stream limits";
}

}  // namespace

RouterFrontEnd::RouterFrontEnd(const GatewayConfig& config, SwitcherHub& hub)
    : switcher_(hub.config()),
      config_(config),
      hub_(hub),
      desk_(hub.desk()),
      name_("router " + hub.config().device.name) {
    limits_.max_line = config.max_line;
    limits_.max_lines = config.max_block_lines;
    listening_ = hub_.listen([this](const RouterDesk::Change& change) { changed(change); });
}

RouterFrontEnd::~RouterFrontEnd() {
    // Comes first, so the hub no longer calls into an object being torn down.
    hub_.unlisten(listening_);
    for (auto& [id, client] : clients_) {
        // Signals are cut before abort(), whose disconnected signal would run gone() and erase
        // from the map this loop walks.
        client->socket->disconnect();
        client->socket->abort();
        delete client->socket;
    }
}

std::optional<std::string> RouterFrontEnd::listen() {
    for (std::uint32_t address : config_.listen) {
        auto server = std::make_unique<QTcpServer>();
        // Leaves room for a burst of connections: a max_clients of 20 still gives 64, 200 gives
        // 200.
        server->setListenBacklogSize(std::max(64, config_.max_clients));
        const auto port = static_cast<quint16>(switcher_.router_port);
        if (!server->listen(QHostAddress(address), port)) {
            return name_ + ": cannot listen on " + format_ipv4(address) + ":" +
                   std::to_string(port) + " (" + server->errorString().toStdString() + ")";
        }
        QTcpServer* raw = server.get();
        QObject::connect(raw, &QTcpServer::newConnection, raw, [this, raw] { accept(*raw); });
        log_line(name_ + ": listening on " + format_ipv4(address) + ":" + std::to_string(port));
        servers_.push_back(std::move(server));
    }
    return std::nullopt;
}

void RouterFrontEnd::accept(QTcpServer& server) {
    while (QTcpSocket* socket = server.nextPendingConnection()) {
        const std::string peer = peer_words(socket->peerAddress(), socket->peerPort());
        std::string refusal;
        if (!is_allowed_client(socket->peerAddress(), config_.clients)) {
            refusal = "not on a clients network";
        } else if (connected() >= static_cast<std::size_t>(config_.max_clients)) {
            refusal = "already " + std::to_string(config_.max_clients) + " clients (max_clients)";
        }
        if (!refusal.empty()) {
            log_line(name_ + ": refused " + peer + ": " + refusal);
            socket->abort();
            socket->deleteLater();
            continue;
        }
        auto client = std::make_unique<Client>();
        client->id = next_id_++;
        client->socket = socket;
        bool ipv4 = false;
        client->ip = format_ipv4(socket->peerAddress().toIPv4Address(&ipv4));
        client->peer = peer;
        socket->setReadBufferSize(kReadChunk * 4);
        // The slots carry the id, not a pointer: a signal that comes after the client was erased
        // finds nothing.
        const std::uint64_t id = client->id;
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, id] { read(id); });
        QObject::connect(socket, &QTcpSocket::disconnected, socket, [this, id] { gone(id); });
        Client& added = *client;
        // Stored before the prelude is written, since write() may drop the client and gone() finds
        // it by id.
        clients_[id] = std::move(client);
        log_line(name_ + ": client " + peer + " connected (" + std::to_string(connected()) +
                 " now)");
        write(added, desk_.prelude_for(added.ip));
    }
}

void RouterFrontEnd::read(std::uint64_t id) {
    Client* client = find(id);
    while (client && !client->closing && client->queue.size() < kQueueHigh &&
           client->socket->bytesAvailable() > 0) {
        if (!take_bytes(*client)) {
            // The client may already be erased here, so it is not touched again.
            return;
        }
    }
    if (client && !client->queue.empty()) {
        schedule_work();
    }
}

// False when a limit was broken; none of this chunk's blocks is then queued, and the client may be
// gone.
bool RouterFrontEnd::take_bytes(Client& client) {
    const QByteArray bytes = client.socket->read(kReadChunk);
    router::StreamRead got = router::take_blocks(
        client.stream, std::string_view(bytes.constData(), bytes.size()), limits_);
    if (!got.faults.empty()) {
        drop(client, fault_words(got.faults.front()));
        return false;
    }
    const auto now = std::chrono::steady_clock::now();
    // A fixed window, opened by the first read at least a second after the last one opened: a
    // window from 0 s still counts a read at 0.9 s, and a read at 1.2 s starts again from zero.
    if (now - client.window_start >= std::chrono::seconds(1)) {
        client.window_start = now;
        client.window_blocks = 0;
    }
    client.window_blocks += got.blocks.size();
    if (client.window_blocks > kMaxBlocksPerSecond) {
        drop(client, "floods: over " + std::to_string(kMaxBlocksPerSecond) + " blocks a second");
        return false;
    }
    for (router::Block& block : got.blocks) {
        client.queue.push_back(std::move(block));
    }
    return true;
}

// One pending turn serves every client, however many ask for it. With a server as its context, the
// turn is cancelled when that server is destroyed.
void RouterFrontEnd::schedule_work() {
    if (work_scheduled_) {
        return;
    }
    work_scheduled_ = true;
    QTimer::singleShot(0, servers_.empty() ? nullptr : servers_.front().get(), [this] { work(); });
}

void RouterFrontEnd::work() {
    // Cleared first, so that read() below can schedule the next turn.
    work_scheduled_ = false;
    // The ids are copied because handle() and read() can erase clients, which would upset a walk
    // over the map itself.
    std::vector<std::uint64_t> ids;
    for (const auto& [id, client] : clients_) {
        ids.push_back(id);
    }
    bool more = false;
    for (std::uint64_t id : ids) {
        Client* client = find(id);
        if (!client || client->closing || client->queue.empty()) {
            continue;
        }
        // Moved out before handle(), which may drop the client and clear its queue.
        router::Block block = std::move(client->queue.front());
        client->queue.pop_front();
        handle(*client, block);
        // readyRead is not repeated for bytes already buffered, so without this call they would
        // lie there until more came.
        read(id);  // what the client sent while its queue was full
        client = find(id);
        more = more || (client && !client->closing && !client->queue.empty());
    }
    if (more) {
        schedule_work();
    }
}

void RouterFrontEnd::handle(Client& client, const router::Block& block) {
    RouterDesk::Answer answer = desk_.on_block(client.ip, block);
    if (auto* reply = std::get_if<RouterDesk::Reply>(&answer)) {
        const RouterDesk::Change& change = reply->change;
        if (!change.input_labels.empty() || !change.output_labels.empty()) {
            log_line(name_ + ": labels set by " + client.peer);
        }
        if (!change.locked_outputs.empty()) {
            log_line(name_ + ": locks changed by " + client.peer);
        }
        // The sender gets its answer before the change goes out to the hub's listeners.
        write(client, reply->to_sender);
        hub_.publish(change);
        return;
    }
    // A take may finish after its sender left, so the callback looks the client up by id.
    const std::uint64_t id = client.id;
    hub_.carry_out(std::get<RouterDesk::Take>(answer), name_, "take from " + client.peer,
                   [this, id](const RouterDesk::Reply& reply) {
                       if (Client* sender = find(id)) {
                           write(*sender, reply.to_sender);
                       }
                   });
}

void RouterFrontEnd::changed(const RouterDesk::Change& change) {
    std::vector<std::uint64_t> ids;
    for (const auto& [id, client] : clients_) {
        ids.push_back(id);
    }
    for (std::uint64_t id : ids) {
        if (Client* client = find(id)) {
            write(*client, desk_.render(change, client->ip));
        }
    }
}

void RouterFrontEnd::write(Client& client, const std::string& text) {
    if (client.closing || text.empty()) {
        return;
    }
    // Buffered by the socket and written as the client takes it: never waits.
    client.socket->write(text.data(), static_cast<qint64>(text.size()));
    if (static_cast<std::size_t>(client.socket->bytesToWrite()) > kMaxUnsentBytes) {
        drop(client, "does not read what it is sent (over " + std::to_string(kMaxUnsentBytes) +
                         " bytes waiting)");
    }
}

void RouterFrontEnd::drop(Client& client, const std::string& why) {
    if (client.closing) {
        return;
    }
    // Set first: abort() can emit disconnected and run gone() at once, which then skips the
    // leftover blocks and erases the client.
    client.closing = true;
    client.queue.clear();
    log_line(name_ + ": client " + client.peer + " cut off: " + why);
    const std::uint64_t id = client.id;
    client.socket->abort();
    // Covers a socket that emitted nothing; when gone() has already run, the id is not found and
    // this does nothing.
    QTimer::singleShot(0, servers_.front().get(), [this, id] { gone(id); });
}

void RouterFrontEnd::gone(std::uint64_t id) {
    Client* client = find(id);
    if (!client) {
        return;
    }
    if (!client->closing) {
        // A client that sent its blocks and closed at once (a script's
        // one-shot) still has them carried out; only its answers are lost.
        client->closing = true;
        // With closing set, write() and drop() return at once, so the client cannot be erased
        // during these loops. A broken limit clears whole and leaves the queued blocks undone.
        bool whole = true;
        while (whole && client->socket->bytesAvailable() > 0) {
            whole = take_bytes(*client);
        }
        while (whole && !client->queue.empty()) {
            router::Block block = std::move(client->queue.front());
            client->queue.pop_front();
            handle(*client, block);
        }
        log_line(name_ + ": client " + client->peer + " left (" + std::to_string(connected()) +
                 " now)");
    }
    // Its socket may be the one whose signal brought us here.
    client->socket->disconnect();
    client->socket->deleteLater();
    clients_.erase(id);
}

RouterFrontEnd::Client* RouterFrontEnd::find(std::uint64_t id) {
    const auto it = clients_.find(id);
    return it == clients_.end() ? nullptr : it->second.get();
}

// Leaves out clients being cut off, so they hold no place under max_clients.
std::size_t RouterFrontEnd::connected() const {
    std::size_t n = 0;
    for (const auto& [id, client] : clients_) {
        n += client->closing ? 0 : 1;
    }
    return n;
}

}  // namespace kv::gateway

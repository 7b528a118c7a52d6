/*
 * Serves web pages and WebSocket channels on the same ports by reading each request's head before
 * any Qt server does. A connection is accepted, watched by look until its head is whole, and then
 * refused, handed to the HTTP server through HandOff, or given to the WebSocket server. The parsed
 * head is kept aside in a map, and page or channel_opened picks it up when the Qt server reports
 * back. The head is peeked and not consumed, so the Qt servers still find the full request in the
 * socket.
 */
#include "http_front.h"

#include <QAbstractHttpServer>
#include <QHostAddress>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QWebSocket>
#include <QWebSocketServer>
#include <algorithm>
#include <map>

#include "../gateway_log.h"
#include "protocol/ipv4_text.h"

namespace kv::gateway {
namespace {

// A request's head must be whole within these, or the connection is closed:
// a client that trickles bytes holds nothing for long.
constexpr qsizetype kMaxHeadBytes = 16 * 1024;
constexpr int kHeadWaitMs = 10000;
// The page sends passwords and nothing larger.
constexpr long long kMaxBodyBytes = 64 * 1024;
// Also the bound at which look empties the heads kept for channel handshakes.
constexpr std::size_t kMaxWaitingHeads = 256;

std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    // Text of blanks alone must return here, since the substr below needs a valid first position.
    if (first == std::string::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

const char* reason_of(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 400:
            return "Bad Request";
        case 401:
            return "Unauthorized";
        case 403:
            return "Forbidden";
        case 404:
            return "Not Found";
        case 405:
            return "Method Not Allowed";
        case 413:
            return "Payload Too Large";
        case 429:
            return "Too Many Requests";
        case 431:
            return "Request Header Fields Too Large";
        default:
            // Statuses not listed still get a valid status line; clients act on the number.
            return "Error";
    }
}

// The head of one request, read strictly; none when it is not HTTP/1.x.
std::optional<HttpRequest> parse_head(const std::string& head) {
    HttpRequest request;
    std::size_t at = head.find("\r\n");
    const std::string line = head.substr(0, at);
    // The first and last space split the line: "GET /a?x=1 HTTP/1.1" gives the method GET, the
    // target "/a?x=1" and the version. With a single space both searches meet at one position and
    // the line is refused.
    const auto space1 = line.find(' ');
    const auto space2 = line.rfind(' ');
    if (space1 == std::string::npos || space2 == space1 ||
        line.compare(space2 + 1, 7, "HTTP/1.") != 0) {
        return std::nullopt;
    }
    request.method = line.substr(0, space1);
    const std::string target = line.substr(space1 + 1, space2 - space1 - 1);
    // The query is dropped, so "/a?x=1" is matched as "/a"; without a question mark the whole
    // target stays.
    request.path = target.substr(0, target.find('?'));
    if (request.path.empty() || request.path.front() != '/') {
        return std::nullopt;
    }
    // Here at points to the line end before the next field. The caller's text ends with the last
    // field's line end, so at + 2 reaches the size there and the loop stops.
    while (at != std::string::npos && at + 2 < head.size()) {
        const std::size_t start = at + 2;
        at = head.find("\r\n", start);
        const std::string field =
            head.substr(start, at == std::string::npos ? std::string::npos : at - start);
        if (field.empty()) {
            break;
        }
        const auto colon = field.find(':');
        // One field without a name refuses the whole request, not just that field.
        if (colon == std::string::npos || colon == 0) {
            return std::nullopt;
        }
        // Names are stored in lower case because header() compares them exactly. Repeated fields
        // are kept in order.
        request.headers.emplace_back(lower(field.substr(0, colon)),
                                     trimmed(field.substr(colon + 1)));
    }
    return request;
}

// Written by hand for refusals, which go out before any Qt server owns the connection. The length
// counts bytes, and the close header matches what refuse does next.
QByteArray raw_response(const HttpResponse& response) {
    QByteArray out = "HTTP/1.1 " + QByteArray::number(response.status) + " " +
                     reason_of(response.status) + "\r\n";
    out += "Content-Type: " + QByteArray::fromStdString(response.content_type) + "\r\n";
    out += "Content-Length: " + QByteArray::number(qsizetype(response.body.size())) + "\r\n";
    for (const auto& [name, value] : response.headers) {
        out += QByteArray::fromStdString(name) + ": " + QByteArray::fromStdString(value) + "\r\n";
    }
    out += "Connection: close\r\n\r\n";
    out += QByteArray::fromStdString(response.body);
    return out;
}

HttpResponse plain(int status, std::string body) {
    HttpResponse r;
    r.status = status;
    r.body = std::move(body);
    return r;
}

// Runs `call` with Qt's warnings held back: for the two a hand-off server
// draws by design, which would only puzzle whoever reads the log.
template <typename Call>
auto quietly(Call call) {
    // The message handler belongs to the whole process, so whatever Qt reports while the call runs
    // is held back, and the earlier handler must be put back afterwards. The call has to return a
    // value, as it is kept across that step.
    const QtMessageHandler before =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    auto result = call();
    qInstallMessageHandler(before);
    return result;
}

// Takes the connections the front door has looked at into Qt's HTTP server.
// It listens on nothing itself, so a connection reaches the HTTP server only
// through the front door.
class HandOff final : public QTcpServer {
public:
    // addPendingConnection is protected in QTcpServer; this makes it callable from look.
    void hand(QTcpSocket* socket) { addPendingConnection(socket); }
    QTcpSocket* nextPendingConnection() override {
        return quietly([this] { return QTcpServer::nextPendingConnection(); });
    }
};

void bind_quietly(QAbstractHttpServer& pages, QTcpServer& hand_off) {
    quietly([&] {
        pages.bind(&hand_off);
        // A value only because quietly cannot hold a void result.
        return true;
    });
}

using PageHandler = std::function<void(const QHttpServerRequest&, QTcpSocket*)>;

// Sends requests to one handler whether Qt considers them handled or missing, so routing is left
// to the Handle callback. Returning true tells Qt that the request has been answered.
class PageServer final : public QAbstractHttpServer {
public:
    explicit PageServer(PageHandler handler) : handler_(std::move(handler)) {}
    using QAbstractHttpServer::makeResponder;

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override {
        handler_(request, socket);
        return true;
    }
    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override {
        handler_(request, socket);
    }

private:
    PageHandler handler_;
};

}  // namespace

// The name must be given in lower case. The first match wins, and an absent field looks the same
// as an empty one.
std::string HttpRequest::header(const std::string& name) const {
    for (const auto& [key, value] : headers) {
        if (key == name) {
            return value;
        }
    }
    return {};
}

// State shared by the doors, the two Qt servers and the handlers, which hold a plain pointer to
// it; it lives on the heap so that pointer stays valid.
struct HttpFront::Parts {
    std::string channel_path;
    Handle handle;
    Check check;
    Opened opened;
    std::vector<std::unique_ptr<QTcpServer>> doors;
    HandOff hand_off;
    std::unique_ptr<PageServer> pages;
    QWebSocketServer sockets{QStringLiteral("korvelin-gateway"), QWebSocketServer::NonSecureMode};
    // Looked at, and handed on: the head each connection sent, by the
    // connection (pages) or by its peer's address and port (channels, whose
    // socket the WebSocket server replaces).
    std::map<QTcpSocket*, HttpRequest> page_heads;
    std::map<std::pair<quint32, quint16>, HttpRequest> channel_heads;
    // Connections whose head is still awaited. accept adds one, and exactly one of refuse, a
    // hand-over in look or an early disconnect takes it away again.
    std::size_t waiting = 0;

    void accept(QTcpServer& door);
    void look(QTcpSocket* socket);
    void refuse(QTcpSocket* socket, const HttpResponse& response);
    void page(const QHttpServerRequest& request, QTcpSocket* socket);
    void channel_opened();
};

HttpFront::HttpFront(std::string channel_path, Handle handle, Check check, Opened opened)
    : parts_(std::make_unique<Parts>()) {
    parts_->channel_path = std::move(channel_path);
    parts_->handle = std::move(handle);
    parts_->check = std::move(check);
    parts_->opened = std::move(opened);
    Parts* parts = parts_.get();
    parts_->pages =
        std::make_unique<PageServer>([parts](const QHttpServerRequest& request,
                                             QTcpSocket* socket) { parts->page(request, socket); });
    // Binding comes after the page server exists and before any door listens, so the first
    // connection already has somewhere to go.
    bind_quietly(*parts_->pages, parts_->hand_off);
    QObject::connect(&parts_->sockets, &QWebSocketServer::newConnection, &parts_->sockets,
                     [parts] { parts->channel_opened(); });
}

// Without the detach, the page server would delete hand_off as its child, although it is a member
// of Parts and not a heap object of its own.
HttpFront::~HttpFront() {
    // The HTTP server owns what it was bound to; the hand-off is ours.
    parts_->hand_off.setParent(nullptr);
}

// May be called for several addresses; each adds a door, and they share the same limits and heads.
std::optional<std::string> HttpFront::listen(std::uint32_t address, int port) {
    auto door = std::make_unique<QTcpServer>();
    if (!door->listen(QHostAddress(address), static_cast<quint16>(port))) {
        return "web: cannot listen on " + format_ipv4(address) + ":" + std::to_string(port) + " (" +
               door->errorString().toStdString() + ")";
    }
    QTcpServer* raw = door.get();
    Parts* parts = parts_.get();
    QObject::connect(raw, &QTcpServer::newConnection, raw, [parts, raw] { parts->accept(*raw); });
    parts_->doors.push_back(std::move(door));
    return std::nullopt;
}

void HttpFront::Parts::accept(QTcpServer& door) {
    while (QTcpSocket* socket = door.nextPendingConnection()) {
        // Over the limit the connection is dropped without a response, so it costs neither a timer
        // nor a write.
        if (waiting >= kMaxWaitingHeads) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        ++waiting;
        // A child of the socket, so it goes with it; the name is how refuse and look find it
        // again.
        auto* timer = new QTimer(socket);
        timer->setObjectName("head-wait");
        timer->setSingleShot(true);
        QObject::connect(timer, &QTimer::timeout, socket, [this, socket] {
            refuse(socket, plain(400, "the request's head did not arrive in time\n"));
        });
        timer->start(kHeadWaitMs);
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { look(socket); });
        // Applies only while the head is awaited. refuse and look remove this handler before
        // lowering the count themselves, otherwise one connection would be subtracted twice.
        QObject::connect(socket, &QTcpSocket::disconnected, socket, [this, socket] {
            --waiting;
            socket->disconnect();
            socket->deleteLater();
        });
        // Bytes may have arrived before readyRead was connected, and no signal would announce them
        // again.
        look(socket);
    }
}

// Only for a connection still counted in waiting. After the timer has been removed, findChild
// gives null and the delete does nothing.
void HttpFront::Parts::refuse(QTcpSocket* socket, const HttpResponse& response) {
    delete socket->findChild<QTimer*>("head-wait");
    socket->disconnect();
    --waiting;
    socket->write(raw_response(response));
    // Connected after the blanket disconnect, which would have removed it. disconnectFromHost lets
    // the written response drain first, and the socket is deleted once closed.
    QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    socket->disconnectFromHost();
}

void HttpFront::Parts::look(QTcpSocket* socket) {
    // Peeking past the limit is what lets the size test below succeed: 16384 bytes without a blank
    // line still wait, 16385 are refused. Each readyRead looks from the start again.
    const QByteArray seen = socket->peek(kMaxHeadBytes + 4);
    const qsizetype end = seen.indexOf("\r\n\r\n");
    if (end < 0) {
        if (seen.size() > kMaxHeadBytes) {
            refuse(socket, plain(431, "the request's head is too long\n"));
        }
        return;
    }
    // The two extra bytes keep the last field's line end, which parse_head's loop uses to stop.
    auto request = parse_head(seen.left(end + 2).toStdString());
    if (!request) {
        refuse(socket, plain(400, "not an HTTP/1.1 request\n"));
        return;
    }
    // The head is whole, so the time limit no longer applies.
    delete socket->findChild<QTimer*>("head-wait");
    bool ipv4 = false;
    const quint32 peer = socket->peerAddress().toIPv4Address(&ipv4);
    request->peer = socket->peerAddress().toString().toStdString();
    const std::string length = request->header("content-length");
    // A transfer encoding is refused because it announces no size up front. The digit and length
    // tests come before std::stoll, which would throw on "abc" or on a number too big for it;
    // twelve digits always fit. "65536" passes and "65537" is refused, while an absent length is
    // accepted.
    if (!request->header("transfer-encoding").empty() ||
        (!length.empty() &&
         (length.size() > 12 || length.find_first_not_of("0123456789") != std::string::npos ||
          std::stoll(length) > kMaxBodyBytes))) {
        refuse(socket, plain(413, "the request's body is too large\n"));
        return;
    }
    if (lower(request->header("upgrade")) == "websocket") {
        if (request->path != channel_path || request->method != "GET") {
            refuse(socket, plain(404, "no channel here\n"));
            return;
        }
        // Asked before the handshake, so a refusal can still be sent as an ordinary HTTP response.
        if (auto refusal = check(*request)) {
            refuse(socket, *refusal);
            return;
        }
        // Our handlers come off before the WebSocket server takes the socket; otherwise look would
        // run again on its data.
        socket->disconnect();
        --waiting;
        if (channel_heads.size() > kMaxWaitingHeads) {
            channel_heads.clear();  // handshakes that never completed
        }
        // Stored before the hand-over, so channel_opened finds it. Address and port serve as the
        // key because the QWebSocket reported there is a different object from this socket.
        channel_heads[{peer, socket->peerPort()}] = *request;
        sockets.handleConnection(socket);
        // The request was only peeked at and may already be complete, so no further signal might
        // come; this one makes the new owner read it.
        Q_EMIT socket->readyRead();
        return;
    }
    socket->disconnect();
    --waiting;
    page_heads[socket] = *request;
    // Clears a head that was never collected. The pointer is the key, and a later socket at the
    // same address must not inherit it.
    QObject::connect(socket, &QObject::destroyed, &hand_off,
                     [this, socket] { page_heads.erase(socket); });
    hand_off.hand(socket);
    Q_EMIT socket->readyRead();
}

void HttpFront::Parts::page(const QHttpServerRequest& qrequest, QTcpSocket* socket) {
    HttpRequest request;
    // The head is taken out on first use, so another request on this connection finds none, and
    // its empty method leads to the 400 below.
    const auto it = page_heads.find(socket);
    if (it != page_heads.end()) {
        request = std::move(it->second);
        page_heads.erase(it);
    }
    HttpResponse response;
    if (request.method.empty()) {
        // A second request on a connection that was told to close.
        response = plain(400, "one request per connection\n");
    } else {
        // Method, path and headers come from our own parse; only the body is taken from Qt's
        // request.
        request.body = qrequest.body().toStdString();
        response = handle(request);
    }
    QHttpServerResponder responder = PageServer::makeResponder(qrequest, socket);
    responder.writeStatusLine(static_cast<QHttpServerResponder::StatusCode>(response.status));
    responder.writeHeader("Content-Type", QByteArray::fromStdString(response.content_type));
    responder.writeHeader("Content-Length", QByteArray::number(qsizetype(response.body.size())));
    for (const auto& [name, value] : response.headers) {
        responder.writeHeader(QByteArray::fromStdString(name), QByteArray::fromStdString(value));
    }
    // Tells the client not to reuse the connection, which is closed right after the response.
    responder.writeHeader("Connection", "close");
    responder.writeBody(QByteArray::fromStdString(response.body));
    // Every request comes through the front door's look: one per connection.
    socket->disconnectFromHost();
}

void HttpFront::Parts::channel_opened() {
    while (QWebSocket* raw = sockets.nextPendingConnection()) {
        std::unique_ptr<QWebSocket> socket(raw);
        // The WebSocket server is the new socket's parent and would delete it too; detaching
        // leaves the unique_ptr as sole owner.
        socket->setParent(nullptr);
        bool ipv4 = false;
        // Must be built the same way as the key in look, or the lookup fails and the channel is
        // closed.
        const auto key =
            std::make_pair(socket->peerAddress().toIPv4Address(&ipv4), socket->peerPort());
        const auto it = channel_heads.find(key);
        if (it == channel_heads.end()) {
            log_line("web: a channel opened that no request asked for; closed");
            socket->abort();
            continue;
        }
        HttpRequest request = std::move(it->second);
        // Removed before the callback runs, so a head serves one channel and a later connection
        // from the same port cannot reuse it.
        channel_heads.erase(it);
        opened(std::move(socket), request);
    }
}

}  // namespace kv::gateway

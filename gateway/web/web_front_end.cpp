/*
 * Serves the web panel: its page files, its login, and a WebSocket channel over which pages steer
 * switchers and multiviewers and receive their state. A plain request goes through handle, an
 * upgrade through check_channel and then opened, and both paths test Host and Origin first.
 * Sessions link the two: the cookie given out over HTTP names the session that owns a channel's
 * locks. A channel gets the whole state in hello, then answers to its own requests and the changes
 * that hubs and multiviewers report. The constructor registers for those changes; listen resolves
 * the page folder before it opens a port.
 */
#include "web_front_end.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QTimer>
#include <QUrlQuery>
#include <QWebSocket>
#include <algorithm>
#include <cmath>

#include "../gateway_log.h"
#include "password_hash.h"
#include "protocol/ipv4_text.h"
#include "protocol/multiview_record.h"
#include "protocol/umd_label.h"
#include "router_protocol/router_items.h"

#ifndef KV_WEB_SOURCE_DIR
#define KV_WEB_SOURCE_DIR ""
#endif

namespace kv::gateway {
namespace {

constexpr const char* kChannelPath = "/channel";
// The wait after wrong passwords doubles from 1 s and stops at 30 s: 1, 2, 4, 8, 16, 30.
constexpr std::chrono::milliseconds kFirstDelay{1000};
constexpr std::chrono::milliseconds kMaxDelay{30000};
// Measured from the last time session_of found the session; page files and channel messages do not
// renew it.
constexpr std::chrono::hours kSessionIdle{12};
constexpr std::size_t kMaxSessions = 1024;
constexpr std::size_t kMaxThrottles = 4096;
constexpr std::size_t kMaxUmdUnits = 16;
// Up to here a double holds every whole number exactly, so a request number comes back in the
// answer unchanged.
constexpr double kMaxRequestNumber = 9007199254740991.0;  // 2^53 - 1

std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

HttpResponse json_response(int status, const QJsonObject& body) {
    HttpResponse r;
    r.status = status;
    r.content_type = "application/json";
    r.body = QJsonDocument(body).toJson(QJsonDocument::Compact).toStdString();
    r.headers.emplace_back("Cache-Control", "no-store");
    return r;
}

HttpResponse plain(int status, std::string body) {
    HttpResponse r;
    r.status = status;
    r.body = std::move(body);
    return r;
}

// A whole number lo..hi, or none (a text, a fraction, out of range).
std::optional<int> whole(const QJsonValue& value, int lo, int hi) {
    if (!value.isDouble()) {
        return std::nullopt;
    }
    // JSON has one number type, so 3 and 3.0 both pass while 3.5 does not. The range is tested on
    // the double, before the cast, because casting a double too large for an int is undefined.
    const double v = value.toDouble();
    if (v != std::floor(v) || v < lo || v > hi) {
        return std::nullopt;
    }
    return static_cast<int>(v);
}

// The handlers build just ok and error, with failed and fine; received adds the request number
// here, so that the page can pair the answer with its request.
QJsonObject result(double request, bool ok, const std::string& error = {}) {
    QJsonObject r{{"type", "result"}, {"request", request}, {"ok", ok}};
    if (!ok) {
        r["error"] = QString::fromStdString(error);
    }
    return r;
}

QJsonObject failed(const std::string& error) {
    return QJsonObject{{"ok", false}, {"error", QString::fromStdString(error)}};
}

QJsonObject fine() {
    return QJsonObject{{"ok", true}};
}

QJsonArray texts(const std::vector<std::string>& labels) {
    QJsonArray out;
    for (const std::string& label : labels) {
        out.append(QString::fromStdString(label));
    }
    return out;
}

std::string content_type_of(const QString& suffix) {
    static const std::map<QString, std::string> types{
        {"html", "text/html; charset=utf-8"},
        {"css", "text/css; charset=utf-8"},
        {"js", "text/javascript; charset=utf-8"},
        {"svg", "image/svg+xml"},
        {"png", "image/png"},
    };
    const auto it = types.find(suffix.toLower());
    return it == types.end() ? std::string() : it->second;
}

std::string default_page_dir() {
    const QString installed =
        QCoreApplication::applicationDirPath() + "/../share/korvelin-gateway/web";
    if (QFileInfo(installed + "/index.html").isFile()) {
        return QDir(installed).canonicalPath().toStdString();
    }
    return KV_WEB_SOURCE_DIR;
}

// UTF-16 with every surrogate in a whole pair.
bool whole_pairs(const QString& text) {
    // A high half followed by a low half is stepped over as one, so a half met on its own fails:
    // D83D DE00 passes, D83D alone or DE00 D83D does not.
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            ++i;
        } else if (text[i].isSurrogate()) {
            return false;
        }
    }
    return true;
}

}  // namespace

WebFrontEnd::WebFrontEnd(const GatewayConfig& config, std::vector<SwitcherHub*> switchers,
                         std::map<std::string, MultiviewerAccess*> multiviewers)
    : config_(config), switchers_(std::move(switchers)), multiviewers_(std::move(multiviewers)) {
    // The order of listening_ follows switchers_, because the destructor pairs them by index. The
    // callbacks hold this, so they have to be taken back before the object goes.
    for (SwitcherHub* hub : switchers_) {
        listening_.push_back(
            hub->listen([this, hub](const RouterDesk::Change&) { switcher_changed(*hub); }));
    }
    for (auto& [name, unit] : multiviewers_) {
        const std::string n = name;
        unit->set_view_listener([this, n] { multiviewer_changed(n); });
    }
    const WebConfig& web = config_.web;
    for (const std::string& name : web.host_names) {
        hosts_.push_back(lower(name));
    }
    for (std::uint32_t address : web.listen) {
        if (address == 0 || (address >> 24) == 127) {
            hosts_.push_back("127.0.0.1");
            hosts_.push_back("localhost");
        }
        if (address != 0) {
            hosts_.push_back(format_ipv4(address));
        }
    }
}

WebFrontEnd::~WebFrontEnd() {
    for (std::size_t i = 0; i < switchers_.size(); ++i) {
        switchers_[i]->unlisten(listening_[i]);
    }
    for (auto& [name, unit] : multiviewers_) {
        unit->set_view_listener(nullptr);
    }
    for (auto& [id, channel] : channels_) {
        // Disconnecting first keeps abort from queueing a call to closed while the channels are
        // being torn down.
        channel.socket->disconnect();
        channel.socket->abort();
    }
}

std::optional<std::string> WebFrontEnd::listen() {
    const WebConfig& web = config_.web;
    page_dir_ = web.page_dir.empty() ? default_page_dir() : web.page_dir;
    // page_file compares canonical file paths with this folder as a prefix, so the folder must be
    // canonical too, with links and .. resolved. An empty result means that the folder does not
    // exist.
    const QString canonical = QDir(QString::fromStdString(page_dir_)).canonicalPath();
    if (canonical.isEmpty()) {
        log_line("web: the page's folder " + page_dir_ + " is missing; only the channel answers");
    } else {
        page_dir_ = canonical.toStdString();
    }
    http_ = std::make_unique<HttpFront>(
        kChannelPath, [this](const HttpRequest& r) { return handle(r); },
        [this](const HttpRequest& r) { return check_channel(r); },
        [this](std::unique_ptr<QWebSocket> s, const HttpRequest& r) { opened(std::move(s), r); });
    for (std::uint32_t address : web.listen) {
        if (auto problem = http_->listen(address, web.port)) {
            return problem;
        }
        log_line("web: listening on " + format_ipv4(address) + ":" + std::to_string(web.port) +
                 (web.password_hash.empty() ? " (no password)" : " (password)"));
    }
    return std::nullopt;
}

// The Host a request names must be one of ours, and where it says where it
// comes from, that must be our own page: a page of another site, or one whose
// name was pointed at this host (DNS rebinding), is refused.
std::optional<HttpResponse> WebFrontEnd::foreign(const HttpRequest& request) const {
    // For a Host of panel:8080 the port is compared as text with the configured one and cut off,
    // which leaves panel for the lookup. A Host without a port skips the port test.
    std::string host = lower(request.header("host"));
    const auto colon = host.rfind(':');
    if (colon != std::string::npos) {
        if (host.substr(colon + 1) != std::to_string(config_.web.port)) {
            return plain(403, "not this server's port\n");
        }
        host = host.substr(0, colon);
    }
    if (std::find(hosts_.begin(), hosts_.end(), host) == hosts_.end()) {
        return plain(403, "not a name this server answers to\n");
    }
    // A missing Origin passes here, since browsers leave it out of ordinary page loads;
    // check_channel is stricter and demands one.
    const std::string origin = request.header("origin");
    if (!origin.empty() && !origin_matches(request)) {
        return plain(403, "a page of another origin\n");
    }
    return std::nullopt;
}

bool WebFrontEnd::origin_matches(const HttpRequest& request) const {
    // The port stays part of the comparison: an Origin of the same name on another port does not
    // match. A missing Origin does not match either.
    return lower(request.header("origin")) == "http://" + lower(request.header("host"));
}

// Finds the live session that a request's cookie names and renews its idle time. A session idle
// for longer than kSessionIdle is erased here, when its cookie next arrives.
std::optional<std::string> WebFrontEnd::session_of(const HttpRequest& request) {
    const std::string cookies = request.header("cookie");
    const std::string key = std::string(kCookie) + "=";
    std::size_t at = 0;
    // Cookies come as name=value pairs with a semicolon and a blank between them, so leading
    // blanks are dropped before the name is compared. An unknown id does not end the search.
    while (at < cookies.size()) {
        std::size_t end = cookies.find(';', at);
        if (end == std::string::npos) {
            end = cookies.size();
        }
        std::string pair = cookies.substr(at, end - at);
        pair.erase(0, pair.find_first_not_of(' '));
        if (pair.rfind(key, 0) == 0) {
            const std::string id = pair.substr(key.size());
            const auto it = sessions_.find(id);
            if (it != sessions_.end()) {
                if (Clock::now() - it->second.last_used > kSessionIdle) {
                    sessions_.erase(it);
                    return std::nullopt;
                }
                it->second.last_used = Clock::now();
                return id;
            }
        }
        at = end + 1;
    }
    return std::nullopt;
}

std::string WebFrontEnd::new_session() {
    if (sessions_.size() >= kMaxSessions) {
        auto oldest = std::min_element(sessions_.begin(), sessions_.end(), [](auto& a, auto& b) {
            return a.second.last_used < b.second.last_used;
        });
        sessions_.erase(oldest);
    }
    // 128 random bits become the 32 hex digits of the cookie. Logs and pages get shown instead,
    // eight digits of a SHA-256 over the same bytes, which tells sessions apart without giving
    // away the id itself.
    quint32 words[4];
    QRandomGenerator::system()->fillRange(words);
    const QByteArray bytes(reinterpret_cast<const char*>(words), sizeof words);
    const std::string id = bytes.toHex().toStdString();
    const std::string shown =
        QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().left(8).toStdString();
    sessions_[id] = Session{Clock::now(), shown};
    return id;
}

std::string WebFrontEnd::set_cookie(const std::string& id) const {
    // HttpOnly keeps the id from the page's scripts, and SameSite=Strict keeps browsers from
    // sending it with requests that another site starts. With no expiry given, it lasts as long as
    // the browser's session.
    return std::string(kCookie) + "=" + id + "; HttpOnly; SameSite=Strict; Path=/";
}

// Routes a plain HTTP request. The Host and Origin test comes before the path is looked at, so a
// refused request reaches neither the login nor a file.
HttpResponse WebFrontEnd::handle(const HttpRequest& request) {
    if (auto refusal = foreign(request)) {
        log_line("web: refused " + request.method + " " + request.path + " from " + request.peer +
                 ": " + refusal->body.substr(0, refusal->body.size() - 1));
        return *refusal;
    }
    if (request.path == "/login") {
        return request.method == "POST" ? login(request) : plain(405, "POST only\n");
    }
    if (request.path == "/logout") {
        return request.method == "POST" ? logout(request) : plain(405, "POST only\n");
    }
    if (request.method != "GET") {
        return plain(405, "GET only\n");
    }
    if (request.path == "/session") {
        return session_state(request);
    }
    if (request.path == kChannelPath) {
        return plain(400, "a WebSocket channel\n");
    }
    return page_file(request);
}

// Tells whether the cookie names a live session and whether a password is set. Without a password
// the first call makes the session, and later calls and the channel find it again by its cookie.
HttpResponse WebFrontEnd::session_state(const HttpRequest& request) {
    const bool password = !config_.web.password_hash.empty();
    auto session = session_of(request);
    HttpResponse r;
    if (!session && !password) {
        // Without a password every page has a session, for its locks.
        session = new_session();
        r = json_response(200, {{"valid", true}, {"password", false}});
        r.headers.emplace_back("Set-Cookie", set_cookie(*session));
        return r;
    }
    return json_response(200, {{"valid", session.has_value()}, {"password", password}});
}

// Checks the password and hands out a session. Wrong tries are slowed per peer address: during the
// wait even the right password gets a 429, unread, and such a try does not lengthen the wait.
HttpResponse WebFrontEnd::login(const HttpRequest& request) {
    const auto now = Clock::now();
    Throttle& throttle = throttles_[request.peer];
    if (now < throttle.until) {
        const auto wait =
            std::chrono::duration_cast<std::chrono::milliseconds>(throttle.until - now).count();
        log_line("web: login from " + request.peer + " refused: " + std::to_string(wait) +
                 " ms left of the wait after a wrong password");
        // Seconds are rounded up, so 1500 ms left is told as 2 s and a client that obeys does not
        // come back too early.
        HttpResponse r = json_response(
            429, {{"ok", false},
                  {"error",
                   QString("too many wrong passwords: try again in %1 s").arg((wait + 999) / 1000)},
                  {"retry_after_ms", static_cast<double>(wait)}});
        r.headers.emplace_back("Retry-After", std::to_string((wait + 999) / 1000));
        return r;
    }
    bool right = config_.web.password_hash.empty();
    if (!right) {
        QByteArray password;
        const QByteArray body = QByteArray::fromStdString(request.body);
        if (request.header("content-type").rfind("application/json", 0) == 0) {
            const QJsonDocument doc = QJsonDocument::fromJson(body);
            if (doc.isObject() && doc.object().value("password").isString()) {
                password = doc.object().value("password").toString().toUtf8();
            }
        } else {
            // In a form body + stands for a blank. It is replaced before percent-decoding, so that
            // a real plus, sent as %2B, survives.
            const QUrlQuery form(QString::fromUtf8(body).replace('+', ' '));
            password = form.queryItemValue("password", QUrl::FullyDecoded).toUtf8();
        }
        right = !password.isEmpty() && password_matches(config_.web.password_hash, password);
    }
    if (!right) {
        throttle.delay =
            throttle.delay.count() == 0 ? kFirstDelay : std::min(kMaxDelay, throttle.delay * 2);
        throttle.until = now + throttle.delay;
        log_line("web: wrong password from " + request.peer + "; its next try waits " +
                 std::to_string(throttle.delay.count()) + " ms");
        // Peers whose wait has ended are dropped and would start again at the first delay; those
        // still waiting stay. The entry just written ends after now, so it is not among those
        // removed.
        if (throttles_.size() > kMaxThrottles) {
            std::erase_if(throttles_, [now](const auto& t) { return t.second.until < now; });
        }
        return json_response(401, {{"ok", false}, {"error", "wrong password"}});
    }
    throttles_.erase(request.peer);
    const std::string id = new_session();
    log_line("web: " + request.peer + " logged in (session " + sessions_[id].shown + ")");
    HttpResponse r = json_response(200, {{"ok", true}});
    r.headers.emplace_back("Set-Cookie", set_cookie(id));
    return r;
}

// Ends the session and closes every channel opened with it. An unknown or missing session still
// gets ok and a cookie that expires at once, so logging out twice gives the same answer.
HttpResponse WebFrontEnd::logout(const HttpRequest& request) {
    if (auto session = session_of(request)) {
        log_line("web: session " + sessions_[*session].shown + " logged out");
        sessions_.erase(*session);
        for (auto& [id, channel] : channels_) {
            if (channel.session == *session) {
                // The channel is not erased during this loop: closed is connected as queued and
                // runs later, so the iteration over channels_ stays valid.
                channel.socket->close(QWebSocketProtocol::CloseCodePolicyViolated, "logged out");
            }
        }
    }
    HttpResponse r = json_response(200, {{"ok", true}});
    r.headers.emplace_back(
        "Set-Cookie", std::string(kCookie) + "=; HttpOnly; SameSite=Strict; Path=/; Max-Age=0");
    return r;
}

HttpResponse WebFrontEnd::page_file(const HttpRequest& request) const {
    const HttpResponse missing = plain(404, "not found\n");
    // Decoding comes before the checks, so that %2e%2e is judged as the .. it stands for.
    const std::string path =
        QByteArray::fromPercentEncoding(QByteArray::fromStdString(request.path)).toStdString();
    const std::string name = path == "/" ? "/index.html" : path;
    // Only plain names below the folder: no parent, no empty or hidden part,
    // nothing a file system reads as a separator or an end.
    std::size_t at = 1;
    // The bound is <= so that a trailing slash is seen: for /css/, of length 5, the second round
    // starts at 5, finds an empty part and refuses.
    while (at <= name.size()) {
        std::size_t end = name.find('/', at);
        if (end == std::string::npos) {
            end = name.size();
        }
        const std::string part = name.substr(at, end - at);
        if (part.empty() || part.front() == '.' ||
            part.find_first_of(std::string("\\\0:", 3)) != std::string::npos) {
            return missing;
        }
        at = end + 1;
    }
    if (page_dir_.empty()) {
        return missing;
    }
    const QFileInfo info(QString::fromStdString(page_dir_ + name));
    // The canonical path has links resolved, so a link that leads out of the folder fails the
    // prefix test. The slash on root matters: without it /srv/web would also admit
    // /srv/web-old/a.html. A file that does not exist has an empty canonical path.
    const QString real = info.canonicalFilePath();
    const QString root = QString::fromStdString(page_dir_) + "/";
    const std::string type = content_type_of(info.suffix());
    if (real.isEmpty() || !real.startsWith(root) || !info.isFile() || type.empty()) {
        return missing;
    }
    QFile file(real);
    if (!file.open(QIODevice::ReadOnly)) {
        return missing;
    }
    HttpResponse r;
    r.content_type = type;
    r.body = file.readAll().toStdString();
    // no-cache lets a browser keep the file but makes it ask again before use. The next two
    // headers stop it from guessing another type and from showing the page in a frame.
    r.headers.emplace_back("Cache-Control", "no-cache");
    r.headers.emplace_back("X-Content-Type-Options", "nosniff");
    r.headers.emplace_back("X-Frame-Options", "DENY");
    return r;
}

// Decides on an upgrade before it is completed; an empty result lets it through. Browsers send an
// Origin with a WebSocket handshake, and foreign lets a missing one pass, so the second test is
// what refuses clients without one.
std::optional<HttpResponse> WebFrontEnd::check_channel(const HttpRequest& request) {
    if (auto refusal = foreign(request)) {
        log_line("web: channel refused to " + request.peer + ": " +
                 refusal->body.substr(0, refusal->body.size() - 1));
        return refusal;
    }
    if (!origin_matches(request)) {
        log_line("web: channel refused to " + request.peer + ": no Origin of this server");
        return plain(403, "the channel is for this server's own page\n");
    }
    if (!config_.web.password_hash.empty() && !session_of(request)) {
        log_line("web: channel refused to " + request.peer + ": not logged in");
        return plain(403, "log in first\n");
    }
    if (channels_.size() >= static_cast<std::size_t>(config_.max_clients)) {
        log_line("web: channel refused to " + request.peer + ": already " +
                 std::to_string(channels_.size()) + " open (max_clients)");
        return plain(403, "too many pages are open\n");
    }
    return std::nullopt;
}

void WebFrontEnd::opened(std::unique_ptr<QWebSocket> socket, const HttpRequest& request) {
    auto session = session_of(request);
    if (!session && !config_.web.password_hash.empty()) {
        socket->close(QWebSocketProtocol::CloseCodePolicyViolated, "log in first");
        return;  // logged out while the channel opened
    }
    if (!session) {
        session = new_session();  // no password: this page's own, for its locks
    }
    // The handlers capture the id, not the channel, and look it up when they run, so a signal that
    // arrives after the channel is erased finds nothing and does nothing.
    const std::uint64_t id = next_id_++;
    QWebSocket* raw = socket.get();
    raw->setMaxAllowedIncomingMessageSize(kMaxMessageBytes);
    raw->setMaxAllowedIncomingFrameSize(kMaxMessageBytes);
    QObject::connect(raw, &QWebSocket::textMessageReceived, raw,
                     [this, id](const QString& text) { received(id, text); });
    QObject::connect(raw, &QWebSocket::binaryMessageReceived, raw, [this, id](const QByteArray&) {
        const auto it = channels_.find(id);
        if (it != channels_.end()) {
            send(it->second, {{"type", "error"}, {"error", "only text messages"}});
        }
    });
    // Queued, so closed runs from the event loop and not inside a send or close that noticed the
    // loss; loops over channels_ and references to a channel stay valid meanwhile.
    QObject::connect(
        raw, &QWebSocket::disconnected, raw, [this, id] { closed(id); }, Qt::QueuedConnection);
    Channel& channel = channels_[id];
    channel.socket = std::move(socket);
    channel.session = *session;
    channel.peer = request.peer;
    log_line("web: channel opened by " + request.peer + " (session " + sessions_[*session].shown +
             ", " + std::to_string(channels_.size()) + " now)");
    // The channel is stored before hello goes out, so changes from here on reach this page as
    // well.
    send(channel, hello(channel));
}

void WebFrontEnd::closed(std::uint64_t id) {
    const auto it = channels_.find(id);
    if (it == channels_.end()) {
        return;
    }
    log_line("web: channel of " + it->second.peer + " closed (" +
             std::to_string(channels_.size() - 1) + " now)");
    it->second.socket->disconnect();
    // This runs as a call on the socket itself, its context object, so the socket must not be
    // deleted here; deleteLater leaves that to the event loop. The pointer is released first so
    // that erasing the channel does not delete it.
    it->second.socket.release()->deleteLater();
    channels_.erase(it);
}

void WebFrontEnd::send(Channel& channel, const QJsonObject& message) {
    channel.socket->sendTextMessage(
        QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact)));
}

// Checks a page's message and answers it. Until the request number and the type are found good,
// the answer is of type error and carries no number; after that it is a result that repeats the
// number.
void WebFrontEnd::received(std::uint64_t id, const QString& text) {
    const auto it = channels_.find(id);
    if (it == channels_.end()) {
        return;
    }
    QJsonParseError problem{};
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &problem);
    if (!doc.isObject()) {
        send(it->second, {{"type", "error"},
                          {"error", doc.isNull() ? "not JSON: " + problem.errorString()
                                                 : QString("not a JSON object")}});
        return;
    }
    const QJsonObject message = doc.object();
    const QJsonValue request = message.value("request");
    const double v = request.toDouble(-1);
    if (!request.isDouble() || v != std::floor(v) || v < 0 || v > kMaxRequestNumber) {
        send(it->second,
             {{"type", "error"}, {"error", "no request number (a whole number 0 or more)"}});
        return;
    }
    if (!message.value("type").isString()) {
        send(it->second, {{"type", "error"}, {"error", "no type"}});
        return;
    }
    const QJsonObject answer = carry_out(id, message, v);
    // carry_out calls into the hubs and multiviewers, so the channel is looked up anew instead of
    // relying on the iterator from before.
    const auto still = channels_.find(id);
    if (still == channels_.end()) {
        return;
    }
    send(still->second,
         result(v, answer.value("ok").toBool(), answer.value("error").toString().toStdString()));
}

// Picks the handler by type. The id must be in channels_, as at throws otherwise; received has
// just found it.
QJsonObject WebFrontEnd::carry_out(std::uint64_t id, const QJsonObject& message, double) {
    Channel& channel = channels_.at(id);
    const QString type = message.value("type").toString();
    if (type == "ping") {
        return fine();
    }
    if (type == "take") {
        return take(channel, message);
    }
    if (type == "lock") {
        return lock(channel, message);
    }
    if (type == "umd_text") {
        return umd_text(channel, message);
    }
    return failed("unknown type \"" + type.left(40).toStdString() + "\"");
}

// Gives null both for an id that is no text and for an unknown name; callers look at the field
// again to word the error.
SwitcherHub* WebFrontEnd::find_switcher(const QJsonObject& message) const {
    const QJsonValue id = message.value("switcher");
    if (!id.isString()) {
        return nullptr;
    }
    for (SwitcherHub* hub : switchers_) {
        if (QString::fromStdString(hub->config().device.name) == id.toString()) {
            return hub;
        }
    }
    return nullptr;
}

// Routes one or more inputs to outputs in a single block. The whole list is checked before the
// desk is given the block, so one bad, repeated or locked output refuses the take as a whole.
QJsonObject WebFrontEnd::take(Channel& channel, const QJsonObject& message) {
    SwitcherHub* hub = find_switcher(message);
    if (!hub) {
        return failed(message.value("switcher").isString() ? "no switcher of that name"
                                                           : "switcher: a switcher's name");
    }
    const QJsonValue routes = message.value("routes");
    if (!routes.isArray() || routes.toArray().isEmpty() ||
        routes.toArray().size() > static_cast<qsizetype>(kMatrixPorts)) {
        return failed("routes: a list of 1..8 {\"output\", \"input\"}");
    }
    // Locks belong to the session, not the channel, so two pages with the same cookie share them.
    // The prefix marks an owner that comes from the web.
    const std::string owner = "web:" + channel.session;
    router::Block block{std::string(router::kOutputRouting), {}};
    std::set<int> outputs;
    for (const QJsonValue& item : routes.toArray()) {
        if (!item.isObject()) {
            return failed("routes: a list of 1..8 {\"output\", \"input\"}");
        }
        const QJsonValue out = item.toObject().value("output");
        const QJsonValue in = item.toObject().value("input");
        const auto output = whole(out, 1, kMatrixPorts);
        const auto input = whole(in, 1, kMatrixPorts);
        if (!output) {
            return failed(out.isDouble()
                              ? "output " + QString::number(out.toDouble()).toStdString() +
                                    " is not an output 1..8"
                              : std::string("output: a whole number 1..8"));
        }
        if (!input) {
            return failed(in.isDouble() ? "input " + QString::number(in.toDouble()).toStdString() +
                                              " is not an input 1..8"
                                        : std::string("input: a whole number 1..8"));
        }
        if (!outputs.insert(*output).second) {
            return failed("output " + std::to_string(*output) + " is named twice");
        }
        const auto held = hub->desk().lock_owners().find(static_cast<std::size_t>(*output - 1));
        if (held != hub->desk().lock_owners().end() && held->second != owner) {
            return failed("output " + std::to_string(*output) + " is locked by someone else");
        }
        // Pages count from 1 and the block from 0: output 3 with input 5 becomes the line "2 4".
        block.lines.push_back(std::to_string(*output - 1) + " " + std::to_string(*input - 1));
    }
    const RouterDesk::Answer answer = hub->desk().on_block(owner, block);
    const auto* take = std::get_if<RouterDesk::Take>(&answer);
    if (!take) {
        return failed("the take was refused");
    }
    // Failure is the starting value, so it stands when no acknowledgement comes. The callback
    // writes to this local by reference and therefore has to run before carry_out returns.
    QJsonObject outcome = failed("the switcher is not reachable: nothing was sent");
    hub->carry_out(
        *take, "web " + hub->config().device.name,
        "take from " + channel.peer + " (session " + sessions_[channel.session].shown + ")",
        [&outcome](const RouterDesk::Reply& reply) {
            if (reply.to_sender.rfind(router::kAck, 0) == 0) {
                outcome = fine();
            }
        });
    return outcome;
}

// Takes, releases or forces one output's lock by giving the desk a lock block: "own" for output 3
// becomes the line "2 O". The owner is built as in take, which is how take recognises the
// session's own locks.
QJsonObject WebFrontEnd::lock(Channel& channel, const QJsonObject& message) {
    SwitcherHub* hub = find_switcher(message);
    if (!hub) {
        return failed(message.value("switcher").isString() ? "no switcher of that name"
                                                           : "switcher: a switcher's name");
    }
    const auto output = whole(message.value("output"), 1, kMatrixPorts);
    if (!output) {
        return failed("output: an output 1..8");
    }
    const QString action = message.value("action").toString();
    const char* letter = action == "own"       ? "O"
                         : action == "release" ? "U"
                         : action == "force"   ? "F"
                                               : nullptr;
    if (!letter) {
        return failed("action: \"own\", \"release\" or \"force\"");
    }
    const std::string owner = "web:" + channel.session;
    const router::Block block{std::string(router::kOutputLocks),
                              {std::to_string(*output - 1) + " " + letter}};
    const RouterDesk::Answer answer = hub->desk().on_block(owner, block);
    const auto* reply = std::get_if<RouterDesk::Reply>(&answer);
    if (!reply || reply->to_sender.rfind(router::kAck, 0) != 0) {
        return failed("output " + std::to_string(*output) + " is locked by someone else");
    }
    // An accepted request may change nothing; then no log line is written.
    if (!reply->change.empty()) {
        log_line("web " + hub->config().device.name + ": locks changed by " + channel.peer +
                 " (session " + sessions_[channel.session].shown + ")");
    }
    hub->publish(reply->change);
    return fine();
}

// Asks a multiviewer for a window's label. Checks run from the message's shape to the text's
// content, and the window number goes on counted from 1, unlike the outputs of take and lock.
QJsonObject WebFrontEnd::umd_text(Channel& channel, const QJsonObject& message) {
    const QJsonValue id = message.value("multiviewer");
    if (!id.isString()) {
        return failed("multiviewer: a multiviewer's name");
    }
    const auto unit = multiviewers_.find(id.toString().toStdString());
    if (unit == multiviewers_.end()) {
        return failed("no multiviewer of that name");
    }
    const auto window = whole(message.value("window"), 1, mv::kWindows);
    if (!window) {
        return failed("window: a window 1..16");
    }
    const QJsonValue value = message.value("text");
    if (!value.isString()) {
        return failed("text: a text");
    }
    const QString text = value.toString();
    // Counted in UTF-16 units, so a character outside the basic plane takes two: eight emoji of
    // one surrogate pair each fill the 16.
    if (static_cast<std::size_t>(text.size()) > kMaxUmdUnits) {
        return failed("the text is longer than 16 UTF-16 code units");
    }
    if (!whole_pairs(text)) {
        return failed("the text holds half of a surrogate pair");
    }
    const std::u16string units = text.toStdU16String();
    if (auto problem = umd_label_problem(units)) {
        return failed("the text " + *problem);
    }
    LabelWish wish;
    wish.multiviewer = unit->first;
    wish.window = static_cast<std::size_t>(*window);
    wish.text = units;
    // An ok answer means that the wish was not refused, not that the text is already on the
    // display.
    if (unit->second->want(wish) == LabelDesk::Wish::Refused) {
        return failed("the multiviewer cannot show that text");
    }
    log_line("web " + unit->first + ": UMD text of window " + std::to_string(*window) + " set by " +
             channel.peer + " (session " + sessions_[channel.session].shown + ")");
    return fine();
}

// The complete state for a newly opened channel, made of the same objects that later go out
// singly, so a page can handle both alike.
QJsonObject WebFrontEnd::hello(const Channel& channel) const {
    QJsonArray switchers;
    for (const SwitcherHub* hub : switchers_) {
        switchers.append(switcher_state(*hub, channel.session));
    }
    QJsonArray multiviewers;
    for (const auto& [name, unit] : multiviewers_) {
        multiviewers.append(multiviewer_state(name, *unit));
    }
    // find is used because this method is const and operator[] would add an entry.
    const auto session = sessions_.find(channel.session);
    return {{"type", "hello"},
            {"session", QString::fromStdString(session == sessions_.end() ? std::string()
                                                                          : session->second.shown)},
            {"switchers", switchers},
            {"multiviewers", multiviewers}};
}

// The state depends on who looks, as locks are told relative to the session: O is its own, L
// someone else's, U none.
QJsonObject WebFrontEnd::switcher_state(const SwitcherHub& hub, const std::string& session) const {
    const RouterDesk& desk = hub.desk();
    const QString name = QString::fromStdString(hub.config().device.name);
    // Unknown routes are sent as one null for the whole list; in a known list an input of 0
    // becomes null, so 3, 0 is sent as [3, null].
    QJsonValue routes = QJsonValue::Null;
    if (desk.routes()) {
        QJsonArray row;
        for (std::uint8_t input : *desk.routes()) {
            row.append(input == 0 ? QJsonValue(QJsonValue::Null) : QJsonValue(int(input)));
        }
        routes = row;
    }
    QJsonArray locks;
    const std::string mine = "web:" + session;
    for (std::size_t o = 0; o < kMatrixPorts; ++o) {
        const auto held = desk.lock_owners().find(o);
        locks.append(held == desk.lock_owners().end() ? "U" : held->second == mine ? "O" : "L");
    }
    return {{"type", "switcher"},
            {"id", name},
            {"name", name},
            {"model_name", QString::fromStdString(hub.config().model_name)},
            {"present", desk.routes().has_value()},
            {"inputs", int(kMatrixPorts)},
            {"outputs", int(kMatrixPorts)},
            {"input_labels", texts(desk.input_labels())},
            {"output_labels", texts(desk.output_labels())},
            {"routes", routes},
            {"locks", locks}};
}

QJsonObject WebFrontEnd::multiviewer_state(const std::string& name,
                                           const MultiviewerAccess& unit) const {
    const MultiviewerView& view = unit.view();
    // A value that is not there goes out as null, which keeps it apart from a real 0.
    auto number = [](const std::optional<std::uint8_t>& v) {
        return v ? QJsonValue(int(*v)) : QJsonValue(QJsonValue::Null);
    };
    QJsonArray windows;
    for (std::size_t w = 0; w < view.windows.size(); ++w) {
        const WindowView& window = view.windows[w];
        windows.append(QJsonObject{
            {"window", int(w + 1)},
            {"source", number(window.source)},
            {"umd_text", window.umd_text ? QJsonValue(QString::fromStdU16String(*window.umd_text))
                                         : QJsonValue(QJsonValue::Null)},
            {"umd_text_color", number(window.umd_text_color)},
            {"umd_back_color", number(window.umd_back_color)}});
    }
    // The layout is sent as its number of windows; null covers both an absent layout and one for
    // which no count is found.
    const auto layout = view.layout ? window_count_of_layout(*view.layout) : std::nullopt;
    return {{"type", "multiviewer"},
            {"id", QString::fromStdString(name)},
            {"name", QString::fromStdString(name)},
            {"present", view.present},
            {"layout", number(layout)},
            {"windows", windows}};
}

// Built anew for each channel, because the lock letters differ from session to session.
void WebFrontEnd::switcher_changed(const SwitcherHub& hub) {
    for (auto& [id, channel] : channels_) {
        send(channel, switcher_state(hub, channel.session));
    }
}

void WebFrontEnd::multiviewer_changed(const std::string& name) {
    const auto unit = multiviewers_.find(name);
    if (unit == multiviewers_.end()) {
        return;
    }
    // Nothing here depends on the session, so one object is built and sent to every channel.
    const QJsonObject state = multiviewer_state(name, *unit->second);
    for (auto& [id, channel] : channels_) {
        send(channel, state);
    }
}

}  // namespace kv::gateway

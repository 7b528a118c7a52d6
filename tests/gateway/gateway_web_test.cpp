// The web panel's server end to end: real WebSocket and HTTP clients against
// the gateway program, with the simulated switcher and multiviewer behind it.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkRequest>
#include <QTemporaryDir>
#include <QWebSocket>
#include <cstdio>
#include <regex>

#include "gateway_rig.h"
#include "protocol/commands.h"
#include "protocol/multiview_codec.h"
#include "support/hex.h"

namespace kv::gateway_test {
namespace {

// Runs the event loop until `done` holds (asked once per turn: it may take
// what it looks at) or the time is up.
template <typename Done>
bool wait_for(Done done, std::chrono::milliseconds timeout = 5s) {
    // The time limit covers the whole wait, but it is only checked between turns, so a predicate
    // that itself waits, such as one calling Page::next with 100ms, can overrun it by about one
    // such wait.
    const auto end = Clock::now() + timeout;
    while (true) {
        if (done()) {
            return true;
        }
        // The deadline is checked after the predicate, so `done` is asked at least once even with
        // no time left, and once more after the last turn of events.
        if (Clock::now() >= end) {
            return false;
        }
        // The Page sockets live on this thread, so their signals arrive only while events are
        // processed here. A plain sleep instead would leave every message undelivered.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
}

// One page's channel: every message it receives, in order.
class Page {
public:
    // Blocks until the channel has delivered its first message or has closed, or until wait_for's
    // default 5 s are up. An empty `origin` stands for the gateway's own address, as a page served
    // by it would send.
    Page(int port, const std::string& cookie = "", const std::string& origin = "")
        : socket_(QString::fromStdString(origin.empty() ? "http://127.0.0.1:" + std::to_string(port)
                                                        : origin)) {
        // The handlers are connected before open() is called, so the first message and an early
        // close are both caught. Text that does not parse as a JSON object is stored as an empty
        // object, which matches no type.
        QObject::connect(&socket_, &QWebSocket::textMessageReceived, [this](const QString& t) {
            messages.push_back(QJsonDocument::fromJson(t.toUtf8()).object());
        });
        QObject::connect(&socket_, &QWebSocket::disconnected, [this] { closed = true; });
        QNetworkRequest request(QUrl(QString("ws://127.0.0.1:%1/channel").arg(port)));
        if (!cookie.empty()) {
            request.setRawHeader("Cookie", QByteArray::fromStdString(cookie));
        }
        socket_.open(request);
        wait_for([&] { return closed || !messages.empty(); });
    }

    // A finished handshake alone does not count: the server must also have sent something. A page
    // that was once open turns false again when the channel closes.
    bool open() const { return !closed && !messages.empty(); }

    // The first message of `type` not looked at yet (skipping others); an
    // empty object when none came in time.
    QJsonObject next(const QString& type, std::chrono::milliseconds timeout = 5s) {
        // The cursor taken_ moves past the messages it skips as well as the one returned. After
        // next("result") has stepped over a "switcher" message, a later next("switcher") waits for
        // a newer one.
        QJsonObject found;
        wait_for(
            [&] {
                while (taken_ < messages.size()) {
                    const QJsonObject m = messages[taken_++];
                    if (m.value("type").toString() == type) {
                        found = m;
                        return true;
                    }
                }
                return false;
            },
            timeout);
        return found;
    }

    // Sends `message` with the next request number; its result.
    QJsonObject ask(QJsonObject message) {
        // Numbers start at 1 for each Page. A test that sends its own numbered texts with
        // send_text must keep them from clashing with these, because result() matches on the
        // number alone.
        const int number = ++request_;
        message["request"] = number;
        send_text(QJsonDocument(message).toJson(QJsonDocument::Compact));
        // result() leaves the cursor where it is, so state updates that arrived before the answer
        // can still be read with next() afterwards.
        return result(number);
    }
    // Searches all messages from the first one, including those next() has already passed. With
    // two results of the same number the older one is returned; an empty object means none came in
    // time.
    QJsonObject result(int number) {
        QJsonObject found;
        wait_for([&] {
            for (const QJsonObject& m : messages) {
                if (m.value("type") == "result" && m.value("request").toInt() == number) {
                    found = m;
                    return true;
                }
            }
            return false;
        });
        return found;
    }
    void send_text(const QString& text) { socket_.sendTextMessage(text); }
    // Covers only what has been received so far. A message still on its way is delivered in a
    // later event turn and will be seen by next().
    void skip_all() { taken_ = messages.size(); }
    int close_code() const { return socket_.closeCode(); }

    std::vector<QJsonObject> messages;
    bool closed = false;

private:
    // Declared after messages and closed, so it is destroyed before them. Its handlers write to
    // both, and a signal raised while the socket is torn down must still find them alive.
    QWebSocket socket_;
    std::size_t taken_ = 0;
    int request_ = 0;
};

// A raw HTTP request on a plain socket: the whole answer, once the gateway
// closes the connection.
std::string http(int port, const std::string& request) {
    // The text is returned as it stands without being checked. An empty answer turns into status 0
    // in status_of, which no test expects, so a silent server fails the comparison.
    RouterClient client(port);
    client.send(request);
    client.closed();
    return client.text;
}

// `more` must consist of complete header lines, each with its own \r\n, because the blank line
// that ends the headers follows it directly: "Cookie: a=b\r\n", for example.
std::string get(int port, const std::string& path, const std::string& more = "") {
    return http(port, "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
                          "\r\n" + more + "\r\n");
}

// The password goes into the body as given, so the caller must form-encode it: "open+sesame"
// stands for "open sesame". The length is counted from the encoded body, here 9 + 11 = 20 bytes.
std::string post_login(int port, const std::string& password) {
    const std::string body = "password=" + password;
    return http(port, "POST /login HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
                          "\r\nContent-Type: application/x-www-form-urlencoded\r\n"
                          "Content-Length: " +
                          std::to_string(body.size()) + "\r\n\r\n" + body);
}

// The upgrade a browser sends for the channel, with the headers given.
std::string upgrade(int port, const std::string& host, const std::string& origin,
                    const std::string& cookie = "") {
    // Written by hand so that Host and Origin can be set independently, which a WebSocket client
    // would not allow as freely. The key can be fixed because callers look only at the status. An
    // empty `origin` still sends the header, with an empty value.
    return http(port, "GET /channel HTTP/1.1\r\nHost: " + host +
                          "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                          "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
                          "Sec-WebSocket-Version: 13\r\nOrigin: " +
                          origin + "\r\n" + (cookie.empty() ? "" : "Cookie: " + cookie + "\r\n") +
                          "\r\n");
}

int status_of(const std::string& response) {
    // The prefix "HTTP/1.1 " is 9 characters long, so the three digits after it are the status:
    // "HTTP/1.1 403 ..." gives 403. Any other beginning gives 0.
    return response.rfind("HTTP/1.1 ", 0) == 0 ? std::stoi(response.substr(9, 3)) : 0;
}

std::string body_of(const std::string& response) {
    // The first blank line ends the headers; its four characters \r\n\r\n are stepped over. An
    // answer without one has no body and gives an empty string.
    const auto at = response.find("\r\n\r\n");
    return at == std::string::npos ? std::string() : response.substr(at + 4);
}

// "kv_session=..." from a Set-Cookie header, with its attributes apart.
std::string cookie_of(const std::string& response, std::string* attributes = nullptr) {
    // Exactly 32 lowercase hex digits followed by at least one attribute are accepted, so a cookie
    // of another shape counts as none. The first group is ready to be sent back as a Cookie
    // header; the second keeps its leading semicolon.
    const std::regex set_cookie("Set-Cookie: (kv_session=[0-9a-f]{32})(;[^\r]*)\r\n");
    std::smatch m;
    if (!std::regex_search(response, m, set_cookie)) {
        return {};
    }
    if (attributes) {
        *attributes = m[2];
    }
    return m[1];
}

// Has the gateway program make the hash, so the format always fits the one it reads from its
// configuration. Returns an empty string when the program cannot be run or prints nothing.
std::string hash_of(const std::string& password) {
    // The password is placed between single quotes in a shell command, so it must not contain a
    // single quote itself. printf adds the newline that ends the line on the program's input.
    const std::string command = "printf '%s\\n' '" + password + "' | " +
                                std::string(KV_GATEWAY_PROGRAM) + " --hash-password";
    FILE* pipe = popen(command.c_str(), "r");
    char line[256] = {};
    const bool read = pipe && std::fgets(line, sizeof line, pipe);
    if (pipe) {
        pclose(pipe);
    }
    // The newline has to go because the hash is pasted into a JSON string, where a raw line break
    // is not allowed.
    std::string hash = read ? line : "";
    if (!hash.empty() && hash.back() == '\n') {
        hash.pop_back();
    }
    return hash;
}

// Gives the expected frame in hex, the same form in which the simulator logs what it received, so
// the two can be compared as strings.
std::string umd_frame(std::uint8_t window, std::u16string_view text) {
    const FrameHeader header{device_type::kMultiviewer, 1, link_flag::kNetwork};
    return test::to_hex(build_umd_text_frame(header, window, text).frame);
}

// Keeps the order and any repeats, so comparing with a list of one frame also proves that the
// frame was not sent twice.
std::vector<std::string> umd_commands(const std::vector<Logged>& log) {
    std::vector<std::string> out;
    for (const Logged& entry : log) {
        if (entry.description.find("UMD text: window") != std::string::npos) {
            out.push_back(entry.hex);
        }
    }
    return out;
}

// The switcher (127.0.0.1) and the multiviewer (127.0.0.3) simulated, the
// gateway in front of them with its web panel on; both read back once.
struct WebRig {
    // `web`: JSON members added to the "web" object.
    explicit WebRig(const std::string& web = "") {
        // Both simulators are started before the gateway, so that they are there for its first
        // read-back. They can share one UDP port because each is bound to its own loopback
        // address.
        switcher = std::make_unique<Simulator>(
            std::vector<std::string>{"--udp", "127.0.0.1:" + std::to_string(device_port)});
        multiviewer = std::make_unique<Simulator>(std::vector<std::string>{
            "--multiviewer", "--udp", "127.0.0.3:" + std::to_string(device_port)});
        // `web` is inserted after the port with a comma put in front, so it must be bare members
        // without outer braces or a leading comma. The short read-back interval keeps
        // routing_texts_now() quick, since that waits for the next read-back.
        gateway = std::make_unique<Gateway>(
            R"({"switchers": [{"name": "studio", "ip": "127.0.0.1", "router_port": )" +
            std::to_string(router_port) +
            R"(, "read_back_interval_ms": 500}], "multiviewers": [{"name": "wall", "ip": "127.0.0.3"}],
                "local_port": 0, "device_port": )" +
            std::to_string(device_port) + R"(, "web": {"enabled": true, "port": )" +
            std::to_string(web_port) + (web.empty() ? "" : ", " + web) + "}}");
        // GoogleTest's fatal assertions cannot be used in a constructor, so the outcome is kept in
        // a flag that each test asserts before it goes on. If the first wait fails, the second is
        // not tried.
        ready = gateway->wait_log("routes read back") &&
                gateway->wait_log("multiviewer wall at 127.0.0.3: read back");
    }

    // Reads up to the end of the prelude, so that the initial state is not taken for an update
    // when a test later waits for a routing or lock block.
    std::unique_ptr<RouterClient> router_client() const {
        auto c = std::make_unique<RouterClient>(router_port);
        c->next_starting("END PRELUDE:");
        return c;
    }
    // The routing texts the switcher received, once its next read-back is
    // logged (so everything sent before it is).
    std::vector<std::string> routing_texts_now() {
        return routing_texts(next_logged(*switcher, "0x52 route read-back"));
    }

    // The ports are member initializers and so are chosen before the constructor body uses them.
    // The processes are declared after them with the gateway last, which means it is stopped
    // before the devices it talks to.
    int device_port = test::free_udp_port();
    int router_port = free_tcp_port();
    int web_port = free_tcp_port();
    std::unique_ptr<Simulator> switcher;
    std::unique_ptr<Simulator> multiviewer;
    std::unique_ptr<Gateway> gateway;
    bool ready = false;
};

// Outputs and inputs count from 1 here, as the pages do. The router protocol counts from 0, so
// take(8, 3) shows up there as "7 2".
QJsonObject take(int output, int input) {
    return {{"type", "take"},
            {"switcher", "studio"},
            {"routes", QJsonArray{QJsonObject{{"output", output}, {"input", input}}}}};
}

QJsonObject lock(int output, const char* action) {
    return {{"type", "lock"}, {"switcher", "studio"}, {"output", output}, {"action", action}};
}

// A value that is not an array gives an empty list, so check the size before indexing when the
// message may be missing. Elements that are not strings become empty strings.
std::vector<std::string> strings(const QJsonValue& value) {
    std::vector<std::string> out;
    for (const QJsonValue& v : value.toArray()) {
        out.push_back(v.toString().toStdString());
    }
    return out;
}

TEST(GatewayWeb, HelloCarriesTheWholeStateOfEveryDevice) {
    WebRig rig;
    ASSERT_TRUE(rig.ready) << rig.gateway->log();
    Page page(rig.web_port);
    ASSERT_TRUE(page.open()) << rig.gateway->log();
    const QJsonObject hello = page.next("hello");
    EXPECT_FALSE(hello.value("session").toString().isEmpty());
    // The sizes are asserted fatally because the lines after them index into the arrays.
    ASSERT_EQ(hello.value("switchers").toArray().size(), 1);
    const QJsonObject s = hello.value("switchers").toArray()[0].toObject();
    EXPECT_EQ(s.value("id").toString(), "studio");
    EXPECT_TRUE(s.value("present").toBool());
    EXPECT_EQ(s.value("inputs").toInt(), 8);
    EXPECT_EQ(s.value("outputs").toInt(), 8);
    EXPECT_EQ(strings(s.value("input_labels"))[0], "Input 1");
    EXPECT_EQ(strings(s.value("output_labels"))[7], "Output 8");
    EXPECT_EQ(strings(s.value("locks")), std::vector<std::string>(8, "U"));
    ASSERT_EQ(s.value("routes").toArray().size(), 8);
    // Routes hold input numbers from 1. A missing or null entry reads as 0 and fails here.
    EXPECT_GE(s.value("routes").toArray()[0].toInt(), 1);
    ASSERT_EQ(hello.value("multiviewers").toArray().size(), 1);
    const QJsonObject m = hello.value("multiviewers").toArray()[0].toObject();
    EXPECT_EQ(m.value("id").toString(), "wall");
    EXPECT_TRUE(m.value("present").toBool());
    // Qt treats every JSON number as a double, so this asks whether the layout is known at all: a
    // device that has not answered has null here.
    EXPECT_TRUE(m.value("layout").isDouble());
    ASSERT_EQ(m.value("windows").toArray().size(), 16);
    const QJsonObject w16 = m.value("windows").toArray()[15].toObject();
    EXPECT_EQ(w16.value("window").toInt(), 16);
    EXPECT_TRUE(w16.value("umd_text").isString());
    EXPECT_TRUE(w16.value("umd_text_color").isDouble());
    EXPECT_TRUE(w16.value("umd_back_color").isDouble());
}

TEST(GatewayWeb, ATakeFromAPageReachesTheSwitcherEveryPageAndTheRouterClients) {
    WebRig rig;
    ASSERT_TRUE(rig.ready) << rig.gateway->log();
    Page a(rig.web_port);
    Page b(rig.web_port);
    ASSERT_TRUE(a.open() && b.open());
    auto router = rig.router_client();
    // Moves b past its greeting, so that the search below starts with the state updates.
    b.next("hello");
    const QJsonObject r = a.ask(take(8, 3));
    EXPECT_TRUE(r.value("ok").toBool()) << QJsonDocument(r).toJson().toStdString();
    // The switcher's text names the input first and then the output: input 3 to output 8 is
    // "3V8.". The list must match exactly, so an extra routing text would fail too.
    EXPECT_EQ(rig.routing_texts_now(), std::vector<std::string>{"3V8."});
    QJsonObject seen;
    // A "switcher" message need not be the one caused by the take, so messages are read one by one
    // until output 8, at index 7, shows input 3. The short inner wait lets the outer limit be
    // checked in between.
    ASSERT_TRUE(wait_for([&] {
        seen = b.next("switcher", 100ms);
        return !seen.isEmpty() && seen.value("routes").toArray()[7].toInt() == 3;
    })) << "the second page hears the take";
    EXPECT_EQ(router->next_starting("VIDEO OUTPUT ROUTING:"), "VIDEO OUTPUT ROUTING:\n7 2");
}

TEST(GatewayWeb, ARouterProtocolTakeReachesThePages) {
    WebRig rig;
    ASSERT_TRUE(rig.ready) << rig.gateway->log();
    Page page(rig.web_port);
    ASSERT_TRUE(page.open());
    auto router = rig.router_client();
    page.skip_all();
    // The router protocol counts from 0: "2 5" is output 3 from input 6. The page therefore shows
    // 6 at index 2 and the switcher receives "6V3.".
    router->send("VIDEO OUTPUT ROUTING:\n2 5\n\n");
    EXPECT_EQ(router->next(), "ACK");
    QJsonObject seen;
    EXPECT_TRUE(wait_for([&] {
        seen = page.next("switcher", 100ms);
        return !seen.isEmpty() && seen.value("routes").toArray()[2].toInt() == 6;
    }));
    EXPECT_EQ(rig.routing_texts_now(), std::vector<std::string>{"6V3."});
}

TEST(GatewayWeb, AUmdTextGoesOutAsExactlyItsFrameAndShowsOnceSent) {
    WebRig rig;
    ASSERT_TRUE(rig.ready) << rig.gateway->log();
    Page page(rig.web_port);
    ASSERT_TRUE(page.open());
    // Nine UTF-16 code units, well under the limit of 16. The non-ASCII characters check the way
    // from JSON in UTF-8 to the UTF-16 text of the frame.
    const std::u16string text = u"演播室 CAM 1";
    const QJsonObject r = page.ask({{"type", "umd_text"},
                                    {"multiviewer", "wall"},
                                    {"window", 3},
                                    {"text", QString::fromStdU16String(text)}});
    EXPECT_TRUE(r.value("ok").toBool()) << QJsonDocument(r).toJson().toStdString();
    QJsonObject seen;
    // Window 3 is at index 2. The text has to come back in a state message, not just be accepted
    // in the result.
    EXPECT_TRUE(wait_for([&] {
        seen = page.next("multiviewer", 100ms);
        return !seen.isEmpty() && seen.value("windows").toArray()[2].toObject().value("umd_text") ==
                                      QString::fromStdU16String(text);
    }));
    const auto log = next_logged(*rig.multiviewer, "0x", 1s);
    EXPECT_EQ(umd_commands(log), std::vector<std::string>{umd_frame(3, text)});
}

TEST(GatewayWeb, LocksBindBothThePagesAndTheRouterClients) {
    WebRig rig;
    ASSERT_TRUE(rig.ready) << rig.gateway->log();
    Page owner(rig.web_port);
    Page other(rig.web_port);
    ASSERT_TRUE(owner.open() && other.open());
    auto router = rig.router_client();
    other.skip_all();

    EXPECT_TRUE(owner.ask(lock(2, "own")).value("ok").toBool());
    // The same lock reads differently depending on who looks: O for the page that holds it, L for
    // everyone else. Output 2 is index 1 here and also number 1 in the router protocol.
    EXPECT_EQ(strings(owner.next("switcher").value("locks"))[1], "O");
    EXPECT_EQ(strings(other.next("switcher").value("locks"))[1], "L");
    EXPECT_EQ(router->next_starting("VIDEO OUTPUT LOCKS:"), "VIDEO OUTPUT LOCKS:\n1 L");
    // Neither the other page nor the router client may take or free it.
    router->send("VIDEO OUTPUT ROUTING:\n1 0\n\n");
    EXPECT_EQ(router->next(), "NAK");
    const QJsonObject refused = other.ask(take(2, 4));
    EXPECT_FALSE(refused.value("ok").toBool());
    EXPECT_EQ(refused.value("error").toString(), "output 2 is locked by someone else");
    // Only the holder may release. Anyone else needs the separate "force" action used further
    // down.
    EXPECT_FALSE(other.ask(lock(2, "release")).value("ok").toBool());

    // A router client's lock reads L on every page.
    router->send("VIDEO OUTPUT LOCKS:\n4 O\n\n");
    EXPECT_EQ(router->next(), "ACK");
    // Output 5 is index 4, the router client's "4". The size check comes first because next()
    // gives an empty object, and so an empty list, when nothing arrives within 100 ms.
    EXPECT_TRUE(wait_for([&] {
        const auto locks = strings(owner.next("switcher", 100ms).value("locks"));
        return locks.size() == 8 && locks[4] == "L";
    }));
    EXPECT_EQ(owner.ask(take(5, 1)).value("error").toString(),
              "output 5 is locked by someone else");
    EXPECT_TRUE(rig.routing_texts_now().empty()) << "a refused take sends nothing";

    // Forced free from a page; the router client hears it.
    EXPECT_EQ(router->next_starting("VIDEO OUTPUT LOCKS:"), "VIDEO OUTPUT LOCKS:\n4 O");
    // The page that forces the lock free never held it; the router client did. The take that was
    // refused to the other page before now goes through for output 5.
    EXPECT_TRUE(other.ask(lock(5, "force")).value("ok").toBool());
    EXPECT_EQ(router->next_starting("VIDEO OUTPUT LOCKS:"), "VIDEO OUTPUT LOCKS:\n4 U");
    EXPECT_TRUE(other.ask(take(5, 1)).value("ok").toBool());
    EXPECT_EQ(rig.routing_texts_now(), std::vector<std::string>{"1V5."});
}

// Which kind of answer is due depends on how far the message can be understood. Without a usable
// request number or a type that is a string it gets an "error"; with both it gets a "result" whose
// ok is false.
struct BadMessage {
    const char* json;
    bool result;        // answered with a result (else an error message)
    const char* error;  // what the answer says, in part
};

TEST(GatewayWeb, EveryBadMessageIsAnsweredAndNothingIsSent) {
    WebRig rig;
    ASSERT_TRUE(rig.ready) << rig.gateway->log();
    Page page(rig.web_port);
    ASSERT_TRUE(page.open());
    const std::string long_text(17, 'x');
    const std::vector<BadMessage> table{
        {"not json", false, "not JSON"},
        {"[1, 2]", false, "not a JSON object"},
        {R"({"type": "ping"})", false, "no request number"},
        {R"({"type": "ping", "request": "7"})", false, "no request number"},
        {R"({"type": "ping", "request": 1.5})", false, "no request number"},
        {R"({"type": "ping", "request": -1})", false, "no request number"},
        {R"({"request": 1})", false, "no type"},
        {R"({"request": 2, "type": 7})", false, "no type"},
        {R"({"request": 3, "type": "dance"})", true, "unknown type"},
        {R"({"request": 4, "type": "take", "switcher": "nowhere", "routes": [{"output": 1, "input": 1}]})",
         true, "no switcher of that name"},
        {R"({"request": 5, "type": "take", "switcher": 1, "routes": [{"output": 1, "input": 1}]})",
         true, "switcher: a switcher's name"},
        {R"({"request": 6, "type": "take", "switcher": "studio"})", true, "routes:"},
        {R"({"request": 7, "type": "take", "switcher": "studio", "routes": []})", true, "routes:"},
        {R"({"request": 8, "type": "take", "switcher": "studio", "routes": {"output": 1}})", true,
         "routes:"},
        {R"({"request": 9, "type": "take", "switcher": "studio", "routes": [{"output": 9, "input": 1}]})",
         true, "output 9 is not an output 1..8"},
        {R"({"request": 10, "type": "take", "switcher": "studio", "routes": [{"output": 0, "input": 1}]})",
         true, "output 0 is not an output 1..8"},
        {R"({"request": 11, "type": "take", "switcher": "studio", "routes": [{"output": 1, "input": 0}]})",
         true, "input 0 is not an input 1..8"},
        {R"({"request": 12, "type": "take", "switcher": "studio", "routes": [{"output": 2.5, "input": 1}]})",
         true, "output 2.5 is not an output 1..8"},
        {R"({"request": 13, "type": "take", "switcher": "studio", "routes": [{"output": "3", "input": 1}]})",
         true, "output: a whole number 1..8"},
        {R"({"request": 14, "type": "take", "switcher": "studio", "routes": [{"output": 3, "input": 1}, {"output": 3, "input": 2}]})",
         true, "output 3 is named twice"},
        {R"({"request": 15, "type": "take", "switcher": "studio", "routes": [{"output": 1, "input": 1}, {"output": 9, "input": 2}]})",
         true, "output 9 is not an output 1..8"},
        {R"({"request": 16, "type": "take", "switcher": "studio", "routes": [1,2,3,4,5,6,7,8,9]})",
         true, "routes:"},
        {R"({"request": 17, "type": "lock", "switcher": "studio", "output": 9, "action": "own"})",
         true, "output: an output 1..8"},
        {R"({"request": 18, "type": "lock", "switcher": "studio", "output": 1, "action": "steal"})",
         true, "action:"},
        {R"({"request": 19, "type": "lock", "switcher": "studio", "output": 1})", true, "action:"},
        {R"({"request": 20, "type": "umd_text", "multiviewer": "nowhere", "window": 1, "text": "A"})",
         true, "no multiviewer of that name"},
        {R"({"request": 21, "type": "umd_text", "multiviewer": "wall", "window": 17, "text": "A"})",
         true, "window: a window 1..16"},
        {R"({"request": 22, "type": "umd_text", "multiviewer": "wall", "window": 0, "text": "A"})",
         true, "window: a window 1..16"},
        {R"({"request": 23, "type": "umd_text", "multiviewer": "wall", "window": 1, "text": 5})",
         true, "text: a text"},
        {R"({"request": 24, "type": "umd_text", "multiviewer": "wall", "window": 1, "text": "CAM\u0007"})",
         true, "the text"},
        {R"({"request": 25, "type": "umd_text", "multiviewer": "wall", "window": 1, "text": "\ud800"})",
         true, "surrogate"},
        {R"({"request": 26, "type": "umd_text", "multiviewer": "wall", "window": 1, "text": "CAM\u0085"})",
         true, "the text"},
    };
    // Kept apart from the table because BadMessage holds only a pointer and this text is put
    // together at run time. Its 17 characters are one more than a window's text may have.
    std::vector<std::string> with_long{
        R"({"request": 27, "type": "umd_text", "multiviewer": "wall", "window": 1, "text": ")" +
        long_text + "\"}"};
    for (const BadMessage& bad : table) {
        SCOPED_TRACE(bad.json);
        // Drops whatever came before, such as state updates, so that the next answer read belongs
        // to this message.
        page.skip_all();
        page.send_text(QString::fromUtf8(bad.json));
        // An answer of the wrong kind is skipped like any other message, so it ends in a timeout
        // and an empty object, which the assertion below catches.
        const QJsonObject answer = page.next(bad.result ? "result" : "error");
        ASSERT_FALSE(answer.isEmpty());
        if (bad.result) {
            EXPECT_FALSE(answer.value("ok").toBool());
        }
        EXPECT_NE(answer.value("error").toString().toStdString().find(bad.error), std::string::npos)
            << answer.value("error").toString().toStdString();
    }
    page.skip_all();
    page.send_text(QString::fromStdString(with_long[0]));
    const QJsonObject too_long = page.next("result");
    EXPECT_FALSE(too_long.value("ok").toBool());
    EXPECT_EQ(too_long.value("error").toString(), "the text is longer than 16 UTF-16 code units");
    // ask() numbers this request 1, since the table went through send_text. That is unambiguous,
    // because the table's own request 1 was answered with an "error", not a "result".
    EXPECT_TRUE(page.ask({{"type", "ping"}}).value("ok").toBool()) << "the channel stays open";
    // Checked once at the end for the whole table: not one of the refused messages may have led to
    // a command to either device.
    EXPECT_TRUE(rig.routing_texts_now().empty());
    EXPECT_TRUE(umd_commands(next_logged(*rig.multiviewer, "0x", 1s)).empty());
}

TEST(GatewayWeb, DevicesThatDoNotAnswerAreNotPresentAndTakeNothing) {
    // WebRig cannot be used, as it waits for both devices to be read back. Here no simulator is
    // started at all, and the test waits for the gateway to log that neither device answered.
    const int web_port = free_tcp_port();
    Gateway gateway(R"({"switchers": [{"name": "silent", "ip": "127.0.0.9", "router_port": )" +
                    std::to_string(free_tcp_port()) +
                    R"(, "read_back_interval_ms": 500}],
        "multiviewers": [{"name": "dark", "ip": "127.0.0.10"}],
        "local_port": 0, "device_port": )" +
                    std::to_string(test::free_udp_port()) +
                    R"(, "web": {"enabled": true, "port": )" + std::to_string(web_port) + "}}");
    ASSERT_TRUE(gateway.wait_log("switcher silent at 127.0.0.9: no routes"));
    ASSERT_TRUE(gateway.wait_log("multiviewer dark at 127.0.0.10: no reply"));
    Page page(web_port);
    ASSERT_TRUE(page.open()) << gateway.log();
    const QJsonObject hello = page.next("hello");
    const QJsonObject s = hello.value("switchers").toArray()[0].toObject();
    // The default of true makes a missing field fail, so "present" has to be there and be false.
    EXPECT_FALSE(s.value("present").toBool(true));
    // In Qt a missing member is undefined, not null, so this also proves that the field is sent.
    // The page can then rely on the same fields whether or not the device answers.
    EXPECT_TRUE(s.value("routes").isNull());
    const QJsonObject m = hello.value("multiviewers").toArray()[0].toObject();
    EXPECT_FALSE(m.value("present").toBool(true));
    EXPECT_TRUE(m.value("layout").isNull());
    const QJsonObject w1 = m.value("windows").toArray()[0].toObject();
    for (const char* field : {"source", "umd_text", "umd_text_color", "umd_back_color"}) {
        EXPECT_TRUE(w1.value(field).isNull()) << field;
    }
    const QJsonObject r =
        page.ask({{"type", "take"},
                  {"switcher", "silent"},
                  {"routes", QJsonArray{QJsonObject{{"output", 1}, {"input", 2}}}}});
    EXPECT_FALSE(r.value("ok").toBool());
    // The take is refused at once with a reason; it is not held back until the device appears.
    EXPECT_EQ(r.value("error").toString(), "the switcher is not reachable: nothing was sent");
    EXPECT_TRUE(gateway.wait_log("refused (the switcher is not reachable)"));
}

TEST(GatewayWeb, AMessageOverTheLimitClosesTheChannel) {
    WebRig rig;
    ASSERT_TRUE(rig.ready) << rig.gateway->log();
    Page page(rig.web_port);
    ASSERT_TRUE(page.open());
    // 17 * 1024 is 17408 characters of one byte each. The text is not JSON either, but the size is
    // dealt with first: the channel closes, where the short "not json" above only got an error.
    page.send_text(QString(17 * 1024, 'x'));
    EXPECT_TRUE(wait_for([&] { return page.closed; }));
    // 1009 is the WebSocket protocol's close code for a message that is too big.
    EXPECT_EQ(page.close_code(), 1009);
}

TEST(GatewayWeb, ThePasswordIsCheckedSlowedAfterFailuresAndGivesASessionCookie) {
    const std::string hash = hash_of("open sesame");
    // Also catches an empty string from hash_of, before a gateway is started with it.
    ASSERT_EQ(hash.rfind("pbkdf2-sha256$100000$", 0), 0u) << hash;
    WebRig rig(R"("password_hash": ")" + hash + "\"");
    ASSERT_TRUE(rig.ready) << rig.gateway->log();
    const int port = rig.web_port;
    EXPECT_EQ(body_of(get(port, "/session")), R"({"password":true,"valid":false})");
    // Host and Origin are both the gateway's own, so the missing session is the only ground left
    // for the 403.
    EXPECT_EQ(status_of(upgrade(port, "127.0.0.1:" + std::to_string(port),
                                "http://127.0.0.1:" + std::to_string(port))),
              403)
        << "no channel before a login";
    EXPECT_FALSE(Page(port).open());

    // Decodes to "open sesame!", one character more than the password.
    const std::string wrong = post_login(port, "open+sesame%21");
    EXPECT_EQ(status_of(wrong), 401);
    EXPECT_TRUE(cookie_of(wrong).empty());
    EXPECT_TRUE(
        rig.gateway->wait_log("web: wrong password from 127.0.0.1; its next try waits 1000 ms"));
    // Sent while the 1000 ms wait is still running, so it must follow the failure without delay.
    // The 429 shows that the wait applies before the password is compared.
    const std::string slowed = post_login(port, "open+sesame");
    EXPECT_EQ(status_of(slowed), 429) << "the right password is not even looked at yet";
    EXPECT_TRUE(cookie_of(slowed).empty());
    std::this_thread::sleep_for(1100ms);
    // A 401 in place of a 429 shows that the wait has run out and passwords are compared again.
    // The try refused with 429 did not count as a failure: the wait goes from 1000 to 2000 ms, not
    // to 4000.
    EXPECT_EQ(status_of(post_login(port, "guess")), 401);
    EXPECT_TRUE(rig.gateway->wait_log("its next try waits 2000 ms")) << "each failure doubles it";
    std::this_thread::sleep_for(2100ms);

    const std::string right = post_login(port, "open+sesame");
    EXPECT_EQ(status_of(right), 200) << right;
    std::string attributes;
    const std::string cookie = cookie_of(right, &attributes);
    ASSERT_FALSE(cookie.empty()) << right;
    EXPECT_EQ(attributes, "; HttpOnly; SameSite=Strict; Path=/");
    EXPECT_EQ(body_of(get(port, "/session", "Cookie: " + cookie + "\r\n")),
              R"({"password":true,"valid":true})");
    // This value has the right shape but was not handed out by the login, so the shape alone must
    // not make a session valid.
    EXPECT_EQ(
        body_of(get(port, "/session", "Cookie: kv_session=0123456789abcdef0123456789abcdef\r\n")),
        R"({"password":true,"valid":false})");
    Page page(port, cookie);
    EXPECT_TRUE(page.open());
    EXPECT_TRUE(page.ask({{"type", "ping"}}).value("ok").toBool());
}

TEST(GatewayWeb, AForeignOriginOrHostIsRefused) {
    WebRig rig;
    ASSERT_TRUE(rig.ready) << rig.gateway->log();
    const int port = rig.web_port;
    const std::string here = "127.0.0.1:" + std::to_string(port);
    const std::string ours = "http://" + here;
    // This rig has no password, so no cookie is needed and only Host and Origin decide. Status 101
    // means the upgrade was accepted.
    EXPECT_EQ(status_of(upgrade(port, here, ours)), 101);
    EXPECT_EQ(status_of(upgrade(port, "localhost:" + std::to_string(port),
                                "http://localhost:" + std::to_string(port))),
              101);
    EXPECT_EQ(status_of(upgrade(port, here, "http://evil.example")), 403);
    // The same address with another port is a different origin, so the port has to be compared as
    // well.
    EXPECT_EQ(status_of(upgrade(port, here, "http://127.0.0.1:1")), 403);
    EXPECT_EQ(status_of(upgrade(port, here, "")), 403) << "no Origin: not our page";
    // A name pointed at this host (DNS rebinding) sends its own Host.
    const std::string rebound = "rebound.example:" + std::to_string(port);
    // Host and Origin agree with each other here and are still refused, so checking one against
    // the other would not be enough: the Host itself must be one the gateway answers to.
    EXPECT_EQ(status_of(upgrade(port, rebound, "http://" + rebound)), 403);
    EXPECT_EQ(status_of(http(port, "GET / HTTP/1.1\r\nHost: " + rebound + "\r\n\r\n")), 403);
    // The login is covered as well as the channel. The 403 comes for the Origin; a wrong password
    // would have given 401.
    EXPECT_EQ(status_of(http(port, "POST /login HTTP/1.1\r\nHost: " + here +
                                       "\r\nOrigin: http://evil.example\r\nContent-Length: "
                                       "0\r\n\r\n")),
              403);
    EXPECT_FALSE(Page(port, "", "http://evil.example").open());
}

TEST(GatewayWeb, OnlyThePagesFilesAreServed) {
    // Declared before the rig, so the directory is removed only after the gateway that serves from
    // it has stopped.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir(dir.path()).mkpath("page/sub"));
    // The assertion inside returns from the lambda only, so the test carries on after a failed
    // write, though it is marked as failed.
    auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile f(dir.path() + "/" + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    write("page/index.html", "<!doctype html><title>panel</title>");
    write("page/app.js", "console.log(1);");
    write("page/sub/look.css", "body{}");
    // Inside the page directory, but of a type that is not served: it gets the same 404 as a file
    // that does not exist.
    write("page/notes.txt", "not a page file");
    // Lies beside the page directory, not in it. It really exists, so a path that climbed out
    // would find it, and a 404 for it means something.
    write("gateway.json", "{\"secret\": true}");
    WebRig rig(R"("no_password": true, "page_dir": ")" + dir.path().toStdString() + "/page\"");
    ASSERT_TRUE(rig.ready) << rig.gateway->log();
    const int port = rig.web_port;
    const std::string index = get(port, "/");
    EXPECT_EQ(status_of(index), 200);
    EXPECT_NE(index.find("Content-Type: text/html; charset=utf-8\r\n"), std::string::npos);
    EXPECT_EQ(body_of(index), "<!doctype html><title>panel</title>");
    const std::string js = get(port, "/app.js");
    EXPECT_NE(js.find("Content-Type: text/javascript"), std::string::npos);
    EXPECT_EQ(body_of(js), "console.log(1);");
    EXPECT_NE(get(port, "/sub/look.css").find("Content-Type: text/css"), std::string::npos);
    // %2e is an encoded dot, so "/.%2e/" also means "/../". The paths go out on a plain socket
    // exactly as written, whereas a browser would resolve the dots before sending.
    for (const char* path :
         {"/../gateway.json", "/%2e%2e/gateway.json", "/sub/../../gateway.json", "/sub", "/sub/",
          "/notes.txt", "/missing.html", "//etc/passwd", "/.%2e/gateway.json"}) {
        EXPECT_EQ(status_of(get(port, path)), 404) << path;
    }
    // app.js exists and was served above, so the refusal is for the method, not the path.
    EXPECT_EQ(status_of(http(port, "DELETE /app.js HTTP/1.1\r\nHost: 127.0.0.1:" +
                                       std::to_string(port) + "\r\n\r\n")),
              405);
    // Without a password, a page needs no login for its channel.
    EXPECT_EQ(body_of(get(port, "/session")).find(R"("valid":true)") != std::string::npos, true);
    Page page(port);
    EXPECT_TRUE(page.open());
}

}  // namespace
}  // namespace kv::gateway_test

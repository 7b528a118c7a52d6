#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class QWebSocket;

namespace kv::gateway {

// One HTTP request as the web panel's server reads it. Header values are as
// sent; names are looked up without regard to case.
struct HttpRequest {
    std::string method;  // "GET", "POST", ...
    std::string path;    // the target's path, still percent-encoded, without the query
    std::vector<std::pair<std::string, std::string>> headers;  // names in lower case
    std::string body;
    std::string peer;  // the sender's address, "127.0.0.1"

    // The value of header `name` (lower case); empty when it is absent.
    std::string header(const std::string& name) const;
};

struct HttpResponse {
    int status = 200;
    std::string content_type = "text/plain; charset=utf-8";
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
};

// The web panel's HTTP and WebSocket listener. Qt's HTTP server is a
// technical preview whose interface still moves between releases, so all of
// it is kept behind this class: nothing else includes its headers.
//
// Every connection is looked at before anyone answers it: a WebSocket upgrade
// of `channel_path` is put to `check` (whose refusal, a 403, is sent as is) and
// only then completed and handed to `opened`; every other request goes to
// `handle`, on the same connection for as long as the client keeps it.
class HttpFront {
public:
    using Handle = std::function<HttpResponse(const HttpRequest&)>;
    using Check = std::function<std::optional<HttpResponse>(const HttpRequest&)>;
    using Opened = std::function<void(std::unique_ptr<QWebSocket>, const HttpRequest&)>;

    HttpFront(std::string channel_path, Handle handle, Check check, Opened opened);
    ~HttpFront();
    HttpFront(const HttpFront&) = delete;
    HttpFront& operator=(const HttpFront&) = delete;

    // Listens on `address` (host order) and `port`; the reason when it cannot.
    std::optional<std::string> listen(std::uint32_t address, int port);

private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
};

}  // namespace kv::gateway

#pragma once

#include <string>

namespace kv::sim {

// A way into the simulated devices (UDP sockets, a pseudo-terminal). Each runs its
// own thread between start() and stop(); stop() joins it and is safe to repeat.
class FrontEnd {
public:
    virtual ~FrontEnd() = default;

    // Opens what it listens on and starts its thread; false with `error` set when
    // it cannot.
    virtual bool start(std::string* error) = 0;
    virtual void stop() = 0;
    virtual bool running() const = 0;
    // "udp: 127.0.0.1:7000", "pty: /dev/pts/4": where the panel finds it.
    virtual std::string where() const = 0;
};

}  // namespace kv::sim

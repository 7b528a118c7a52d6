#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace kv {

// One serial line. Implementations: the Qt transport in link/, fakes in tests.
// Every call happens on the caller's thread; nothing runs behind its back.
// A port that finds its device gone during a call closes itself (is_open()
// turns false) instead of failing the same way on every later call.
class SerialPort {
public:
    virtual ~SerialPort() = default;

    // Opens the named device exclusively at 8N1 and the baud rate, leaves flow
    // control as the port reports it, then purges both directions.
    virtual bool open(const std::string& name, int baud) = 0;
    virtual void close() = 0;
    virtual bool is_open() const = 0;

    // Writes the bytes and returns once they have been handed to the device
    // (or the write timeout passed); the count written, -1 on failure.
    virtual long long write(const std::uint8_t* bytes, std::size_t count) = 0;

    // Received bytes ready to read, after moving whatever the device has
    // delivered; -1 when closed or the query fails.
    virtual long long bytes_waiting() = 0;

    // Reads up to count bytes, waiting for them within the read timeouts; the
    // count read, -1 on failure.
    virtual long long read(std::uint8_t* buffer, std::size_t count) = 0;

    // Discards everything received and not yet read, and everything not yet sent.
    virtual void purge() = 0;

    // Sleeps in the operating system until received bytes are waiting or the
    // timeout passes; true when some are waiting. A zero timeout only looks.
    virtual bool wait_readable(std::chrono::milliseconds timeout) = 0;

    // Called when the port finds its device gone outside any call of ours (an
    // event loop noticed it); the port has closed itself by then.
    virtual void set_lost_callback(std::function<void()> callback) { (void)callback; }
};

class SerialPortFactory {
public:
    virtual ~SerialPortFactory() = default;
    virtual std::unique_ptr<SerialPort> create() = 0;
};

}  // namespace kv

#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "ports/serial_port.h"

namespace kv {

// The serial line's port: the operations every
// serial sender and reply collector uses, on top of whichever SerialPort the
// application or a test hands in. Without a port every open fails.
//
// A port that vanishes while open (a USB adapter pulled out, the far end of a
// pseudo-terminal closed) is closed by the port itself during whichever call
// notices it; from then on is_open() is false and the lost handler, if any, runs
// once.
class SerialLink {
public:
    SerialLink() = default;
    explicit SerialLink(std::unique_ptr<SerialPort> port);
    ~SerialLink();

    SerialLink(const SerialLink&) = delete;
    SerialLink& operator=(const SerialLink&) = delete;

    // Closes the current port, if any, before taking the new one.
    void set_port(std::unique_ptr<SerialPort> port);

    // Runs when the port is found lost during a call; not on close_port().
    void set_lost_handler(std::function<void()> handler);

    // Closes first when open. False when the name is empty, names no device, the
    // device is in use or refuses the settings; the port is then closed.
    bool open_port(const std::string& name, int baud);
    // The name and baud rate of the last port opened, kept after it closes.
    const std::string& port_name() const { return port_name_; }
    int baud() const { return baud_; }
    // True once the open port was found gone, until a port is opened or closed
    // (a failed attempt to open the same port again leaves it): an adapter
    // pulled out, as opposed to a port the operator closed.
    bool was_lost() const { return lost_; }
    // Opens the last port again at its baud rate; false when none was opened yet.
    bool reopen();
    // wait_ms is accepted for the callers' sake: no helper thread runs, so
    // closing never has to wait. Harmless when closed.
    void close_port(int wait_ms);
    bool is_open() const;
    // The count handed to the line; 0 when closed, count is 0, or it failed.
    long long write_bytes(const std::uint8_t* bytes, std::size_t count);
    // -1 when the port is closed or cannot tell.
    long long bytes_waiting();
    // The count read (0 when closed, count is 0, or it failed); waits for the
    // bytes within the read timeouts.
    long long read_bytes(std::uint8_t* buffer, std::size_t count);
    // Sleeps until received bytes are waiting or `timeout_ms` passes; true when
    // some are waiting. False at once when the port is closed.
    bool wait_readable(int timeout_ms);
    // Reads and discards everything received so far, including bytes not yet
    // collected from the operating system, so a late reply is not taken for
    // the next one.
    void drain_port();

private:
    void notice_loss();

    std::unique_ptr<SerialPort> port_;
    std::function<void()> lost_handler_;
    std::string port_name_;
    int baud_ = 0;
    bool lost_ = false;
};

// Writes the bytes when the port is open; nothing otherwise.
void send_serial(SerialLink& link, const std::uint8_t* bytes, std::size_t count);

}  // namespace kv

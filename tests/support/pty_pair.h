#pragma once

#include <termios.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace kv::test {

// A pseudo-terminal pair standing in for a serial line: the code under test opens
// slave_path() as its port; the test plays the device on the master side. Both
// sides start raw (no echo, no line editing, 8-bit clean). The pair keeps a slave
// descriptor of its own open so the line exists before and after the port is
// opened; closing the master makes the line vanish as an unplugged adapter would.
class PtyPair {
public:
    PtyPair();
    ~PtyPair();

    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    // False when the pair could not be made; nothing else works then.
    bool valid() const { return master_fd_ >= 0 && slave_fd_ >= 0; }
    const std::string& slave_path() const { return slave_path_; }
    int master_fd() const { return master_fd_; }

    // The line's settings as the slave side has them now.
    std::optional<termios> line_settings() const;
    // Changes the line's settings, as another program might have left them.
    bool set_line_settings(const termios& settings);

    // Bytes the device has sent that sit in the kernel on the slave side, not yet
    // taken by whoever reads the port.
    std::size_t line_input_pending() const;
    // Waits until at least `count` bytes sit there; false when the timeout passes.
    bool wait_line_input(std::size_t count,
                         std::chrono::milliseconds timeout = std::chrono::seconds(2)) const;

    // Writes all bytes at the master (the device talking); false on failure or
    // when the line does not take them within the timeout.
    bool write_master(std::span<const std::uint8_t> bytes,
                      std::chrono::milliseconds timeout = std::chrono::seconds(2));
    // Reads at the master until `count` bytes have come or `timeout` has passed
    // since the call; returns what came.
    std::vector<std::uint8_t> read_master(std::size_t count, std::chrono::milliseconds timeout);

    // The device goes away: the slave side sees a hang-up.
    void close_master();

private:
    int master_fd_ = -1;
    int slave_fd_ = -1;
    std::string slave_path_;
};

}  // namespace kv::test

#pragma once

#include <QSerialPort>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "ports/serial_port.h"

namespace kv {

// The serial line on QSerialPort, driven without an event loop: bytes move only
// inside waitForBytesWritten / waitForReadyRead, so every call that must see the
// line pumps it itself, within the line's timeouts.
class QtSerialPort final : public SerialPort {
public:
    // Why the last open() failed: a caller tells "there is nothing there", "that
    // is no serial port" and "another program holds it" apart by these.
    enum class OpenFailure {
        None,            // opened (or not tried yet)
        NoSuchPort,      // nothing under that name
        NotASerialPort,  // a file, a directory or a device that is no terminal
        Busy,            // held by another program (a lock or exclusive use)
        NoPermission,    // this user may not open it
        LineSettings,    // opened, but refused 8N1 at the baud rate
        Other,
    };

    // Between two bytes of one read, and for the whole read.
    static constexpr std::chrono::milliseconds kReadIntervalTimeout{100};
    static constexpr std::chrono::milliseconds kReadTotalTimeout{500};
    // For one write: the base plus this much per byte.
    static constexpr std::chrono::milliseconds kWriteTotalTimeout{10000};
    static constexpr std::chrono::milliseconds kWritePerByteTimeout{1};

    QtSerialPort();
    ~QtSerialPort() override;

    bool open(const std::string& name, int baud) override;
    void close() override;
    bool is_open() const override;
    long long write(const std::uint8_t* bytes, std::size_t count) override;
    long long bytes_waiting() override;
    long long read(std::uint8_t* buffer, std::size_t count) override;
    void purge() override;
    bool wait_readable(std::chrono::milliseconds timeout) override;
    void set_lost_callback(std::function<void()> callback) override;

    // Closing discards what waits in both directions unless this is set; then
    // only received bytes are discarded and what was handed to the line still
    // reaches the device. For a program that closes right after its last command
    // (on a pseudo-terminal a discard would take back bytes the far end has not
    // read yet).
    void keep_output_on_close(bool keep) { keep_output_on_close_ = keep; }

    OpenFailure open_failure() const { return open_failure_; }
    // The system's words for it ("Permission denied"), empty when it opened.
    const std::string& open_failure_text() const { return open_failure_text_; }

private:
    bool apply_line_settings(int baud);
    // Works out why opening `name` failed, from what is there and what
    // QSerialPort said.
    void note_open_failure(const std::string& name, bool line_settings);
    // Lets QSerialPort collect what the operating system has received, waiting
    // up to `wait` when nothing has come yet.
    void pump(std::chrono::milliseconds wait);
    // After a failed wait: true (and the port closed) when the device is gone.
    bool close_if_lost();

    // Marks a call of ours in progress; losses seen inside one are reported by
    // that call, not by the idle watcher.
    struct CallGuard {
        explicit CallGuard(int& depth) : depth_(depth) { ++depth_; }
        ~CallGuard() { --depth_; }
        int& depth_;
    };

    QSerialPort port_;
    int calls_in_progress_ = 0;
    bool keep_output_on_close_ = false;
    OpenFailure open_failure_ = OpenFailure::None;
    std::string open_failure_text_;
    std::function<void()> lost_callback_;
};

class QtSerialPortFactory final : public SerialPortFactory {
public:
    std::unique_ptr<SerialPort> create() override;
};

}  // namespace kv

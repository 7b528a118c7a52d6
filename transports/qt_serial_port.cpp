#include "transports/qt_serial_port.h"

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <limits>

#if defined(Q_OS_UNIX)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#endif

#include "support/trace.h"

namespace kv {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// How long a pump waits for bytes when none have been collected yet: long
// enough for bytes already on their way through the kernel to show up.
constexpr milliseconds kPumpWait{10};
// Bytes already waiting are picked up in a few more looks without waiting.
constexpr int kPumpExtraLooks = 8;

int wait_ms(Clock::duration d) {
    const auto ms = std::chrono::ceil<milliseconds>(d).count();
    return static_cast<int>(std::clamp<long long>(ms, 0, std::numeric_limits<int>::max()));
}

}  // namespace

QtSerialPort::QtSerialPort() {
    // While nobody is calling, the event loop may be the first to see the device
    // go (an adapter pulled out while the panel sits idle).
    QObject::connect(&port_, &QSerialPort::errorOccurred, &port_,
                     [this](QSerialPort::SerialPortError) {
                         if (calls_in_progress_ > 0 || !port_.isOpen()) {
                             return;
                         }
                         if (close_if_lost() && lost_callback_) {
                             lost_callback_();
                         }
                     });
}

void QtSerialPort::set_lost_callback(std::function<void()> callback) {
    lost_callback_ = std::move(callback);
}

QtSerialPort::~QtSerialPort() {
    close();
}

bool QtSerialPort::open(const std::string& name, int baud) {
    const CallGuard guard(calls_in_progress_);
    close();
    open_failure_ = OpenFailure::None;
    open_failure_text_.clear();
    if (name.empty()) {
        open_failure_ = OpenFailure::NoSuchPort;
        return false;
    }
    // Any length the system accepts: /dev/serial/by-id links run to 80 characters
    // and more. QSerialPort takes a path as it is and a bare name as one under /dev.
    port_.setPortName(QString::fromLocal8Bit(name.data(), static_cast<qsizetype>(name.size())));
    port_.clearError();
    if (!port_.open(QIODevice::ReadWrite)) {
        note_open_failure(name, /*line_settings=*/false);
        return false;
    }
    if (!apply_line_settings(baud)) {
        note_open_failure(name, /*line_settings=*/true);
        port_.close();
        return false;
    }
    purge();
    return port_.isOpen();
}

void QtSerialPort::note_open_failure(const std::string& name, bool line_settings) {
    open_failure_text_ = port_.errorString().toStdString();
    const QSerialPort::SerialPortError error = port_.error();
    open_failure_ = line_settings ? OpenFailure::LineSettings : OpenFailure::Other;
    if (error == QSerialPort::DeviceNotFoundError) {
        open_failure_ = OpenFailure::NoSuchPort;
    } else if (error == QSerialPort::PermissionError) {
        open_failure_ = OpenFailure::Busy;
    }
#if defined(Q_OS_UNIX)
    // QSerialPort says "permission" for a port another program locked as well
    // as for one this user may not open, and names a file or /dev/null's
    // refusal of the terminal calls only by the system's words: look at the
    // path itself. A bare name is one under /dev, as QSerialPort takes it.
    const std::string path = name.find('/') == std::string::npos ? "/dev/" + name : name;
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        if (errno == ENOENT || errno == ENOTDIR) {
            open_failure_ = OpenFailure::NoSuchPort;
            open_failure_text_ = std::strerror(errno);
        }
        return;
    }
    if (!S_ISCHR(info.st_mode)) {
        open_failure_ = OpenFailure::NotASerialPort;
        open_failure_text_ = S_ISDIR(info.st_mode)   ? "a directory"
                             : S_ISREG(info.st_mode) ? "a file"
                                                     : "not a device";
        return;
    }
    if (::access(path.c_str(), R_OK | W_OK) != 0 && errno == EACCES) {
        open_failure_ = OpenFailure::NoPermission;
        open_failure_text_ = std::strerror(EACCES);
        return;
    }
    if (open_failure_ == OpenFailure::Busy) {
        return;
    }
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) {
        if (::isatty(fd) == 0) {
            open_failure_ = OpenFailure::NotASerialPort;
            open_failure_text_ = "a device that is no terminal";
        }
        ::close(fd);
    }
#else
    (void)name;
#endif
}

bool QtSerialPort::apply_line_settings(int baud) {
    // Flow control is not set here: the line keeps what QSerialPort reports for it,
    // which is what QSerialPort applied when it opened the device (none).
    return port_.setBaudRate(baud) && port_.setDataBits(QSerialPort::Data8) &&
           port_.setParity(QSerialPort::NoParity) && port_.setStopBits(QSerialPort::OneStop);
}

void QtSerialPort::close() {
    const CallGuard guard(calls_in_progress_);
    if (!port_.isOpen()) {
        return;
    }
    port_.clear(keep_output_on_close_ ? QSerialPort::Input : QSerialPort::AllDirections);
    port_.close();
    port_.clearError();
}

bool QtSerialPort::is_open() const {
    return port_.isOpen();
}

long long QtSerialPort::write(const std::uint8_t* bytes, std::size_t count) {
    const CallGuard guard(calls_in_progress_);
    if (!port_.isOpen() || bytes == nullptr) {
        return -1;
    }
    if (count == 0) {
        return 0;
    }
    const auto per_byte = kWritePerByteTimeout * static_cast<long long>(std::min<std::size_t>(
                                                     count, std::numeric_limits<int>::max()));
    const auto deadline = Clock::now() + kWriteTotalTimeout + per_byte;

    port_.clearError();
    const qint64 queued =
        port_.write(reinterpret_cast<const char*>(bytes), static_cast<qint64>(count));
    if (queued < 0) {
        close_if_lost();
        return -1;
    }
    // Without an event loop nothing leaves QSerialPort's buffer until we wait for it.
    while (port_.isOpen() && port_.bytesToWrite() > 0) {
        const auto now = Clock::now();
        if (now >= deadline) {
            break;
        }
        port_.clearError();
        if (!port_.waitForBytesWritten(wait_ms(deadline - now))) {
            close_if_lost();
            break;
        }
    }
    if (!port_.isOpen()) {
        return -1;
    }
    const qint64 left = port_.bytesToWrite();
    if (left > 0) {
        // Timed out: what is left must not dribble out later, glued to the next command.
        port_.clear(QSerialPort::Output);
        port_.clearError();
    }
    return std::max<qint64>(queued - left, 0);
}

long long QtSerialPort::bytes_waiting() {
    const CallGuard guard(calls_in_progress_);
    if (!port_.isOpen()) {
        return -1;
    }
    pump(kPumpWait);
    if (!port_.isOpen()) {
        return -1;
    }
    return port_.bytesAvailable();
}

long long QtSerialPort::read(std::uint8_t* buffer, std::size_t count) {
    const CallGuard guard(calls_in_progress_);
    if (!port_.isOpen() || buffer == nullptr) {
        return -1;
    }
    const auto deadline = Clock::now() + kReadTotalTimeout;
    std::size_t got = 0;
    while (got < count) {
        const qint64 taken =
            port_.read(reinterpret_cast<char*>(buffer + got), static_cast<qint64>(count - got));
        if (taken < 0) {
            close_if_lost();
            return got > 0 ? static_cast<long long>(got) : -1;
        }
        got += static_cast<std::size_t>(taken);
        if (got == count) {
            break;
        }
        const auto now = Clock::now();
        if (now >= deadline) {
            break;
        }
        auto wait = deadline - now;
        if (got > 0) {
            wait = std::min<Clock::duration>(wait, kReadIntervalTimeout);
        }
        port_.clearError();
        if (!port_.waitForReadyRead(wait_ms(wait))) {
            // A timeout or a lost device; either way no more bytes are coming now.
            // Bytes QSerialPort already holds are still taken.
            if (close_if_lost() || port_.bytesAvailable() == 0) {
                break;
            }
        }
    }
    return static_cast<long long>(got);
}

void QtSerialPort::purge() {
    const CallGuard guard(calls_in_progress_);
    if (!port_.isOpen()) {
        return;
    }
    // Collect first, so bytes the kernel has but QSerialPort has not seen go too.
    pump(kPumpWait);
    if (!port_.isOpen()) {
        return;
    }
    port_.clear(QSerialPort::AllDirections);
    port_.clearError();
}

bool QtSerialPort::wait_readable(milliseconds timeout) {
    const CallGuard guard(calls_in_progress_);
    if (!port_.isOpen()) {
        return false;
    }
    if (port_.bytesAvailable() > 0) {
        return true;
    }
    port_.clearError();
    if (!port_.waitForReadyRead(static_cast<int>(std::max<long long>(timeout.count(), 0)))) {
        close_if_lost();
    }
    return port_.isOpen() && port_.bytesAvailable() > 0;
}

void QtSerialPort::pump(milliseconds wait) {
    int wait_for = port_.bytesAvailable() > 0 ? 0 : static_cast<int>(wait.count());
    for (int look = 0; look <= kPumpExtraLooks && port_.isOpen(); ++look) {
        port_.clearError();
        if (!port_.waitForReadyRead(wait_for)) {
            close_if_lost();
            return;
        }
        wait_for = 0;
    }
}

bool QtSerialPort::close_if_lost() {
    if (!port_.isOpen()) {
        return true;
    }
    switch (port_.error()) {
        case QSerialPort::ReadError:
        case QSerialPort::WriteError:
        case QSerialPort::ResourceError:
            break;
        default:
            return false;
    }
    // QSerialPort stays open after such an error and every later wait fails at
    // once, so a caller's wait loop would spin: close it here, once.
    const QByteArray reason = port_.errorString().toLocal8Bit();
    trace("serial port lost: %s\n", reason.constData());
    port_.close();
    return true;
}

std::unique_ptr<SerialPort> QtSerialPortFactory::create() {
    return std::make_unique<QtSerialPort>();
}

}  // namespace kv

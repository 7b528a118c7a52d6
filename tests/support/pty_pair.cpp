/*
 * Opens a pseudo-terminal pair and lets a test act as the device on the master end while the code
 * under test uses the slave end. Reads and writes on the non-blocking master loop until done,
 * failed or past a deadline fixed at the start of the call, sleeping in poll between tries. The
 * slave descriptor kept here serves to look at the line's settings and unread input without taking
 * any bytes.
 */
#include "support/pty_pair.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <thread>

namespace kv::test {
namespace {

using Clock = std::chrono::steady_clock;

// Rounds up, so 0.4 ms left becomes 1 and poll does not spin with a zero timeout just before the
// deadline.
int remaining_ms(Clock::time_point deadline) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// A signal (EINTR) restarts the poll with only the time still left, so signals do not stretch the
// wait. A hang-up without the wanted event counts as failure.
bool wait_for(int fd, short events, Clock::time_point deadline) {
    for (;;) {
        pollfd p{fd, events, 0};
        const int ready = ::poll(&p, 1, remaining_ms(deadline));
        if (ready > 0) {
            return (p.revents & events) != 0;
        }
        if (ready == 0 || errno != EINTR) {
            return false;
        }
    }
}

}  // namespace

PtyPair::PtyPair() {
    std::array<char, 256> name{};
    termios raw{};
    ::cfmakeraw(&raw);
    if (::openpty(&master_fd_, &slave_fd_, name.data(), &raw, nullptr) != 0) {
        // Both at -1 make valid() false and leave the destructor nothing to close.
        master_fd_ = slave_fd_ = -1;
        return;
    }
    slave_path_ = name.data();
    // Non-blocking master, so a full line or a silent device ends in a timeout.
    const int flags = ::fcntl(master_fd_, F_GETFL);
    ::fcntl(master_fd_, F_SETFL, flags | O_NONBLOCK);
}

PtyPair::~PtyPair() {
    close_master();
    if (slave_fd_ >= 0) {
        ::close(slave_fd_);
    }
}

// Settings belong to the terminal, not to one descriptor, so this sees what the port's opener has
// set.
std::optional<termios> PtyPair::line_settings() const {
    termios settings{};
    if (slave_fd_ < 0 || ::tcgetattr(slave_fd_, &settings) != 0) {
        return std::nullopt;
    }
    return settings;
}

bool PtyPair::set_line_settings(const termios& settings) {
    return slave_fd_ >= 0 && ::tcsetattr(slave_fd_, TCSANOW, &settings) == 0;
}

std::size_t PtyPair::line_input_pending() const {
    int pending = 0;
    if (slave_fd_ < 0 || ::ioctl(slave_fd_, FIONREAD, &pending) != 0 || pending < 0) {
        return 0;
    }
    return static_cast<std::size_t>(pending);
}

bool PtyPair::wait_line_input(std::size_t count, std::chrono::milliseconds timeout) const {
    const auto deadline = Clock::now() + timeout;
    while (line_input_pending() < count) {
        // Checked after the count, so even a zero timeout looks once.
        if (Clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

bool PtyPair::write_master(std::span<const std::uint8_t> bytes, std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    std::size_t done = 0;
    while (master_fd_ >= 0 && done < bytes.size()) {
        const ssize_t n = ::write(master_fd_, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR) {
            return false;
        }
        // The line is full: wait for room, within what is left of the one deadline.
        if (!wait_for(master_fd_, POLLOUT, deadline)) {
            return false;
        }
    }
    return master_fd_ >= 0 && done == bytes.size();
}

std::vector<std::uint8_t> PtyPair::read_master(std::size_t count,
                                               std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    std::vector<std::uint8_t> got;
    std::array<std::uint8_t, 512> chunk{};
    while (master_fd_ >= 0 && got.size() < count) {
        // Asks for no more than is missing, so later bytes stay for the next call: for 600, at
        // most 512 and then, if those all came, 88.
        const std::size_t want = std::min(chunk.size(), count - got.size());
        const ssize_t n = ::read(master_fd_, chunk.data(), want);
        if (n > 0) {
            got.insert(got.end(), chunk.begin(), chunk.begin() + n);
            continue;
        }
        if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
            break;
        }
        if (!wait_for(master_fd_, POLLIN, deadline)) {
            break;
        }
    }
    return got;
}

void PtyPair::close_master() {
    if (master_fd_ >= 0) {
        ::close(master_fd_);
        // Makes a second call, such as the destructor's, do nothing.
        master_fd_ = -1;
    }
}

}  // namespace kv::test

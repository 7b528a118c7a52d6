/*
 * Offers one device on a pseudo-terminal, as if on a serial line. A single thread reads the master
 * side, lets the splitter cut the bytes into requests and hands them to the device. Replies wait
 * in writes_ until their time, move to output_, and leave as fast as the line takes them. That
 * thread alone uses these buffers while it runs; close_line() clears them only when it is not
 * running.
 */
#include "sim/pty_front_end.h"

#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace kv::sim {
namespace {

// Replies pile up here while no panel reads the line; past this they are dropped.
constexpr std::size_t kMaxOutput = 1 << 20;

}  // namespace

PtyFrontEnd::PtyFrontEnd(std::shared_ptr<Device> device, std::string link_path)
    : device_(std::move(device)), link_path_(std::move(link_path)) {}

PtyFrontEnd::~PtyFrontEnd() {
    stop();
}

bool PtyFrontEnd::start(std::string* error) {
    if (running()) {
        return true;
    }
    auto fail = [&](std::string text) {
        close_line();
        if (error)
            *error = std::move(text);
        return false;
    };
    if (!wake_.valid()) {
        return fail("cannot make a wake-up pipe");
    }
    char name[256] = {};
    if (openpty(&master_fd_, &slave_fd_, name, nullptr, nullptr) != 0) {
        return fail(std::string("openpty: ") + std::strerror(errno));
    }
    slave_path_ = name;
    termios raw{};
    if (tcgetattr(slave_fd_, &raw) != 0) {
        return fail(std::string("tcgetattr: ") + std::strerror(errno));
    }
    // Raw mode stops the terminal layer from echoing or translating bytes, which would corrupt
    // binary frames.
    cfmakeraw(&raw);
    if (tcsetattr(slave_fd_, TCSANOW, &raw) != 0) {
        return fail(std::string("tcsetattr: ") + std::strerror(errno));
    }
    make_nonblocking(master_fd_);
    make_nonblocking(slave_fd_);
    if (!link_path_.empty()) {
        // symlink() fails if the path exists, so a link left from an earlier run has to go first.
        unlink(link_path_.c_str());
        if (symlink(slave_path_.c_str(), link_path_.c_str()) != 0) {
            return fail("cannot link " + link_path_ + ": " + std::strerror(errno));
        }
    }
    stopping_ = false;
    thread_ = std::thread([this] { run(); });
    return true;
}

void PtyFrontEnd::stop() {
    if (thread_.joinable()) {
        // The flag is set before the wake-up, so the thread finds it when poll() returns. Joining
        // before close_line() keeps the descriptors open while the thread may still use them.
        stopping_ = true;
        wake_.wake();
        thread_.join();
    }
    close_line();
}

void PtyFrontEnd::close_line() {
    if (!link_path_.empty() && !slave_path_.empty()) {
        unlink(link_path_.c_str());
    }
    if (master_fd_ >= 0)
        close(master_fd_);
    if (slave_fd_ >= 0)
        close(slave_fd_);
    master_fd_ = slave_fd_ = -1;
    writes_.clear();
    output_.clear();
}

void PtyFrontEnd::run() {
    while (!stopping_) {
        const auto now = std::chrono::steady_clock::now();
        int cap = -1;
        if (splitter_.pending() > 0) {
            const auto quiet =
                std::chrono::duration_cast<std::chrono::milliseconds>(now - last_input_).count();
            // Sleep no longer than what is left of the idle time. The floor of 0 matters, because
            // a negative cap would mean no limit.
            cap = static_cast<int>(std::max<long long>(0, kIdleFlushMs - quiet));
        }
        pollfd fds[2] = {
            {wake_.read_fd(), POLLIN, 0},
            {master_fd_, static_cast<short>(POLLIN | (output_.empty() ? 0 : POLLOUT)), 0}};
        const int ready = poll(fds, 2, writes_.poll_timeout(now, cap));
        if (ready < 0 && errno != EINTR) {
            break;
        }
        if (fds[0].revents) {
            wake_.drain();
        }
        if (fds[1].revents & POLLIN) {
            read_master();
        } else if (fds[1].revents & (POLLHUP | POLLERR)) {
            // Cannot happen while our own slave descriptor is open; do not spin if it does.
            poll(nullptr, 0, 20);
        }
        // Taken again because poll() may have slept and read_master() may have moved last_input_.
        const auto after = std::chrono::steady_clock::now();
        // An unfinished request is flushed once the line has been silent for kIdleFlushMs, so it
        // cannot hold up what comes next.
        if (splitter_.pending() > 0 &&
            after - last_input_ >= std::chrono::milliseconds(kIdleFlushMs)) {
            take(splitter_.flush());
        }
        writes_.run_due(after);
        flush_output();
    }
}

void PtyFrontEnd::read_master() {
    std::uint8_t buffer[4096];
    for (;;) {
        const ssize_t n = read(master_fd_, buffer, sizeof buffer);
        // The descriptor is non-blocking, so an empty line ends the loop here.
        if (n <= 0) {
            return;
        }
        last_input_ = std::chrono::steady_clock::now();
        take(splitter_.feed(buffer, static_cast<std::size_t>(n)));
    }
}

void PtyFrontEnd::take(std::vector<Request> requests) {
    const auto now = std::chrono::steady_clock::now();
    for (const Request& request : requests) {
        for (Delivery& d : device_->respond(request, Link::serial)) {
            writes_.add(now + std::chrono::milliseconds(d.at_ms),
                        [this, bytes = std::move(d.bytes)] {
                            // A reply that does not fit is dropped whole, so the panel never
                            // receives half a frame.
                            if (output_.size() + bytes.size() <= kMaxOutput) {
                                output_.insert(output_.end(), bytes.begin(), bytes.end());
                            }
                        });
        }
    }
    // Same `now` as above, so replies with a delay of 0 go out without another trip through
    // poll().
    writes_.run_due(now);
    flush_output();
}

void PtyFrontEnd::flush_output() {
    while (!output_.empty()) {
        const ssize_t n = write(master_fd_, output_.data(), output_.size());
        if (n <= 0) {
            return;  // the line is full; poll says when it takes more
        }
        // A write may take only part of the buffer; the remainder stays at the front, in order.
        output_.erase(output_.begin(), output_.begin() + n);
    }
}

}  // namespace kv::sim

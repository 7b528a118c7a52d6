/*
 * Supplies the pieces of a poll() loop: a pipe that lets another thread interrupt the sleep, and a
 * queue of timed actions that also says how long the sleep may last. The queue has no lock, so one
 * thread at a time may use it.
 */
#include "sim/poll_support.h"

#include <fcntl.h>
#include <unistd.h>

#include <vector>

namespace kv::sim {

bool make_nonblocking(int fd) {
    const int flags = fcntl(fd, F_GETFL);
    return flags >= 0 && fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0 &&
           fcntl(fd, F_SETFD, FD_CLOEXEC) == 0;
}

WakePipe::WakePipe() {
    int fds[2];
    // On failure both descriptors stay -1, which valid() reports.
    if (pipe(fds) == 0) {
        read_fd_ = fds[0];
        write_fd_ = fds[1];
        make_nonblocking(read_fd_);
        make_nonblocking(write_fd_);
    }
}

WakePipe::~WakePipe() {
    if (read_fd_ >= 0)
        close(read_fd_);
    if (write_fd_ >= 0)
        close(write_fd_);
}

void WakePipe::wake() {
    const char byte = 1;
    // A full pipe already holds a wake-up; nothing is lost by a failed write.
    [[maybe_unused]] const ssize_t written = write(write_fd_, &byte, 1);
}

void WakePipe::drain() {
    char bytes[64];
    // Reads until the pipe is empty; on a blocking descriptor the last read would hang.
    while (read(read_fd_, bytes, sizeof bytes) > 0) {
    }
}

int TimedQueue::run_due(SteadyTime now) {
    // Take the due ones out first: an action may add new ones.
    std::vector<std::function<void()>> due;
    while (!actions_.empty() && actions_.begin()->first <= now) {
        due.push_back(std::move(actions_.begin()->second));
        actions_.erase(actions_.begin());
    }
    for (auto& action : due) {
        action();
    }
    return static_cast<int>(due.size());
}

int TimedQueue::poll_timeout(SteadyTime now, int cap_ms) const {
    if (actions_.empty()) {
        return cap_ms;
    }
    const auto wait = actions_.begin()->first - now;
    // Rounded up: 0.4 ms becomes 1, since 0 would make poll() return early and spin until the
    // action is due.
    long long ms = std::chrono::ceil<std::chrono::milliseconds>(wait).count();
    if (ms < 0)
        ms = 0;
    if (cap_ms >= 0 && ms > cap_ms)
        ms = cap_ms;
    return static_cast<int>(ms);
}

}  // namespace kv::sim

#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "sim/device.h"
#include "sim/front_end.h"
#include "sim/poll_support.h"
#include "sim/stream_splitter.h"

namespace kv::sim {

// One device behind a pseudo-terminal: the panel opens slave_path() as its serial
// port; the device reads requests from the master side and writes its replies
// there. The line is raw (8 bits, no echo, no line editing). The front end keeps
// a slave descriptor of its own, so the line stays up while no panel has it open.
class PtyFrontEnd : public FrontEnd {
public:
    // Bytes that stop arriving in the middle of a request are dropped after this.
    static constexpr int kIdleFlushMs = 500;

    // `link_path`, when given, becomes a symbolic link to the slave while running.
    explicit PtyFrontEnd(std::shared_ptr<Device> device, std::string link_path = {});
    ~PtyFrontEnd() override;

    bool start(std::string* error) override;
    void stop() override;
    bool running() const override { return thread_.joinable(); }
    std::string where() const override { return "pty: " + slave_path_; }

    // "/dev/pts/N", known after start().
    const std::string& slave_path() const { return slave_path_; }
    const std::shared_ptr<Device>& device() const { return device_; }

private:
    void run();
    void read_master();
    void flush_output();
    void take(std::vector<Request> requests);
    void close_line();

    std::shared_ptr<Device> device_;
    std::string link_path_;
    std::string slave_path_;
    int master_fd_ = -1;
    int slave_fd_ = -1;
    WakePipe wake_;
    TimedQueue writes_;
    StreamSplitter splitter_;
    SteadyTime last_input_{};
    Bytes output_;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

}  // namespace kv::sim

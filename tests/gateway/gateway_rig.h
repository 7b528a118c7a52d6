#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gateway_support.h"

namespace kv::gateway_test {

// The simulated switcher on 127.0.0.1 and the gateway in front of it, its
// routes read back once before a test's first client connects.
struct RouterRig {
    // `switcher` and `top` are JSON members added to the switcher's object and
    // to the configuration ("\"verified_takes\": true").
    explicit RouterRig(const std::string& switcher = "", const std::string& top = "",
                       std::vector<std::string> sim_args = {}) {
        start_sim(std::move(sim_args));
        gateway = std::make_unique<Gateway>(config(switcher, top));
        ready = gateway->wait_log("routes read back");
    }

    void start_sim(std::vector<std::string> args = {}) {
        args.insert(args.begin(), {"--udp", "127.0.0.1:" + std::to_string(device_port)});
        sim = std::make_unique<Simulator>(args);
    }

    std::string config(const std::string& switcher, const std::string& top) const {
        return R"({"switchers": [{"name": "studio", "ip": "127.0.0.1", "router_port": )" +
               std::to_string(router_port) + R"(, "read_back_interval_ms": 500)" +
               (switcher.empty() ? "" : ", " + switcher) +
               R"(}], "local_port": 0, "device_port": )" + std::to_string(device_port) +
               (top.empty() ? "" : ", " + top) + "}";
    }

    std::unique_ptr<RouterClient> client(const char* from = "127.0.0.1") const {
        return std::make_unique<RouterClient>(router_port, from);
    }

    // A client whose prelude has arrived.
    std::unique_ptr<RouterClient> ready_client(const char* from = "127.0.0.1") const {
        auto c = client(from);
        c->next_starting("END PRELUDE:");
        return c;
    }

    // Waits for the switcher's next route read-back in the simulator's log, so
    // everything sent before it has been logged too.
    std::vector<Logged> log_after_next_read_back() {
        return next_logged(*sim, "0x52 route read-back");
    }

    int device_port = test::free_udp_port();
    int router_port = free_tcp_port();
    std::unique_ptr<Simulator> sim;
    std::unique_ptr<Gateway> gateway;
    bool ready = false;
};

}  // namespace kv::gateway_test

/*
 * Builds the gateway's parts in the order they need each other and wires them together. start()
 * loads the labels, opens the device ports, then creates a hub and a router front end per
 * switcher, the TSL front end and, if enabled, the web panel. The first problem ends it, except a
 * label file that cannot be loaded.
 */
#include "gateway_service.h"

#include "gateway_log.h"

namespace kv::gateway {

// devices_ keeps a reference to the configuration, so it gets the member and not the moved-from
// parameter.
GatewayService::GatewayService(GatewayConfig config)
    : config_(std::move(config)), store_(config_.state_file), devices_(config_) {}

GatewayService::~GatewayService() = default;

std::optional<std::string> GatewayService::start() {
    if (auto problem = store_.load()) {
        // Labels are the gateway's own and easily set again: a damaged file
        // costs them, not the routing.
        log_line(*problem + "; starting with the default labels");
    }
    if (auto problem = devices_.open()) {
        return problem;
    }
    std::vector<SwitcherHub*> hubs;
    for (std::size_t i = 0; i < config_.switchers.size(); ++i) {
        hubs_.push_back(
            std::make_unique<SwitcherHub>(config_.switchers[i], devices_.switcher(i), store_));
        hubs.push_back(hubs_.back().get());
        routers_.push_back(std::make_unique<RouterFrontEnd>(config_, *hubs_.back()));
        if (auto problem = routers_.back()->listen()) {
            return problem;
        }
    }
    tsl_ = std::make_unique<TslFrontEnd>(config_, devices_.multiviewers());
    if (auto problem = tsl_->listen()) {
        return problem;
    }
    if (config_.web.enabled) {
        web_ = std::make_unique<WebFrontEnd>(config_, hubs, devices_.multiviewer_views());
        if (auto problem = web_->listen()) {
            return problem;
        }
    }
    // Reading starts last, once the hubs exist and the front ends listen.
    devices_.start();
    log_line("started: " + std::to_string(config_.switchers.size()) + " switcher(s), " +
             std::to_string(config_.multiviewers.size()) + " multiviewer(s)");
    return std::nullopt;
}

void GatewayService::stop() {
    store_.flush();
    if (tsl_) {
        tsl_->log_totals();
    }
}

}  // namespace kv::gateway

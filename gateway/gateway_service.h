#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "device_side.h"
#include "gateway/gateway_config.h"
#include "label_store.h"
#include "router_front_end.h"
#include "switcher_hub.h"
#include "tsl_front_end.h"
#include "web/web_front_end.h"

namespace kv::gateway {

// The whole service: the devices' side, one hub per switcher shared by its
// router front end and the web panel, the TSL front end, wired together.
class GatewayService {
public:
    explicit GatewayService(GatewayConfig config);
    ~GatewayService();
    GatewayService(const GatewayService&) = delete;
    GatewayService& operator=(const GatewayService&) = delete;

    // Takes every port and starts reading the devices; the reason it cannot.
    std::optional<std::string> start();
    // Writes what is kept and says what was counted.
    void stop();

private:
    GatewayConfig config_;
    LabelStore store_;
    DeviceSide devices_;
    std::vector<std::unique_ptr<SwitcherHub>> hubs_;
    std::vector<std::unique_ptr<RouterFrontEnd>> routers_;
    std::unique_ptr<TslFrontEnd> tsl_;
    std::unique_ptr<WebFrontEnd> web_;
};

}  // namespace kv::gateway

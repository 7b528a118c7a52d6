/*
 * Admits peers by IPv4 network and words them for the log; a peer with no IPv4 form is refused,
 * and with an empty list so is everyone.
 */
#include "client_networks.h"

namespace kv::gateway {

bool is_allowed_client(const QHostAddress& peer, const std::vector<ClientNetwork>& networks) {
    bool ipv4 = false;
    const quint32 host = peer.toIPv4Address(&ipv4);
    if (!ipv4) {
        return false;
    }
    for (const ClientNetwork& network : networks) {
        if (network.contains(host)) {
            return true;
        }
    }
    return false;
}

std::string peer_words(const QHostAddress& address, quint16 port) {
    bool ipv4 = false;
    const quint32 host = address.toIPv4Address(&ipv4);
    // An IPv4 address mapped into IPv6 is rebuilt from its 32 bits, so it is logged in dotted
    // form.
    const QString text = ipv4 ? QHostAddress(host).toString() : address.toString();
    return text.toStdString() + ":" + std::to_string(port);
}

}  // namespace kv::gateway

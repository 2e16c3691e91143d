#pragma once

#include <boost/asio/ip/tcp.hpp>
#include <functional>

#include "base/cancellation.h"

namespace ostrel::standin {

/// Talks to one client, on a thread of its own. An error that it lets out ends the connection.
using Conversation = std::function<void(boost::asio::ip::tcp::socket&)>;

/// Accepts clients until `stop`, which ends their connections too, and returns the port. Port 0
/// takes a free one; one that cannot be had is a Network error.
int ServeOnLoopback(int port, const Cancellation& stop, const Conversation& conversation);

}  // namespace ostrel::standin

#pragma once

#include "base/error.h"

namespace boost::asio {
class io_context;
}

namespace ostrel::base {

/// For code that speaks a protocol on Asio itself: the context that the one socket thread runs.
///
/// The thread starts on first use and ends with Workers::Shutdown, after which no handler runs; the
/// context is never destroyed. Handlers must not block, and an error that one lets out goes to the
/// workers' error handler.
boost::asio::io_context& SocketContext();

}  // namespace ostrel::base

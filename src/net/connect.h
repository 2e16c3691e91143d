#pragma once

#include <string_view>

#include "base/text.h"
#include "reflect/object.h"

namespace ostrel::net {

/// What the TCP and the HTTP connections have in common.
class IConnect {
  OSTREL_INTERFACE(IConnect, "")

 public:
  virtual bool CanConnect() const = 0;
  virtual void BeginConnect() = 0;
  virtual void Certify(const OptionalText& pkcode) = 0;
  virtual void Send(std::string_view bytes, std::string_view cmd, int number) = 0;
  virtual void Close() = 0;
};

/// The ids of the connection events: seven in a row, taken when the first is asked for.
class EventNumberUtils {
  OSTREL_STATIC_CLASS(EventNumberUtils, "")

 public:
  // These have one argument, the connection.
  static int CONNECT_OK();
  static int CONNECT_FAIL();
  static int CONNECT_CLOSE();
  static int CONNECT_CERTIFY_OK();
  /// With an array: the command (for HTTP, the status), the number and the payload.
  static int CONNECT_DATA_BROADCAST();
  /// With an empty array.
  static int CONNECT_PING_SEND();
  /// With one argument, which is none.
  static int CONNECT_PING_BROADCAST();
};

}  // namespace ostrel::net

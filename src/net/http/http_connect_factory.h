#pragma once

#include <string>

#include "reflect/object.h"

// The two factories share one list of connections, and find the last one with an address. That may
// be a closed one, unless it was closed through the factory.
namespace ostrel::net {

class CodecHttpConnect;
class HttpConnect;

class HttpConnectFactory {
  OSTREL_STATIC_CLASS(HttpConnectFactory, "")

 public:
  static Ref<HttpConnect> GetConnect(const std::string& address);
  /// Takes it off the list, and closes it.
  static void Close(HttpConnect& connect);
  static void CloseAll();
};

class CodecHttpConnectFactory {
  OSTREL_STATIC_CLASS(CodecHttpConnectFactory, "")

 public:
  /// A new one unless the match is of this kind.
  static Ref<CodecHttpConnect> GetConnect(const std::string& address);
};

}  // namespace ostrel::net

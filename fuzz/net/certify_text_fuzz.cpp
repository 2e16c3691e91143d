#include <cstdlib>

#include "net/mini_game/proxy_web_socket.h"

// A text either leaves the buffer alone, or replaces it by the ten bytes of a certify frame.
extern "C" int LLVMFuzzerTestOneInput(const char* data, size_t size) {
  using ostrel::net::ProxyWebSocket;
  ProxyWebSocket socket("host", 1);
  socket.OnReceive(ProxyWebSocket::MessageKind::Binary, "old");
  socket.OnReceive(ProxyWebSocket::MessageKind::Text, {data, size});
  if (socket.GetAvailable() != 3 && socket.GetAvailable() != 10) std::abort();
  return 0;
}

#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace ostrel::kit {

/// The server's end of one TCP connection at a time, on a free loopback port, for tests that spell
/// out the bytes. Its calls block, and give up after a minute.
class TcpTestPeer {
 public:
  /// Connects are refused until Listen.
  TcpTestPeer();
  TcpTestPeer(const TcpTestPeer&) = delete;
  ~TcpTestPeer();

  int Port() const { return port_; }
  void Listen();
  /// Takes the next connection in place of the last.
  void Accept();

  void Write(std::string_view bytes);
  /// Sends `frame(0)`, `frame(1)` ... up to `count` of them, as fast as the client takes them, and
  /// returns how many went out: fewer when the client has closed or has read nothing for a minute.
  size_t Flood(const std::function<std::string(size_t index)>& frame, size_t count);
  /// Fewer only when the client has closed.
  std::string Read(size_t count);

  void Close();
  void Reset();

 private:
  int listener_;
  int connection_ = -1;
  int port_ = 0;
};

/// The bytes of a text such as "00 ff 1A".
std::string Hex(std::string_view digits);

}  // namespace ostrel::kit

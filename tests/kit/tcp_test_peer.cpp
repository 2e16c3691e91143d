#include "kit/tcp_test_peer.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/tcp.h>
#include <unistd.h>

#include <utility>

#include "base/number.h"
#include "base/text.h"

namespace ostrel::kit {

TcpTestPeer::TcpTestPeer() : listener_(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
  // The connections inherit both options.
  const timeval patience = {60, 0};
  const int on = 1;
  setsockopt(listener_, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
  setsockopt(listener_, SOL_SOCKET, SO_SNDTIMEO, &patience, sizeof patience);
  setsockopt(listener_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);

  sockaddr_in address = {AF_INET, 0, {htonl(INADDR_LOOPBACK)}, {}};
  socklen_t size = sizeof address;
  auto* generic = reinterpret_cast<sockaddr*>(&address);
  EXPECT_EQ(bind(listener_, generic, size), 0);
  getsockname(listener_, generic, &size);
  port_ = ntohs(address.sin_port);
}

TcpTestPeer::~TcpTestPeer() {
  Close();
  close(listener_);
}

void TcpTestPeer::Listen() { EXPECT_EQ(listen(listener_, SOMAXCONN), 0); }

void TcpTestPeer::Accept() {
  Close();
  connection_ = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
  EXPECT_GE(connection_, 0);
}

void TcpTestPeer::Write(std::string_view bytes) {
  EXPECT_EQ(send(connection_, bytes.data(), bytes.size(), MSG_NOSIGNAL), std::ssize(bytes));
}

size_t TcpTestPeer::Flood(const std::function<std::string(size_t index)>& frame, size_t count) {
  size_t sent = 0;
  std::string block;
  for (size_t index = 0; index < count;) {
    // Whole frames, in writes of about 64 KiB.
    for (block.clear(); index < count && block.size() < 65536; ++index) block += frame(index);
    for (std::string_view left = block; !left.empty();) {
      const ssize_t written = send(connection_, left.data(), left.size(), MSG_NOSIGNAL);
      if (written <= 0) return sent;
      left.remove_prefix(static_cast<size_t>(written));
    }
    sent = index;
  }
  return sent;
}

std::string TcpTestPeer::Read(size_t count) {
  std::string bytes(count, '\0');
  bytes.resize(std::max<ssize_t>(0, recv(connection_, bytes.data(), count, MSG_WAITALL)));
  return bytes;
}

void TcpTestPeer::Close() {
  if (connection_ >= 0) close(std::exchange(connection_, -1));
}

void TcpTestPeer::Reset() {
  const linger atOnce = {1, 0};
  setsockopt(connection_, SOL_SOCKET, SO_LINGER, &atOnce, sizeof atOnce);
  Close();
}

std::string Hex(std::string_view digits) {
  const std::string packed = ReplaceAll(digits, " ", "");
  std::string bytes;
  for (size_t i = 0; i < packed.size(); i += 2) {
    bytes += static_cast<char>(TryParseHex(packed.substr(i, 2)).value());
  }
  return bytes;
}

}  // namespace ostrel::kit

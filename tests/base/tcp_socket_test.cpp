/*
 * Drives a TcpSocket against a plain system socket on the loopback and checks that each connect,
 * receive and send gets an answer, even when the socket is closed, destroyed or shut down
 * meanwhile. The fixture turns the callbacks into futures: Connect and Receive return at once and
 * a test waits with get(). Send blocks its caller, so the tests that fill the connection run it on
 * a thread of its own.
 */
#include "base/tcp_socket.h"

#include <arpa/inet.h>
#include <unistd.h>

#include <future>

#include "base/crypto.h"
#include "base/workers.h"
#include "expect_error.h"

namespace ostrel {
namespace {

using Failure = TcpSocket::Failure;

class Tcp : public testing::Test {
 protected:
  // Port 0 lets the system pick a free port, which getsockname then reads back. The listener is
  // bound but does not listen yet, so a connection is refused until a test calls listen.
  Tcp() {
    sockaddr_in address = {AF_INET, 0, {htonl(INADDR_LOOPBACK)}, {}};
    socklen_t size = sizeof address;
    auto* generic = reinterpret_cast<sockaddr*>(&address);
    EXPECT_EQ(bind(listener, generic, size), 0);
    getsockname(listener, generic, &size);
    port = ntohs(address.sin_port);
  }

  ~Tcp() override {
    Workers::Shutdown();
    close(listener);
    close(peer);
  }

  // The future yields nullopt on success. The callback shares ownership of the promise because it
  // may run after this function has returned; a second call of it would throw, since a promise
  // takes one value.
  static std::future<Failure> Connect(TcpSocket& socket, std::string_view address, int port) {
    const auto result = std::make_shared<std::promise<Failure>>();
    auto future = result->get_future();
    socket.Connect(address, port, [result](const Failure& failure) { result->set_value(failure); });
    return future;
  }

  void ConnectToPeer() {
    listen(listener, 1);
    ASSERT_EQ(Connect(client, ResolveHost("127.0.0.1"), port).get(), std::nullopt);
    peer = accept(listener, nullptr, nullptr);
  }

  // Yields "failed" on an error, whereas an empty string means that the peer closed its side.
  std::future<std::string> Receive(size_t limit) {
    const auto result = std::make_shared<std::promise<std::string>>();
    auto future = result->get_future();
    client.Receive(limit, [result](std::string_view bytes, const Failure& failure) {
      result->set_value(failure ? "failed" : std::string(bytes));
    });
    return future;
  }

  /// Returns once a send that the peer has no room for is under way.
  std::future<void> StartBlockedSend() {
    auto sending =
        std::async(std::launch::async, [this] { client.Send(std::string(32 << 20, 'x')); });
    // One byte at the peer proves that the send has begun; the rest of the 32 MiB stays unread and
    // blocks it.
    char first = 0;
    EXPECT_EQ(recv(peer, &first, 1, 0), 1);
    return sending;
  }

  int listener = socket(AF_INET, SOCK_STREAM, 0);
  int peer = -1;
  int port = 0;
  TcpSocket client;
};

TEST_F(Tcp, ExchangesBytesUntilThePeerCloses) {
  // With 64 KiB of buffer for 4 MiB of data, Send has to carry on after partial writes.
  client.SetSendBufferSize(64 << 10);
  ConnectToPeer();
  EXPECT_TRUE(client.IsConnected());
  const std::string large = RandomBytes(4 << 20);
  auto sending = std::async(std::launch::async, [&] { client.Send(large); });
  std::string received(large.size(), '\0');
  recv(peer, received.data(), received.size(), MSG_WAITALL);
  sending.get();
  EXPECT_TRUE(received == large);

  send(peer, "abc", 3, 0);
  // Leaves -1 behind, so that the destructor does not close a descriptor number that may be in use
  // again.
  close(std::exchange(peer, -1));
  EXPECT_EQ(Receive(2).get(), "ab");
  EXPECT_EQ(Receive(2).get(), "c");
  EXPECT_EQ(Receive(2).get(), "");
  EXPECT_FALSE(client.IsConnected());
  EXPECT_ERROR(client.Send(large), Network, "");
}

TEST_F(Tcp, EveryConnectIsAnswered) {
  EXPECT_TRUE(Connect(client, "127.0.0.1", port).get());
  EXPECT_TRUE(Connect(client, "not numeric", port).get());
  EXPECT_EQ(Receive(1).get(), "failed");
  EXPECT_ERROR(client.Send("x"), Network, "");
  EXPECT_ERROR(ResolveHost(""), Network, "");
  listen(listener, 0);
  // Cut to 16 bits, this port would be the one that is listening now, and the connect would
  // wrongly succeed.
  EXPECT_TRUE(Connect(client, "127.0.0.1", port + 65536).get());

  // The first fills the listener's queue, so the second stays pending.
  EXPECT_FALSE(Connect(client, "127.0.0.1", port).get());
  auto second = std::make_unique<TcpSocket>();
  auto pending = Connect(*second, "127.0.0.1", port);
  EXPECT_TRUE(PendingWork::Any());
  // Destroying the socket must answer the pending connect with a failure, or the get() below would
  // wait for ever.
  second.reset();
  EXPECT_TRUE(pending.get());
}

TEST_F(Tcp, AHandlerMayCloseWhileAnotherThreadSends) {
  // Static, so that the handler needs no capture and the promise is still there if the handler
  // outlives the test.
  static std::promise<void> reported;
  Workers::SetErrorHandler([](const std::exception&) { reported.set_value(); });
  ConnectToPeer();
  auto sending = StartBlockedSend();
  std::future<std::string> next;
  // The handler starts another receive, closes its own socket and throws. The exception goes to
  // the error handler, and waiting for that report makes it certain that next is set before the
  // test reads it.
  client.Receive(1, [&](std::string_view, const Failure&) {
    next = Receive(1);
    client.Close();
    Throw(ErrorKind::Application, "must not end the socket thread");
  });
  send(peer, "a", 1, 0);
  EXPECT_ERROR(sending.get(), Network, "");
  reported.get_future().get();
  EXPECT_EQ(next.get(), "failed");
}

TEST_F(Tcp, ShutdownEndsABlockedSend) {
  ConnectToPeer();
  auto sending = StartBlockedSend();
  Workers::Shutdown();
  EXPECT_ERROR(sending.get(), Network, "");
}

}  // namespace
}  // namespace ostrel

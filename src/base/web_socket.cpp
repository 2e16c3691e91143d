/*
 * Runs a WebSocket client over plain TCP or TLS, split between two threads. The client, its state
 * and its handlers belong to the main thread; the stream, the outgoing queue and the end flags
 * belong to the socket thread, and each side reaches the other by posting. A connection goes from
 * Open through Connect, Secure and Upgrade to Opened, then reads message after message while
 * WriteNext and Written empty the queue. A failure or a finished close leads to End, which raises
 * the close event once.
 */
#include "base/web_socket.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl/host_name_verification.hpp>
#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/ssl/ssl_stream.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <boost/beast/websocket/stream.hpp>
#include <deque>
#include <optional>

#include "base/backlog.h"
#include "base/scope_exit.h"
#include "base/socket_thread.h"
#include "base/text.h"
#include "base/url.h"
#include "base/workers.h"

namespace ostrel::base {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using asio::ip::tcp;
using boost::system::error_code;
using TlsStream = beast::ssl_stream<beast::tcp_stream>;

// Covers the TCP connect and the TLS handshake together, as the timer is set once in Connect and
// cleared in Upgrade. Resolving the name is not included.
constexpr std::chrono::seconds kConnectTimeout{30};

// One context for all TLS connections, created at first use and never destroyed, so that it
// outlives every stream that refers to it. A peer whose certificate does not verify fails the
// handshake.
asio::ssl::context& TlsContext() {
  static asio::ssl::context* context = [] {
    auto* created = new asio::ssl::context(asio::ssl::context::tls_client);
    created->set_default_verify_paths();
    created->set_verify_mode(asio::ssl::verify_peer);
    return created;
  }();
  return *context;
}

// The brackets that Url removed come back for IPv6, as in "[::1]:443", since the colons would
// otherwise run into the port.
std::string HostHeader(const Url& url) {
  const bool isV6 = Contains(url.host, ":");
  return (isV6 ? "[" + url.host + "]" : url.host) + ":" + std::to_string(url.port);
}

}  // namespace

/// One connect and what follows it. Open, Send and Close hand their work to the socket thread.
class WebSocketClient::Connection : public std::enable_shared_from_this<Connection> {
 public:
  virtual ~Connection() = default;

  virtual void Open() = 0;
  virtual void Send(MessageKind kind, std::string bytes) = 0;
  virtual void Close() = 0;

  /// Main thread.
  void SetKeptBytes(size_t bytes) {
    backlog_.SetKept(bytes);
    ResumeReading();
  }

  /// Main thread only; null once the client has let go.
  WebSocketClient* client = nullptr;

 protected:
  void RaiseOpen() {
    Raise([](WebSocketClient& client) {
      // CloseAsync may have run while this event was queued; the state is then Closing and the
      // opening is not reported.
      if (client.state_ != ReadyState::Connecting) return;
      client.state_ = ReadyState::Open;
      // The handler is called through a copy, because it may replace onOpen or destroy the client
      // while it runs.
      if (const auto handler = client.onOpen) handler();
    });
  }

  /// Returns whether to read on.
  bool RaiseMessage(MessageKind kind, std::string bytes) {
    // Counted before the post, so that the main thread cannot take the bytes off before they were
    // added.
    backlog_.Add(bytes.size());
    MainThread::Post([weak = weak_from_this(), kind, bytes = std::move(bytes)] {
      const std::shared_ptr<Connection> self = weak.lock();
      if (!self) return;
      self->backlog_.Take(bytes.size());
      // After the handler, which may keep bytes, and also when it fails.
      const ScopeExit resume([&] { self->ResumeReading(); });
      if (!self->client) return;
      if (const auto handler = self->client->onMessage) handler(kind, bytes);
    });
    return backlog_.ReadsOn();
  }

  /// Reads on, unless it has stopped for a full backlog that is full still. Main thread.
  virtual void ResumeReading() = 0;

  Backlog backlog_;

  void RaiseError(std::string message) {
    Raise([message = std::move(message)](WebSocketClient& client) {
      if (const auto handler = client.onError) handler(message);
    });
  }

  void RaiseClose() {
    Raise([](WebSocketClient& client) {
      client.state_ = ReadyState::Closed;
      // Both links are cut before the handler runs. It may therefore call ConnectAsync at once,
      // and events of the old connection that are still queued find no client.
      std::exchange(client.connection_, nullptr)->client = nullptr;
      if (const auto handler = client.onClose) handler();
    });
  }

 private:
  // The client is looked up only when the event runs on the main thread, so one that let go in the
  // meantime gets nothing.
  void Raise(std::function<void(WebSocketClient&)> event) {
    MainThread::Post([weak = weak_from_this(), event = std::move(event)] {
      const std::shared_ptr<Connection> self = weak.lock();
      if (self && self->client) event(*self->client);
    });
  }
};

template <class Stream>
class WebSocketClient::ConnectionOver final : public Connection {
 public:
  // `tls` is empty for a plain stream and holds the TLS context for the other.
  template <class... Tls>
  explicit ConnectionOver(Url url, Tls&... tls)
      : url_(std::move(url)), stream_(SocketContext(), tls...) {}

  void Open() override {
    // The resolver call blocks, so it runs on a worker. Its result returns to the socket thread,
    // where GoesOn notices a close that came in between.
    Workers::Run([self = Self()] {
      error_code error;
      tcp::resolver resolver(SocketContext());
      const auto peers = resolver.resolve(self->url_.host, std::to_string(self->url_.port), error);
      asio::post(SocketContext(), [self, error, peers] {
        if (self->GoesOn(error)) self->Connect(peers);
      });
    });
  }

  void Send(MessageKind kind, std::string bytes) override {
    asio::post(SocketContext(), [self = Self(), kind, bytes = std::move(bytes)]() mutable {
      if (self->ended_) return;
      self->outgoing_.emplace_back(kind, std::move(bytes));
      // A size of one means that no write is running. Otherwise Written gets to this message in
      // turn, as the stream allows one write at a time.
      if (self->outgoing_.size() == 1) self->WriteNext();
    });
  }

  void Close() override {
    asio::post(SocketContext(), [self = Self()] {
      if (self->ended_ || std::exchange(self->closing_, true)) return;
      // Before the opening there is no WebSocket session to close politely, so the transport is
      // dropped at once.
      if (self->connecting_) return self->End();
      // With messages still queued, Written brings WriteNext to the close after the last of them.
      if (self->outgoing_.empty()) self->WriteNext();
    });
  }

 private:
  std::shared_ptr<ConnectionOver> Self() {
    return std::static_pointer_cast<ConnectionOver>(shared_from_this());
  }

  /// A completion handler that takes the next step unless the connection has ended.
  auto Then(void (ConnectionOver::*next)()) {
    // Holding `self` keeps the connection alive while an operation is pending, even after the
    // client is gone. The further arguments, such as byte counts, are ignored.
    return [self = Self(), next](const error_code& error, const auto&...) {
      if (self->GoesOn(error)) (self.get()->*next)();
    };
  }

  bool GoesOn(const error_code& error) {
    // Closing the transport in End makes pending operations fail as well; this test keeps them
    // from ending the connection a second time.
    if (ended_) return false;
    if (!error) return true;
    // An error that follows our own close, or the peer's regular one, is no failure to report, but
    // it still ends the connection.
    if (!closing_ && error != websocket::error::closed) RaiseError(error.message());
    End();
    return false;
  }

  void End() {
    ended_ = true;
    beast::get_lowest_layer(stream_).close();
    RaiseClose();
    connecting_.reset();
  }

  void Connect(const tcp::resolver::results_type& peers) {
    beast::tcp_stream& transport = beast::get_lowest_layer(stream_);
    transport.expires_after(kConnectTimeout);
    transport.async_connect(peers, Then(&ConnectionOver::Secure));
  }

  void Secure() {
    error_code ignored;
    beast::get_lowest_layer(stream_).socket().set_option(tcp::no_delay(true), ignored);
    if constexpr (std::is_same_v<Stream, TlsStream>) {
      TlsStream& tls = stream_.next_layer();
      // Both the name sent to the server and the check of its certificate against the host have to
      // be in place before the handshake starts. A valid chain alone does not show that the
      // certificate is for this host.
      SSL_set_tlsext_host_name(tls.native_handle(), url_.host.c_str());
      tls.set_verify_callback(asio::ssl::host_name_verification(url_.host));
      tls.async_handshake(asio::ssl::stream_base::client, Then(&ConnectionOver::Upgrade));
    } else {
      Upgrade();
    }
  }

  void Upgrade() {
    // From here on the protocol's own time-outs apply.
    beast::get_lowest_layer(stream_).expires_never();
    stream_.set_option(websocket::stream_base::timeout::suggested(beast::role_type::client));
    // Each message goes out as a single frame.
    stream_.auto_fragment(false);
    stream_.async_handshake(HostHeader(url_), url_.target, Then(&ConnectionOver::Opened));
  }

  void Opened() {
    // Posted before the first read, so onOpen comes ahead of any message.
    RaiseOpen();
    // From now on Close goes through the closing handshake.
    connecting_.reset();
    Read();
  }

  void Read() { stream_.async_read(incoming_, Then(&ConnectionOver::Received)); }

  void Received() {
    std::string bytes = beast::buffers_to_string(incoming_.data());
    incoming_.clear();
    // With the backlog full no new read starts, and TCP flow control holds the peer back until
    // ResumeReading.
    if (RaiseMessage(stream_.got_text() ? MessageKind::Text : MessageKind::Binary,
                     std::move(bytes))) {
      Read();
    }
  }

  void ResumeReading() override {
    if (!backlog_.Resume()) return;
    asio::post(SocketContext(), [self = Self()] {
      // The connection may have ended between the post and this point.
      if (!self->ended_) self->Read();
    });
  }

  void WriteNext() {
    if (!outgoing_.empty()) {
      // The write does not copy the bytes. They stay in the queue until Written removes them, and
      // appending to a deque leaves references to its elements valid.
      const auto& [kind, bytes] = outgoing_.front();
      stream_.text(kind == MessageKind::Text);
      stream_.async_write(asio::buffer(bytes), Then(&ConnectionOver::Written));
    } else if (closing_) {
      stream_.async_close(websocket::close_code::normal, Then(&ConnectionOver::End));
    }
  }

  void Written() {
    outgoing_.pop_front();
    WriteNext();
  }

  const Url url_;
  websocket::stream<Stream, /*deflateSupported=*/false> stream_;
  beast::flat_buffer incoming_;
  std::deque<std::pair<MessageKind, std::string>> outgoing_;  // the first one is being written
  // Held from construction until the connection opens or ends; Close reads it to tell whether the
  // opening is still under way.
  std::optional<PendingWork> connecting_{std::in_place};
  bool closing_ = false;
  bool ended_ = false;
};

WebSocketClient::WebSocketClient(std::string address) : address_(std::move(address)) {}

WebSocketClient::~WebSocketClient() {
  // The close is only started here. The connection finishes it on its own, kept alive by its
  // handlers, and with its client link cleared it raises nothing more.
  CloseAsync();
  if (connection_) connection_->client = nullptr;
}

void WebSocketClient::ConnectAsync() {
  if (state_ != ReadyState::Closed) return;
  const std::optional<Url> url = Url::Parse(address_);
  if (url && url->scheme == "ws") {
    connection_ = std::make_shared<ConnectionOver<beast::tcp_stream>>(*url);
  } else if (url && url->scheme == "wss") {
    connection_ = std::make_shared<ConnectionOver<TlsStream>>(*url, TlsContext());
  } else {
    // Thrown before anything is changed, so the client stays Closed.
    Throw(ErrorKind::Argument, fmt::format("'{}' is no ws or wss address", address_));
  }
  state_ = ReadyState::Connecting;
  connection_->client = this;
  connection_->Open();
}

void WebSocketClient::CloseAsync() {
  // In these two states there is always a connection, since RaiseClose drops it and sets Closed
  // together.
  if (state_ != ReadyState::Connecting && state_ != ReadyState::Open) return;
  state_ = ReadyState::Closing;
  connection_->Close();
}

// Applies to the present connection; without one the value is not kept for a later connect.
void WebSocketClient::SetKeptBytes(size_t bytes) {
  if (connection_) connection_->SetKeptBytes(bytes);
}

void WebSocketClient::Send(MessageKind kind, std::string_view bytes) {
  if (state_ != ReadyState::Open) Throw(ErrorKind::InvalidOperation, "the WebSocket is not open");
  // A peer has to drop the connection over a text message that is not UTF-8.
  connection_->Send(kind, kind == MessageKind::Text ? ToValidUtf8(bytes) : std::string(bytes));
}

}  // namespace ostrel::base

#include "net/mini_game/proxy_web_socket.h"

#include <algorithm>
#include <map>

#include "base/number.h"
#include "base/workers.h"

namespace ostrel::net {
namespace {

constexpr std::string_view kCertifyKey = "send_pk?";

struct CertifyText {
  int length;
  int sendSeed;
  int receiveSeed;
};

std::optional<CertifyText> ParseCertifyText(std::string_view text) {
  if (!text.starts_with(kCertifyKey)) return std::nullopt;
  std::map<std::string_view, std::string_view> fields;
  for (const std::string_view part : SplitViews(text, "&")) {
    const std::vector<std::string_view> pieces = SplitViews(part, "=");
    if (pieces.size() < 2) return std::nullopt;
    fields[Trim(pieces[0])] = Trim(pieces[1]);
  }
  const auto length = TryParse<int>(fields[kCertifyKey]);
  const auto sendSeed = TryParse<int>(fields["R"]);
  const auto receiveSeed = TryParse<int>(fields["S"]);
  if (!length || !sendSeed || !receiveSeed) return std::nullopt;
  return CertifyText{*length, *sendSeed, *receiveSeed};
}

template <class... A>
void LogDebug(fmt::format_string<const A&...> pattern, const A&... arguments) {
  if (Log::IsDebug(ProxyWebSocket::LOG_LEVEL)) Log::Debug(fmt::format(pattern, arguments...));
}

void LogInfo(const std::string& text) {
  if (Log::IsInfo(ProxyWebSocket::LOG_LEVEL)) Log::Info(text);
}

void LogError(const std::string& text) {
  if (Log::IsError(ProxyWebSocket::LOG_LEVEL)) Log::Error(text);
}

}  // namespace

std::string WebSocketAddress(std::string_view host, int port, bool ssl) {
  return ssl ? fmt::format("wss://{0}:{1}", host, port) : fmt::format("ws://{0}:{1}", host, port);
}

ProxyWebSocket::ProxyWebSocket(std::string_view host, int port, bool ssl)
    : address_(WebSocketAddress(host, port, ssl)), mSocket(std::in_place, address_), Port(port) {}

void ProxyWebSocket::SetReceiveBufferSize(int size) {
  const std::lock_guard lock(lock_);
  mReceiveBufferSize = size;
  mZeroOffsetSize = std::max(size / 2, ZERO_OFFSET_SIZE);
}

bool ProxyWebSocket::GetConnected() const {
  if (!MainThread::IsCurrent()) return connected_;
  return mSocket && mSocket->GetReadyState() == WebSocketClient::ReadyState::Open;
}

int ProxyWebSocket::GetAvailable() const {
  const std::lock_guard lock(lock_);
  return mReceiveBuffer.Length();
}

WebSocketClient& ProxyWebSocket::Client() {
  if (!mSocket) Throw(ErrorKind::InvalidOperation, "the socket is closed");
  return *mSocket;
}

void ProxyWebSocket::BeginConnect(std::function<void()> onOpen, std::function<void()> onError) {
  Connect(
      [address = address_, onOpen = std::move(onOpen)] {
        LogInfo("ProxyWebSocket.Connect success, " + address);
        if (onOpen) onOpen();
      },
      [address = address_, onError = std::move(onError)](const std::string& message) {
        LogError("ProxyWebSocket OnError, " + address + ", error = " + message);
        if (onError) onError();
      });
}

void ProxyWebSocket::BeginConnect(AsyncCallback callback, const Value& state) {
  Connect(
      [address = address_, callback = std::move(callback), state] {
        LogInfo("ProxyWebSocket OnOpen, " + address);
        callback({.AsyncState = state});
      },
      [](const std::string& message) { LogError("ProxyWebSocket OnError, error = " + message); });
}

void ProxyWebSocket::Connect(std::function<void()> onOpen,
                             std::function<void(const std::string&)> onError) {
  WebSocketClient& client = Client();
  client.onOpen = [weak = weak_from_this(), onOpen = std::move(onOpen)] {
    if (const auto self = weak.lock()) self->connected_ = true;
    if (onOpen) onOpen();
  };
  client.onError = std::move(onError);
  client.onMessage = [weak = weak_from_this()](MessageKind kind, const std::string& bytes) {
    if (const auto self = weak.lock()) self->OnReceive(kind, bytes);
  };
  client.ConnectAsync();
}

void ProxyWebSocket::Send(std::string_view data) {
  LogDebug("ProxyWebSocket.Send, Binary len = {0}", data.size());
  Client().Send(MessageKind::Binary, data);
}

void ProxyWebSocket::Send(std::string_view data, int offset, int len, SocketFlags) {
  const std::string range(Slice(data, offset, len));
  LogDebug("ProxyWebSocket.Send, Binary offset = {0} len = {1}", offset, len);
  Send(range);
}

void ProxyWebSocket::SendText(std::string_view text) {
  LogDebug("ProxyWebSocket.Send, Text len = {0}", Utf16Length(text));
  Client().Send(MessageKind::Text, text);
}

void ProxyWebSocket::OnReceive(MessageKind kind, std::string_view bytes) {
  {
    const std::lock_guard lock(lock_);
    kind == MessageKind::Binary ? OnBinary(bytes) : OnText(bytes);
  }
  ServeReads();
  CountUnread();
}

void ProxyWebSocket::CountUnread() {
  connected_ = GetConnected();
  if (mSocket) mSocket->SetKeptBytes(GetAvailable());
}

void ProxyWebSocket::OnBinary(std::string_view bytes) {
  LogDebug("ProxyWebSocket OnReceive, Binary len = {0}", bytes.size());
  if (mReceiveBuffer.Length() == 0 || mReceiveBuffer.GetPosition() > mZeroOffsetSize) ZeroOffset();
  mReceiveBuffer.WriteBytes(bytes);
}

void ProxyWebSocket::ZeroOffset() {
  const std::string_view unread = mReceiveBuffer.Unread();
  mReceiveBuffer.Clear();
  mReceiveBuffer.WriteBytes(unread);
}

void ProxyWebSocket::OnText(std::string_view text) {
  LogDebug("ProxyWebSocket OnReceive, Text len = {0}", Utf16Length(text));
  const std::optional<CertifyText> certify = ParseCertifyText(text);
  if (!certify) return;
  mReceiveBuffer.Clear();
  // Any other length than 0 goes in as it is given, although eight bytes follow.
  mReceiveBuffer.WriteShort(certify->length == 0 ? 8 : certify->length);
  mReceiveBuffer.WriteInt(certify->sendSeed);
  mReceiveBuffer.WriteInt(certify->receiveSeed);
}

int ProxyWebSocket::Receive(std::span<char> bytes) {
  const int size = static_cast<int>(bytes.size());
  const std::lock_guard lock(lock_);
  mReceiveBuffer.Read(bytes, 0, size);
  return size;
}

void ProxyWebSocket::BeginReceive(std::span<char> buffer, int offset, int size, SocketFlags,
                                  AsyncCallback callback, const Value& state) {
  LogDebug("ProxyWebSocket.BeginReceive Available:{0}, size:{1}, offset:{2}", GetAvailable(), size,
           offset);
  CheckRange(buffer.size(), offset, size);
  {
    const std::lock_guard lock(lock_);
    if (closed_) return;
    mReceiveAsyncResultInfo = ReceiveAsyncResult{buffer, offset, size, std::move(callback), state};
  }
  ServeReads();
}

void ProxyWebSocket::ServeReads() {
  {
    const std::lock_guard lock(lock_);
    if (serving_ || !mReceiveAsyncResultInfo ||
        !mReceiveAsyncResultInfo->CheckComplete(mReceiveBuffer.Length())) {
      return;
    }
    serving_ = true;
  }
  Workers::RunService([self = shared_from_this()] { self->Serve(); });
}

// A callback's next read is left pending and served by this loop, so that a burst takes no stack.
void ProxyWebSocket::Serve() {
  for (;;) {
    std::optional<ReceiveAsyncResult> read;
    {
      const std::lock_guard lock(lock_);
      if (!mReceiveAsyncResultInfo ||
          !mReceiveAsyncResultInfo->CheckComplete(mReceiveBuffer.Length())) {
        serving_ = false;
        return;
      }
      read = std::exchange(mReceiveAsyncResultInfo, std::nullopt);
      LogDebug("ProxyWebSocket.Update Available:{0}, size:{1}, offset:{2}", mReceiveBuffer.Length(),
               read->size, read->offset);
      mReceiveBuffer.Read(read->buffer, read->offset, read->size);
      lastReadOffset_ = read->offset;
    }
    try {
      read->mCallback({.AsyncState = read->AsyncState, .size = read->size});
    } catch (...) {
      // The next read is served by a worker of its own.
      const std::lock_guard lock(lock_);
      serving_ = false;
      throw;
    }
  }
}

void ProxyWebSocket::Update() {
  ServeReads();
  CountUnread();
}

int ProxyWebSocket::EndReceive(const AsyncResult& result) {
  if (Log::IsDebug(LOG_LEVEL)) {
    const std::lock_guard lock(lock_);
    LogDebug("ProxyWebSocket.EndReceive Available:{0}, size:{1}, offset:{2}",
             mReceiveBuffer.Length(), result.size, lastReadOffset_);
  }
  return result.size;
}

void ProxyWebSocket::Close() {
  LogInfo("ProxyWebSocket Close");
  {
    const std::lock_guard lock(lock_);
    closed_ = true;
    mReceiveAsyncResultInfo.reset();
    mReceiveBuffer.Clear();
  }
  connected_ = false;
  mSocket.reset();
}

}  // namespace ostrel::net

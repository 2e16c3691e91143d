#include "net/mini_game/mini_client.h"

#include "engine/scene/stage_node.h"
#include "net/mini_game/proxy_web_socket.h"
#include "reflect/type_builder.h"

namespace ostrel::net {
namespace {

using MessageKind = MiniClient::MessageKind;

constexpr int kMaxSendsPerFrame = 16;

/// Never destroyed, so that nothing is closed among the dying statics.
struct Statics {
  Ref<MiniClient::Session> session;
  MiniClient::Receiver onReceiveText;
  MiniClient::Receiver onReceiveBinary;

  static Statics& Get() {
    static auto* statics = new Statics;
    return *statics;
  }
};

void LogMessage(std::string_view what, MessageKind kind, std::string_view bytes) {
  if (!Log::IsDebug(MiniClient::LOG_LEVEL)) return;
  Log::Debug(kind == MessageKind::Text ? fmt::format("{}, Text len = {}", what, Utf16Length(bytes))
                                       : fmt::format("{}, Binary len = {}", what, bytes.size()));
}

void OnReceive(MessageKind kind, const std::string& bytes) {
  LogMessage("MiniClient OnReceive", kind, bytes);
  (kind == MessageKind::Text ? MiniClient::onReceiveText() : MiniClient::onReceiveBinary())(bytes);
}

Ref<MiniClient::Session> CurrentSession() {
  Ref<MiniClient::Session>& session = MiniClient::session();
  if (!session) {
    session =
        New<MiniClient::Session>(MiniClient::serverHost, MiniClient::serverPort, MiniClient::isSSL);
  }
  return session;
}

}  // namespace

Ref<MiniClient::Session>& MiniClient::session() { return Statics::Get().session; }
MiniClient::Receiver& MiniClient::onReceiveText() { return Statics::Get().onReceiveText; }
MiniClient::Receiver& MiniClient::onReceiveBinary() { return Statics::Get().onReceiveBinary; }

void MiniClient::Send(std::string textOrBytes) {
  const MessageKind kind = IsValidUtf8(textOrBytes) ? MessageKind::Text : MessageKind::Binary;
  CurrentSession()->Send(kind, std::move(textOrBytes));
}

void MiniClient::SendBytes(std::string bytes) {
  CurrentSession()->Send(MessageKind::Binary, std::move(bytes));
}

void MiniClient::Describe(TypeBuilder<MiniClient>& type) {
  type.StaticField("LOG_LEVEL", &LOG_LEVEL)
      .StaticField("isSSL", &isSSL)
      .StaticField("serverHost", &serverHost)
      .StaticField("serverPort", &serverPort)
      .StaticField("session", &session)
      .StaticField("onReceiveText", &onReceiveText)
      .StaticField("onReceiveBinary", &onReceiveBinary)
      .StaticMethod("Send", &Send)
      .StaticMethod("SendBytes", &SendBytes);
}

MiniClient::Session::Session(std::string_view host, int port, bool ssl)
    : mSocket(WebSocketAddress(host, port, ssl)) {
  // The client is a member, and raises nothing once it is gone.
  mSocket.onOpen = [this] { EndConnect(true, "MiniClient OnOpen, " + mSocket.GetAddress()); };
  mSocket.onError = [this](const std::string& message) {
    EndConnect(false, "MiniClient OnError, error = " + message);
  };
  mSocket.onMessage = &OnReceive;
  MiniClientFrameDriver::Instance()->action = Bind(this, &Session::CheckAndSend);
}

void MiniClient::Session::Send(MessageKind kind, std::string bytes) {
  mList.push_back({kind, std::move(bytes)});
}

void MiniClient::Session::BeginConnect(Callback<void(bool)> callback) {
  connectCallback_ = std::move(callback);
  try {
    mSocket.ConnectAsync();
  } catch (const std::exception& error) {
    EndConnect(false, std::string("MiniClient.Connect error, ") + error.what());
  }
}

void MiniClient::Session::EndConnect(bool isOpen, const std::string& logText) {
  const auto callback = std::exchange(connectCallback_, nullptr);
  if (isOpen && Log::IsInfo(LOG_LEVEL)) Log::Info(logText);
  if (!isOpen && Log::IsWarning(LOG_LEVEL)) Log::Warning(logText);
  callback(isOpen);
}

bool MiniClient::Session::CheckAndSend() {
  using ReadyState = WebSocketClient::ReadyState;
  if (mList.empty()) return false;
  if (mSocket.GetReadyState() == ReadyState::Closed) BeginConnect();
  if (mSocket.GetReadyState() != ReadyState::Open) return false;
  const Message message = std::move(mList.front());
  mList.pop_front();
  LogMessage("MiniClient.Send", message.kind, message.bytes);
  mSocket.Send(message.kind, message.bytes);
  return true;
}

void MiniClient::Session::Describe(TypeBuilder<Session>&) {}

Weak<MiniClient::MiniClientFrameDriver> MiniClient::MiniClientFrameDriver::Instance() {
  Weak<StageNode> node = StageNode::Find("/[MiniClientFrameDriver]");
  if (!node) node = StageNode::Create("[MiniClientFrameDriver]");
  node->KeepAcrossScenes();
  return node->GetOrAddComponent<MiniClientFrameDriver>();
}

void MiniClient::MiniClientFrameDriver::Update() {
  for (int sent = 0; sent < kMaxSendsPerFrame && action();) ++sent;
}

void MiniClient::MiniClientFrameDriver::Describe(TypeBuilder<MiniClientFrameDriver>& type) {
  type.Field("action", &Self::action);
}

}  // namespace ostrel::net

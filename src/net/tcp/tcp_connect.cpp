/*
 * Takes a connection from opening its socket, through the connect and the certifying frame, to
 * sending, heartbeats and closing. One timer covers the time until it is certified. The receiving
 * thread reports through atomic flags and deferred events, which Update moves over to the main
 * thread, so that handlers run there. isConnecting_ marks an open attempt: certifying, failing or
 * closing clears it, and the timer is cancelled on the main thread.
 */
#include "net/tcp/tcp_connect.h"

#include "base/clock.h"
#include "core/log/log.h"
#include "core/timers/timer_manager.h"
#include "core/utils/text_utils.h"
#include "engine/scene/game_time.h"
#include "lua/handles.h"
#include "net/tcp/frame_receiver.h"
#include "net/tcp/proxy_tcp_socket.h"
#include "reflect/type_builder.h"

namespace ostrel::net {
namespace {

constexpr int kSendBufferSize = 1048576;

class LuaNetProxy : public lua::TableAdapter, public INetProxy {
 public:
  using TableAdapter::TableAdapter;

  bool Recive(const std::string& cmdStr, int number, const std::string& data) override {
    return Consumes(cmdStr, number, data);
  }
  bool Recive(int cmd, int number, const std::string& data) override {
    return Consumes(cmd, number, data);
  }

 private:
  bool Consumes(const Value& cmd, int number, const std::string& data) {
    // Only a result equal to true consumes the message; anything else leaves it to the handlers.
    return table->Invoke<Value>("Recive", cmd, number, data) == Value(true);
  }
};

}  // namespace

void INetProxy::Describe(TypeBuilder<INetProxy>& type) { type.AdaptedBy<LuaNetProxy>(); }

ProxySocketCreator& TcpConnect::SOCKET_CREATOR() {
  static ProxySocketCreator creator;
  return creator;
}

// host_ keeps the name as it was given, since OpenSocket overwrites mAddress with the socket's
// own. Each new connect thus starts from the name again.
TcpConnect::TcpConnect(std::string address, int port)
    : host_(address), mAddress(std::move(address)), mPort(port) {
  // Event ids are handed out on the main thread only, and the receiving thread may need them first.
  EventNumberUtils::CONNECT_OK();
}

TcpConnect::~TcpConnect() { ReleaseSocket(); }

void TcpConnect::BeginConnect() {
  if (Socket) {
    Log::Warning("连接已存在，请关闭连接后再使用", "address", mAddress, "port", mPort);
    return;
  }
  if (IsDebugLogged()) Log::Debug("开始连接", mAddress, mPort);
  // Set before anything can fail, because FailConnect reports only while it is set.
  isConnecting_ = true;
  try {
    OpenSocket();
    StartConnectTimer();
    // Comes after the address, port and timer name are set, since the receiving thread reads them
    // without a lock.
    receiver_ = std::make_shared<FrameReceiver>(this, Socket);
    // The temporary copy keeps the receiver alive if receiver_ is cleared during the call.
    std::shared_ptr(receiver_)->BeginConnect();
  } catch (const std::exception& error) {
    Log::Warning(error, "连接失败", "address", mAddress, "port", mPort);
    FailConnect();
  }
}

void TcpConnect::OpenSocket() {
  const ProxySocketCreator creator = SOCKET_CREATOR();
  Socket = creator ? creator(host_, mPort) : std::make_shared<ProxyTcpSocket>(host_, mPort);
  if (!Socket) Throw(ErrorKind::NullReference, "the socket creator has made no socket");
  mAddress = Socket->GetAddress();
  mPort = Socket->GetPort();
  mIsClose = false;
  Socket->SetSendBufferSize(kSendBufferSize);
}

void TcpConnect::ReleaseSocket() {
  // The receiver is stopped before its socket is closed. Emptying the members first leaves a
  // nested call nothing to release twice.
  if (const auto receiver = std::exchange(receiver_, nullptr)) receiver->Stop();
  const auto socket = std::exchange(Socket, nullptr);
  if (!socket) return;
  try {
    socket->Shutdown(SocketShutdown::Both);
    socket->Close();
  } catch (const std::exception&) {
    // The socket is given up either way.
  }
}

void TcpConnect::StartConnectTimer() {
  // A weak reference, so that a pending timer does not keep the connection alive.
  const auto timeOut = [weak = Weak(this)] {
    const Ref<TcpConnect> self = weak;
    if (!self) return;
    // The timer has fired, so there is no longer one to remove.
    self->mConnectTimerKey.clear();
    self->pacing_.reset();
    self->FailConnect();
  };
  mConnectTimerKey =
      TimerManager::DelayTimer(static_cast<float>(mConnectTimeOut), timeOut, false).value_or("");
  // The receiving thread logs this copy, as the key itself is changed while the connection runs.
  connectTimerName_ = mConnectTimerKey;
  pacing_.emplace();
}

void TcpConnect::CancelConnectTimer() {
  pacing_.reset();
  if (!mConnectTimerKey.empty()) TimerManager::RemoveTimer(std::exchange(mConnectTimerKey, {}));
}

void TcpConnect::OnConnected() {
  if (IsDebugLogged()) Log::Debug("连接成功", mAddress, mPort, connectTimerName_);
  mIsConnect = true;
  deferredEvents_.Raise(EventNumberUtils::CONNECT_OK());
}

void TcpConnect::FailConnect() {
  // The time-out and a receiving error may both get here; the exchange lets one of them through,
  // so an attempt raises CONNECT_FAIL at most once.
  if (!isConnecting_.exchange(false)) return;
  Log::Warning("连接失败", "address", mAddress, "port", mPort);
  deferredEvents_.Raise(EventNumberUtils::CONNECT_FAIL());
}

void TcpConnect::Certify(const OptionalText&) {
  Log::Info("连接认证成功", mAddress, mPort);
  isConnecting_ = false;
  // Without the lock, the main thread could see mIsCertify set and no event waiting yet, and would
  // ping or hand over messages before the handlers are told.
  const std::lock_guard lock(certifyLock_);
  mIsCertify = true;
  deferredEvents_.Raise(EventNumberUtils::CONNECT_CERTIFY_OK());
}

void TcpConnect::ResumeReceiving() {
  if (const std::shared_ptr<FrameReceiver> receiver = receiver_) receiver->Resume();
}

bool TcpConnect::IsCertifyUntold() const {
  const std::lock_guard lock(certifyLock_);
  return deferredEvents_.IsWaiting(EventNumberUtils::CONNECT_CERTIFY_OK());
}

void TcpConnect::Send(std::string_view bytes, int index, int length) {
  const std::shared_ptr<IProxySocket> socket = Socket;
  if (!socket || !socket->GetConnected() || mIsClose) return;
  try {
    if (IsDebugLogged()) {
      Log::Debug("发送数据", TextUtils::ToString(Slice(bytes, index, length)), "长度", length,
                 "连接是否活动", socket->GetConnected());
    }
    socket->Send(bytes, index, length, SocketFlags::None);
    // Reached only when the write has not thrown, so a failed one awaits no answer.
    AwaitAnswer();
  } catch (const std::exception& error) {
    Log::Warning("TcpConnect.Send: ", FullText(error));
  }
}

void TcpConnect::AwaitAnswer() {
  if (!answerPacing_) {
    answerPacing_.emplace();
    // The baseline for counting answers. If 10 frames had come and 3 messages go out, the wait
    // ends at frame 13; any frame counts, whatever it carries.
    framesBeforeAnswers_ = framesReceived_;
  }
  ++answersAwaited_;
  answerAwaitedSince_ = Time::UnscaledTime();
}

void TcpConnect::StopAwaitingAnswer(bool isOver) {
  const bool isAnswered = framesReceived_ - framesBeforeAnswers_ >= answersAwaited_;
  // Measured from the latest message, so each new one extends the wait.
  const bool isLate = Time::UnscaledTime() - answerAwaitedSince_ >= mConnectTimeOut;
  if (!isOver && !isAnswered && !isLate) return;
  answerPacing_.reset();
  answersAwaited_ = 0;
}

void TcpConnect::Close() {
  // A connection that was never opened passes this test, and its handlers still hear
  // CONNECT_CLOSE.
  if (mIsClose && !Socket) return;
  const Ref self(this);
  if (IsDebugLogged()) Log::Debug("关闭连接", mAddress, mPort);
  ReleaseSocket();
  // Must follow ReleaseSocket: while the receiver runs, it could queue another message behind
  // this.
  DropReceived();
  mIsClose = true;
  mIsConnect = false;
  mIsCertify = false;
  isConnecting_ = false;
  CancelConnectTimer();
  StopAwaitingAnswer(true);
  // Before the handlers run: what a connect of theirs raises must not depend on how fast it is.
  deferredEvents_.Clear();
  DispatchEventSingle(EventNumberUtils::CONNECT_CLOSE(), self);
  BaseEvent::Destroy();
}

void TcpConnect::Destroy() {
  deferredEvents_.Clear();
  BaseEvent::Destroy();
}

void TcpConnect::Update() {
  const Ref self(this);
  deferredEvents_.MoveTo(*this);
  // Timers belong to the main thread, so what ends the connect elsewhere leaves this to be done.
  if (!isConnecting_) CancelConnectTimer();
  if (answerPacing_) StopAwaitingAnswer(false);
  BaseEvent::Update();
  // Comes after the events, so that the first heartbeat does not precede the news of
  // certification.
  Ping();
  // Socket is read afresh here, because a handler may have closed the connection or opened
  // another.
  if (const auto socket = Socket) socket->Update();
}

void TcpConnect::Ping() {
  if (!mIsCertify || IsCertifyUntold()) return;
  const int64_t now = UnixSeconds();
  // With an interval of 30 and a last ping at 1000, 1029 returns and 1030 sends. At interval 0 the
  // time is still refreshed below, so heartbeats switched on later begin a full interval after
  // that.
  if (pingIntervalTime != 0 && now - lastPingTime < pingIntervalTime) return;
  lastPingTime = now;
  if (pingIntervalTime != 0) SendPing();
}

// Callers ask this first, which spares them formatting a payload that would not be logged.
bool TcpConnect::IsDebugLogged() { return DEBUG_LOG && Log::IsDebug(); }

void TcpConnect::Describe(TypeBuilder<TcpConnect>& type) {
  using Bytes = std::string_view;
  // Send has several signatures, so each one offered to scripts is picked out by its parameter
  // types.
  type.Implements<IConnect>()
      .Constant("CONNECT_TIME_OUT", CONNECT_TIME_OUT)
      .Constant("DEFAULT_PING_TIME", DEFAULT_PING_TIME)
      .StaticField("DEBUG_LOG", &DEBUG_LOG)
      .StaticField("SEND_BREAK", &SEND_BREAK)
      .StaticField("RECIVE_BREAK", &RECIVE_BREAK)
      .Property("Address", &TcpConnect::GetAddress)
      .Property("Port", &TcpConnect::GetPort)
      .Property("IsConnect", &TcpConnect::GetIsConnect)
      .Property("IsCertify", &TcpConnect::GetIsCertify)
      .Property("PingDelayTime", &TcpConnect::GetPingDelayTime)
      .Field("ConnectTimeOut", &TcpConnect::mConnectTimeOut)
      .Field("PingIntervalTime", &TcpConnect::pingIntervalTime)
      .Method("CanConnect", &TcpConnect::CanConnect)
      .Method("BeginConnect", &TcpConnect::BeginConnect)
      .Method("Certify", &TcpConnect::Certify)
      .Method("Send", Overload<Bytes, std::string_view, int>(&TcpConnect::Send))
      .Method("Send", Overload<int, int, Bytes>(&TcpConnect::Send))
      .Method("Send", Overload<Bytes, int, int>(&TcpConnect::Send))
      .Method("SetNetProxy", &TcpConnect::SetNetProxy)
      .Method("Close", &TcpConnect::Close);
}

}  // namespace ostrel::net

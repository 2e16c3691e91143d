#include "net/tcp/frame_receiver.h"

#include "base/workers.h"
#include "core/log/log.h"
#include "net/tcp/tcp_connect.h"

namespace ostrel::net {

constexpr const char* kBodyCallbackFailed = "接收报文正文回调报错";

FrameReceiver::FrameReceiver(Weak<TcpConnect> owner, std::shared_ptr<IProxySocket> socket)
    : owner_(std::move(owner)), socket_(std::move(socket)) {}

void FrameReceiver::BeginConnect() {
  socket_->BeginConnect(CallbackTo(&FrameReceiver::ConnectCallBack), Value());
}

void FrameReceiver::Stop() {
  stopped_ = true;
  const std::lock_guard awaitRunningCallback(callbackLock_);
}

void FrameReceiver::Resume() {
  if (!paused_ || stopped_ || resuming_) return;
  if (const Ref<TcpConnect> connect = owner_.Lock(); !connect || connect->IsReceiveQueueFull()) {
    return;
  }
  // A read may complete at once from what the socket holds already, and the frames that it
  // completes are decoded where it runs: never on the main thread.
  resuming_ = true;
  Workers::RunService([self = shared_from_this()] {
    const std::lock_guard lock(self->callbackLock_);
    self->resuming_ = false;
    // Once stopped, the connection is not touched, not even by a Ref that could be its last.
    if (self->stopped_ || !self->paused_) return;
    const Ref<TcpConnect> connect = self->owner_.Lock();
    if (!connect || connect->IsReceiveQueueFull()) return;
    self->paused_ = false;
    self->ReadOn(*connect);
  });
}

AsyncCallback FrameReceiver::CallbackTo(Step step) {
  return [self = shared_from_this(), step](const AsyncResult& result) {
    const std::lock_guard lock(self->callbackLock_);
    if (self->stopped_) return;
    // Dropped under the lock, so that a closed connection is always freed by the main thread.
    if (const Ref<TcpConnect> connect = self->owner_.Lock()) (self.get()->*step)(*connect, result);
  };
}

void FrameReceiver::ConnectCallBack(TcpConnect& connect, const AsyncResult&) {
  if (!socket_->GetConnected()) return connect.FailConnect();
  connect.OnConnected();
  ReadOn(connect);
}

// A read that completes at once comes back here. The outermost call loops for it, so that a burst
// of frames takes no stack.
void FrameReceiver::ReadOn(TcpConnect& connect) {
  wantsRead_ = true;
  if (std::exchange(isLooping_, true)) return;
  while (std::exchange(wantsRead_, false) && !stopped_) {
    if (BodyLength == 0) {
      ReciveHead(connect, mRecivedHeadLength, kHeadLength - mRecivedHeadLength);
    } else {
      ReciveBody(connect, BodyBuffer->GetTop(), BodyLength - BodyBuffer->GetTop());
    }
  }
  isLooping_ = false;
}

void FrameReceiver::ReciveHead(TcpConnect& connect, int index, int length) {
  try {
    socket_->BeginReceive(Head, index, length, SocketFlags::None,
                          CallbackTo(&FrameReceiver::ReciveHeadCallBack), Value());
  } catch (const std::exception& error) {
    Log::Warning(error, "接收报文头报错", connect.GetAddress(), connect.GetPort(), "length", length,
                 "连接是否活动", socket_->GetConnected());
  }
}

void FrameReceiver::ReciveHeadCallBack(TcpConnect& connect, const AsyncResult& result) {
  try {
    const int count = EndReceive(connect, result);
    if (count == 0) return;
    mRecivedHeadLength += count;
    if (mRecivedHeadLength < kHeadLength) return ReadOn(connect);
    BeginBody();
  } catch (const std::exception& error) {
    return Warn(connect, error, "接收报文头回调报错");
  }
  // An empty body is not read, since a read of nothing would look like the peer's close.
  BodyLength == 0 ? EndBody(connect) : ReadOn(connect);
}

void FrameReceiver::BeginBody() {
  BodyLength = BytesUtils::ReadUnsignedShort({Head.data(), Head.size()}, 0, false);
  mRecivedHeadLength = 0;
  if (!BodyBuffer) BodyBuffer.emplace(BodyLength);
  BodyBuffer->Clear();
  BodyBuffer->SetCapacity(BodyLength);
}

void FrameReceiver::ReciveBody(TcpConnect& connect, int index, int length) {
  try {
    socket_->BeginReceive(BodyBuffer->GetArray(), index, length, SocketFlags::None,
                          CallbackTo(&FrameReceiver::ReciveBodyCallBack), Value());
  } catch (const std::exception& error) {
    Warn(connect, error, "接收报文正文报错");
  }
}

void FrameReceiver::ReciveBodyCallBack(TcpConnect& connect, const AsyncResult& result) {
  try {
    const int count = EndReceive(connect, result);
    if (count == 0) return;
    BodyBuffer->SetTop(BodyBuffer->GetTop() + count);
  } catch (const std::exception& error) {
    return Warn(connect, error, kBodyCallbackFailed);
  }
  BodyBuffer->GetTop() < BodyLength ? ReadOn(connect) : EndBody(connect);
}

void FrameReceiver::EndBody(TcpConnect& connect) {
  try {
    connect.GetIsCertify() ? connect.UnPack(*BodyBuffer) : connect.Certify(BodyBuffer->ToArray());
  } catch (const std::exception& error) {
    return Warn(connect, error, kBodyCallbackFailed);
  }
  ++connect.framesReceived_;
  BodyLength = 0;
  // Decided under the callback lock, which Resume takes too, so that no resumption is missed.
  if (connect.IsReceiveQueueFull()) return void(paused_ = true);
  ReadOn(connect);
}

int FrameReceiver::EndReceive(TcpConnect& connect, const AsyncResult& result) {
  const int count = socket_->EndReceive(result);
  if (count == 0) connect.mIsClose = true;
  return count;
}

void FrameReceiver::Warn(const TcpConnect& connect, const std::exception& error,
                         const char* text) const {
  Log::Warning(error, text, connect.GetAddress(), connect.GetPort(), "连接是否活动",
               socket_->GetConnected());
}

}  // namespace ostrel::net

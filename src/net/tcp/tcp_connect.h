#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <string>

#include "base/workers.h"
#include "core/events/base_event.h"
#include "net/connect.h"
#include "net/deferred_events.h"
#include "net/tcp/proxy_socket.h"

namespace ostrel::net {

class ByteBuffer;
class FrameReceiver;

/// Sees a connection's messages before its handlers do; true consumes one. A script's table serves.
class INetProxy {
  OSTREL_INTERFACE(INetProxy, "")

 public:
  virtual bool Recive(const std::string& cmdStr, int number, const std::string& data) = 0;
  virtual bool Recive(int cmd, int number, const std::string& data) = 0;
};

/// The client end of a framed connection to the game server. The first frame that arrives certifies
/// it, and the rest are messages, which this class neither sends nor decodes: see MessageConnect.
///
/// Everything but Certify and UnPack runs on the main thread. A failed connect raises CONNECT_FAIL;
/// the peer's close and a receive error raise nothing. In each case the socket is held until Close.
class TcpConnect : public BaseEvent, public IConnect {
  OSTREL_CLASS(TcpConnect, BaseEvent, "")

 public:
  // In seconds.
  static constexpr int CONNECT_TIME_OUT = 5;
  static constexpr int DEFAULT_PING_TIME = 30;

  /// Without one, connections get a ProxyTcpSocket.
  static ProxySocketCreator& SOCKET_CREATOR();
  static inline std::atomic<bool> DEBUG_LOG = false;
  /// Drops every message that is to be sent.
  static inline std::atomic<bool> SEND_BREAK = false;
  /// Drops every message that an ErlTcpConnect has decoded.
  static inline std::atomic<bool> RECIVE_BREAK = false;

  TcpConnect(std::string address, int port);
  ~TcpConnect() override;

  /// From the first BeginConnect on, the socket's: a numeric address or a URL.
  const std::string& GetAddress() const { return mAddress; }
  int GetPort() const { return mPort; }
  bool GetIsConnect() const { return mIsConnect; }
  bool GetIsCertify() const { return mIsCertify; }
  /// The last heartbeat's round trip, in milliseconds.
  int64_t GetPingDelayTime() const { return pingDelayTime; }
  void SetNetProxy(Ref<INetProxy> proxy) { netProxy = std::move(proxy); }

  /// The seconds from BeginConnect until it must be certified.
  int mConnectTimeOut = CONNECT_TIME_OUT;
  /// The seconds between heartbeats; 0 sends none.
  int pingIntervalTime = DEFAULT_PING_TIME;

  bool CanConnect() const override { return !Socket; }
  void BeginConnect() override;
  /// Takes the body of the first frame, on the receiving thread.
  void Certify(const OptionalText& bytes) override;
  /// Takes the body of each later frame, on the receiving thread. An error ends the receiving.
  virtual void UnPack(ByteBuffer& /*body*/) {}

  void Send(std::string_view /*bytes*/, std::string_view /*cmd*/, int /*number*/) override {}
  virtual void Send(int /*cmd*/, int /*number*/, std::string_view /*bytes*/) {}
  /// Writes bytes as they are, or drops them when not connected.
  void Send(std::string_view bytes, int index, int length);

  /// Raises CONNECT_CLOSE at once, and then removes every handler. It can connect again.
  void Close() override;
  void Update() override;
  void Destroy() override;

 protected:
  virtual void Ping();
  virtual void SendPing() {}

  /// Whether it has been certified, and its handlers are yet to be told.
  bool IsCertifyUntold() const;
  /// While true, nothing more is read from the socket, so that the server's sending is slowed by
  /// TCP itself. Asked on the receiving thread after each message.
  virtual bool IsReceiveQueueFull() const { return false; }
  /// Reads on once the queue has room again. Main thread.
  void ResumeReceiving();
  /// Drops what was received and not handed over, when Close has stopped the receiving.
  virtual void DropReceived() {}
  static bool IsDebugLogged();

  DeferredEvents deferredEvents_;
  std::atomic<int64_t> pingDelayTime = 0;
  Ref<INetProxy> netProxy;

 private:
  friend class FrameReceiver;

  void OpenSocket();
  void ReleaseSocket();
  void StartConnectTimer();
  void CancelConnectTimer();
  void OnConnected();
  void FailConnect();
  void AwaitAnswer();
  void StopAwaitingAnswer(bool isOver);

  const std::string host_;
  std::shared_ptr<IProxySocket> Socket;
  std::shared_ptr<FrameReceiver> receiver_;
  // The receiving thread reads these three, which are set only while there is none.
  std::string mAddress;
  int mPort;
  std::string connectTimerName_;

  std::string mConnectTimerKey;  ///< empty unless the time-out is pending
  std::optional<PendingWork> pacing_;
  // Until as many frames have arrived as messages went since the last time that they had, or
  // for mConnectTimeOut seconds of unscaled time after the last, the answers that the game may be
  // waiting for keep the frames paced to real time, as a connect does.
  std::optional<PendingWork> answerPacing_;
  int64_t answersAwaited_ = 0;
  int64_t framesBeforeAnswers_ = 0;
  float answerAwaitedSince_ = 0;
  std::atomic<int64_t> framesReceived_ = 0;
  int64_t lastPingTime = 0;

  std::atomic<bool> isConnecting_ = false;  ///< neither certified nor failed yet
  std::atomic<bool> mIsClose = false;
  std::atomic<bool> mIsConnect = false;
  std::atomic<bool> mIsCertify = false;
  mutable std::mutex certifyLock_;  // keeps mIsCertify and its event together
};

}  // namespace ostrel::net

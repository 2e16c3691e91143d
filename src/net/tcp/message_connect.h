#pragma once

#include <deque>
#include <mutex>
#include <optional>
#include <string>

#include "base/backlog.h"
#include "net/bytes/byte_buffer.h"
#include "net/tcp/tcp_connect.h"

namespace ostrel::net {

/// A connection whose bodies are messages: a command, a serial number and what a class below puts
/// behind them. It queues them as they arrive and hands them over in its step, to the net proxy or
/// as CONNECT_DATA_BROADCAST. Close drops the queue, so that each connect's handlers hear only
/// its own messages, and none before its CONNECT_CERTIFY_OK.
class MessageConnect : public TcpConnect {
  OSTREL_CLASS(MessageConnect, TcpConnect, "")

 public:
  static constexpr int DEFAULT_WAIT_BC_QUEUE_SIZE = 20;
  static constexpr int DEFAULT_BC_SIZE = 10;
  static constexpr std::string_view PING_CMD = "myping";

  /// How many messages are expected to wait. It limits nothing; the backlog's bounds do: while
  /// more wait, the socket is not read, so that a server that sends faster than the messages are
  /// handed over is slowed, and loses nothing.
  int mWaitBcSize = DEFAULT_WAIT_BC_QUEUE_SIZE;
  /// The messages handed over in one step; when negative, all that are waiting.
  int mBcSize = DEFAULT_BC_SIZE;

  void Update() override;

 protected:
  struct WaitBcStruct {
    std::string mCmd;
    int mNumber = 0;
    std::string payload = {};
  };

  struct Seeds {
    int32_t send;
    int32_t receive;
  };

  using TcpConnect::TcpConnect;

  static Seeds ReadSeeds(const OptionalText& certifyBody);
  static std::string ReadCmd(ByteBuffer& body);
  void Enqueue(WaitBcStruct message);

  /// Starts the send buffer over with a frame's length, command and number, for `rest` more bytes.
  /// Logs a message that the length fields cannot express, and returns false.
  bool BeginFrame(std::string_view cmd, int number, size_t rest);
  /// Takes an empty one too.
  void SendFrame(std::string_view frame);

  ByteBuffer mSendBuffer;

 private:
  bool IsReceiveQueueFull() const override;
  void DropReceived() override;
  size_t CountToHandOver();
  std::optional<WaitBcStruct> Dequeue();
  bool IsConsumedByProxy(const WaitBcStruct& message);

  static size_t SizeOf(const WaitBcStruct& message);

  mutable std::mutex mWaitBcQueueLock;
  std::deque<WaitBcStruct> mWaitBcQueue;
  Backlog backlog_;
};

/// The connection with plain bodies: command, unsigned serial number, payload.
class NormalErlTcpConnect : public MessageConnect {
  OSTREL_CLASS(NormalErlTcpConnect, MessageConnect, "")

 public:
  NormalErlTcpConnect(std::string address, int port);

  /// Takes the next of 0, -1 ... -32767, which all connections of this class share.
  int GetSerialNumber();

  void Certify(const OptionalText& bytes) override;
  void UnPack(ByteBuffer& body) override;
  using TcpConnect::Send;
  void Send(std::string_view bytes, std::string_view cmd, int number) override;
  /// The whole frame, good until the next one; empty for a message that is too long.
  std::string_view Pack(std::string_view bytes, std::string_view cmd, int number);

 protected:
  /// The reply arrives as an ordinary message.
  void SendPing() override;

 private:
  static inline int SERIAL_NUMBER = 0;
};

}  // namespace ostrel::net

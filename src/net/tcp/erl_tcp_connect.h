#pragma once

#include <atomic>
#include <mutex>
#include <optional>

#include "base/deflate.h"
#include "net/tcp/message_connect.h"
#include "net/tcp/pk_code_utils.h"

namespace ostrel::net {

/// The connection with flagged bodies: command, signed serial number, flags, checksum, payload. The
/// payload may be compressed, and with the checksum scrambled. It measures the heartbeat's round
/// trip.
class ErlTcpConnect : public MessageConnect {
  OSTREL_CLASS(ErlTcpConnect, MessageConnect, "")

 public:
  // The bits of the flag byte.
  static constexpr int kScrambled = 8;
  static constexpr int kChecksummed = 4;
  static constexpr int kCompressed = 2;

  /// The most bytes that one compressed payload may inflate to: 4 MiB, 64 times a whole frame. A
  /// message that would inflate to more is a bad message: the receiving stops with a warning, as
  /// for bad compressed data. It bounds what one message costs the receiving thread, the queue
  /// and Lua.
  static inline std::atomic<int64_t> MAX_INFLATED_SIZE = 4 << 20;

  ErlTcpConnect(std::string address, int port);

  /// Takes the next of -2, -3 ... -32768, which all connections of this class share.
  int GetSerialNumber();

  // What a Send without flags does.
  void SetDefCode(bool isCode) { mDefCode = isCode; }
  void SetDefCrc(bool isCrc) { mDefCrc = isCrc; }
  void SetDefCompress(bool isCompress) { mDefCompress = isCompress; }

  void Certify(const OptionalText& bytes) override;
  void UnPack(ByteBuffer& body) override;
  using TcpConnect::Send;
  void Send(std::string_view bytes, std::string_view cmd, int number) override;
  void Send(std::string_view bytes, std::string_view cmd, int number, bool isCode, bool isCrc,
            bool isCompress);
  /// The whole frame, good until the next one; empty for a message that is too long.
  virtual std::string_view Pack(std::string_view bytes, std::string_view cmd, int number,
                                bool isCode, bool isCrc, bool isCompress);
  void Close() override;

 protected:
  void SendPing() override;

 private:
  /// Applies a key to what `buffer` holds from `start` on.
  void Scramble(KeyStream& keys, ByteBuffer& buffer, int start);
  std::string_view Compress(std::string_view bytes);
  std::string Decompress(std::string_view bytes);

  static inline int SERIAL_NUMBER = -1;

  bool mDefCode = true;
  bool mDefCrc = true;
  bool mDefCompress = true;

  std::mutex keyLock_;  // either thread may certify
  KeyStream mSendPkCode;
  KeyStream mReceivePkCode;

  std::optional<Deflater> mCompressBuffer;  // of the main thread
  std::string mCompressMemoryBuffer;
  std::mutex mDecompressLock;
  std::optional<Inflater> mDeCompressBuffer;
  int64_t inflateLimit_ = 0;  ///< mDeCompressBuffer's

  std::atomic<int> PingNumber = -32769;  // at first no 16-bit number
  std::atomic<int64_t> PingStartTime = 0;
};

}  // namespace ostrel::net

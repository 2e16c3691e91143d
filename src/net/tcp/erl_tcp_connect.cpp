/*
 * Packs outgoing messages into flagged frames and undoes that for the bodies that arrive. Pack
 * compresses, then checksums, then scrambles, and UnPack goes the other way, guided by the flag
 * byte. Certify seeds one key for each direction. Unpacking may run on a worker while the main
 * thread sends or closes, so locks guard the keys and the inflater.
 */
#include "net/tcp/erl_tcp_connect.h"

#include <algorithm>

#include "base/clock.h"
#include "core/log/log.h"
#include "reflect/type_builder.h"

namespace ostrel::net {
namespace {

constexpr size_t kMinCompressedLength = 32;
constexpr int kChecksumLength = 4;

}  // namespace

ErlTcpConnect::ErlTcpConnect(std::string address, int port)
    : MessageConnect(std::move(address), port) {}

int ErlTcpConnect::GetSerialNumber() {
  // After -32768 the counter restarts, and the next number is -2 again, which keeps it within a
  // signed 16-bit field.
  if (SERIAL_NUMBER < -32767) SERIAL_NUMBER = -1;
  return --SERIAL_NUMBER;
}

void ErlTcpConnect::Certify(const OptionalText& bytes) {
  const Seeds seeds = ReadSeeds(bytes);
  {
    const std::lock_guard lock(keyLock_);
    mSendPkCode.Seed(seeds.send);
    mReceivePkCode.Seed(seeds.receive);
  }
  TcpConnect::Certify(bytes);
}

void ErlTcpConnect::UnPack(ByteBuffer& body) {
  WaitBcStruct message{ReadCmd(body), body.ReadShort()};
  const int flags = body.ReadUnsignedByte();
  // Works in place and before the checksum and payload are read, since both lie in the scrambled
  // part.
  if (flags & kScrambled) Scramble(mReceivePkCode, body, body.GetPosition());
  // The number alone makes it the heartbeat's reply, whatever its command.
  if (message.mNumber == PingNumber) {
    pingDelayTime = UnixMilliseconds() - PingStartTime;
    return deferredEvents_.Raise(EventNumberUtils::CONNECT_PING_BROADCAST());
  }
  // Servers rely on the checksum not being compared.
  if (flags & kChecksummed) body.Take(kChecksumLength);
  message.payload = flags & kCompressed ? Decompress(body.Unread()) : body.ToArray();
  if (!RECIVE_BREAK) Enqueue(std::move(message));
}

void ErlTcpConnect::Send(std::string_view bytes, std::string_view cmd, int number) {
  Send(bytes, cmd, number, mDefCode, mDefCrc, mDefCompress);
}

void ErlTcpConnect::Send(std::string_view bytes, std::string_view cmd, int number, bool isCode,
                         bool isCrc, bool isCompress) {
  if (!SEND_BREAK) SendFrame(Pack(bytes, cmd, number, isCode, isCrc, isCompress));
}

std::string_view ErlTcpConnect::Pack(std::string_view bytes, std::string_view cmd, int number,
                                     bool isCode, bool isCrc, bool isCompress) {
  // The flag byte follows this result and not isCompress: 31 bytes go out plain with kCompressed
  // clear, even when compression was asked for.
  const bool compresses = isCompress && bytes.size() >= kMinCompressedLength;
  const std::string_view payload = compresses ? Compress(bytes) : bytes;
  // The flag byte counts too: 100 plain bytes with a checksum announce 1 + 4 + 100 = 105.
  if (!BeginFrame(cmd, number, 1 + (isCrc ? kChecksumLength : 0) + payload.size())) return {};
  mSendBuffer.WriteByte((isCode ? kScrambled : 0) | (isCrc ? kChecksummed : 0) |
                        (compresses ? kCompressed : 0));
  const int behindFlags = mSendBuffer.GetTop();
  // Covers the payload as it is sent, so after compression but before scrambling.
  if (isCrc) mSendBuffer.WriteInt(static_cast<int32_t>(ChecksumUtil::Adler32(payload)));
  mSendBuffer.WriteBytes(payload);
  // Starts behind the flag byte, which must stay readable because it tells the receiver whether to
  // unscramble.
  if (isCode) Scramble(mSendPkCode, mSendBuffer, behindFlags);
  return mSendBuffer.Unread();
}

void ErlTcpConnect::Scramble(KeyStream& keys, ByteBuffer& buffer, int start) {
  const std::lock_guard lock(keyLock_);
  keys.Apply(Slice(buffer.GetArray(), start, buffer.GetTop() - start));
}

std::string_view ErlTcpConnect::Compress(std::string_view bytes) {
  if (!mCompressBuffer) mCompressBuffer.emplace();
  mCompressMemoryBuffer.clear();
  mCompressBuffer->Compress(bytes, mCompressMemoryBuffer);
  return mCompressMemoryBuffer;
}

std::string ErlTcpConnect::Decompress(std::string_view bytes) {
  const std::lock_guard lock(mDecompressLock);
  const int64_t limit = std::max<int64_t>(MAX_INFLATED_SIZE, 0);
  // The limit is fixed when an inflater is made, so a changed MAX_INFLATED_SIZE takes effect by
  // replacing it at the next compressed message. A negative setting counts as 0.
  if (!mDeCompressBuffer || inflateLimit_ != limit) {
    mDeCompressBuffer.emplace(static_cast<size_t>(limit));
    inflateLimit_ = limit;
  }
  return mDeCompressBuffer->Decompress(bytes);
}

void ErlTcpConnect::SendPing() {
  if (IsDebugLogged()) Log::Debug("ping");
  PingStartTime = UnixMilliseconds();
  // Time and number are both set before the frame leaves, because the reply may be unpacked on
  // another thread before Send returns.
  PingNumber = GetSerialNumber();
  Send(ByteBuffer::EMPTY_ARRAY, PING_CMD, PingNumber);
  DispatchEvent(EventNumberUtils::CONNECT_PING_SEND(), {});
}

void ErlTcpConnect::Close() {
  // Keeps this object alive to the end, as the members below are still used after the base class
  // has closed.
  const Ref self(this);
  TcpConnect::Close();
  mCompressBuffer.reset();
  // The swap gives the memory back, where clear() could keep the capacity.
  std::string().swap(mCompressMemoryBuffer);
  // Waits for a Decompress that is still running, so its inflater is not destroyed under it.
  const std::lock_guard lock(mDecompressLock);
  mDeCompressBuffer.reset();
}

void ErlTcpConnect::Describe(TypeBuilder<ErlTcpConnect>& type) {
  using Text = std::string_view;
  type.StaticField("MAX_INFLATED_SIZE", &MAX_INFLATED_SIZE)
      .Property("SerialNumber", &ErlTcpConnect::GetSerialNumber)
      .Property("DefCode", nullptr, &ErlTcpConnect::SetDefCode)
      .Property("DefCrc", nullptr, &ErlTcpConnect::SetDefCrc)
      .Property("DefCompress", nullptr, &ErlTcpConnect::SetDefCompress)
      .Method("Send", Overload<Text, Text, int, bool, bool, bool>(&ErlTcpConnect::Send));
}

}  // namespace ostrel::net

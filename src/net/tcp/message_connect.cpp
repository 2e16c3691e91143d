/*
 * Carries messages between the main thread and the receiving thread, and frames those that go out.
 * The receiving thread decodes a body in UnPack and puts it into a locked queue; Update takes a
 * limited number out, offers each to the net proxy and broadcasts what the proxy leaves. The
 * backlog is charged for a message when it is queued and credited when it leaves, by the same
 * measure. On the way out, BeginFrame writes the header into one reused buffer, the class below
 * adds its payload, and SendFrame passes the bytes on.
 */
#include "net/tcp/message_connect.h"

#include <algorithm>

#include "core/log/log.h"
#include "reflect/type_builder.h"

namespace ostrel::net {
namespace {

// A command's length travels in one byte and a body's in two, which sets both limits.
constexpr size_t kMaxCmdLength = 255;
constexpr size_t kMaxBodyLength = 65535;

}  // namespace

MessageConnect::Seeds MessageConnect::ReadSeeds(const OptionalText& certifyBody) {
  const std::string body = certifyBody.value_or("");
  return {BytesUtils::ReadInt(body, 0, false), BytesUtils::ReadInt(body, 4, false)};
}

std::string MessageConnect::ReadCmd(ByteBuffer& body) {
  return BytesUtils::ReadUtf(body.Take(body.ReadUnsignedByte()));
}

bool MessageConnect::BeginFrame(std::string_view cmd, int number, size_t rest) {
  // Counts the command's length byte, the command, the two-byte number and the payload, but not
  // the frame's own length field. A ping has 1 + 6 + 2 + 0 = 9, and takes 11 bytes on the wire.
  const size_t bodyLength = 1 + cmd.size() + 2 + rest;
  if (cmd.size() > kMaxCmdLength || bodyLength > kMaxBodyLength) {
    Log::Error("消息过长，已丢弃", "cmd", cmd, "length", bodyLength);
    return false;
  }
  mSendBuffer.Clear();
  mSendBuffer.SetCapacity(2 + static_cast<int>(bodyLength));
  mSendBuffer.WriteShort(static_cast<int>(bodyLength));
  mSendBuffer.WriteByte(static_cast<int>(cmd.size()));
  mSendBuffer.WriteBytes(cmd);
  mSendBuffer.WriteShort(number);
  return true;
}

void MessageConnect::SendFrame(std::string_view frame) {
  // Pack returns an empty view for a message it refuses, so a refusal ends here.
  if (frame.empty()) return;
  // A debug line may reach a script's logger, which could pack another message over this one.
  const std::string copy(IsDebugLogged() ? frame : "");
  Send(copy.empty() ? frame : copy, 0, static_cast<int>(frame.size()));
}

// Depends on the text lengths alone, so a message measures the same when it is queued and when it
// leaves.
size_t MessageConnect::SizeOf(const WaitBcStruct& message) {
  return sizeof message + message.mCmd.size() + message.payload.size();
}

void MessageConnect::Enqueue(WaitBcStruct message) {
  const std::lock_guard lock(mWaitBcQueueLock);
  // Must precede the push, which moves the strings out of the message.
  backlog_.Add(SizeOf(message));
  mWaitBcQueue.push_back(std::move(message));
}

std::optional<MessageConnect::WaitBcStruct> MessageConnect::Dequeue() {
  const std::lock_guard lock(mWaitBcQueueLock);
  // A handler may have closed and connected again meanwhile, and the next connect certified.
  if (mWaitBcQueue.empty() || IsCertifyUntold()) return std::nullopt;
  WaitBcStruct message = std::move(mWaitBcQueue.front());
  mWaitBcQueue.pop_front();
  backlog_.Take(SizeOf(message));
  return message;
}

bool MessageConnect::IsReceiveQueueFull() const { return backlog_.IsFull(); }

void MessageConnect::DropReceived() {
  const std::lock_guard lock(mWaitBcQueueLock);
  for (const WaitBcStruct& message : mWaitBcQueue) backlog_.Take(SizeOf(message));
  mWaitBcQueue.clear();
}

// Fixes the step's quota before any handler runs; what arrives meanwhile waits for a later step.
// With 25 waiting, an mBcSize of 10 gives 10, 0 gives none and -1 gives 25.
size_t MessageConnect::CountToHandOver() {
  const std::lock_guard lock(mWaitBcQueueLock);
  // No message overtakes CONNECT_CERTIFY_OK, however fast it has followed the certify frame.
  if (mWaitBcQueue.empty() || IsCertifyUntold()) return 0;
  return mBcSize < 0 ? mWaitBcQueue.size() : std::min<size_t>(mWaitBcQueue.size(), mBcSize);
}

void MessageConnect::Update() {
  const Ref self(this);
  TcpConnect::Update();
  // Handlers run outside the lock: one that closes waits for the receiving thread, which needs it.
  for (size_t left = CountToHandOver(); left > 0; --left) {
    std::optional<WaitBcStruct> message = Dequeue();
    // A handler that closed the connection has emptied the queue, so fewer may be left than were
    // counted.
    if (!message) break;
    if (IsConsumedByProxy(*message)) continue;
    // The strings are moved only now, because the proxy had to see them whole.
    const Value arguments[] = {std::move(message->mCmd), message->mNumber,
                               std::move(message->payload)};
    DispatchEvent(EventNumberUtils::CONNECT_DATA_BROADCAST(), arguments);
  }
  ResumeReceiving();
}

bool MessageConnect::IsConsumedByProxy(const WaitBcStruct& message) {
  // Holds the proxy for the whole call, even if it has itself replaced through SetNetProxy.
  const Ref<INetProxy> proxy = netProxy;
  try {
    return proxy && proxy->Recive(message.mCmd, message.mNumber, message.payload);
  } catch (const std::exception& error) {
    Log::Error(error, "INetProxy.Recive", message.mCmd, message.mNumber);
    // A proxy that throws has not consumed the message, so the handlers still get it.
    return false;
  }
}

void MessageConnect::Describe(TypeBuilder<MessageConnect>& type) {
  type.Constant("DEFAULT_WAIT_BC_QUEUE_SIZE", DEFAULT_WAIT_BC_QUEUE_SIZE)
      .Constant("DEFAULT_BC_SIZE", DEFAULT_BC_SIZE)
      .Constant("PING_CMD", PING_CMD)
      .Field("WaitBcSize", &MessageConnect::mWaitBcSize)
      .Field("BcSize", &MessageConnect::mBcSize);
}

NormalErlTcpConnect::NormalErlTcpConnect(std::string address, int port)
    : MessageConnect(std::move(address), port) {}

int NormalErlTcpConnect::GetSerialNumber() {
  // After -32767 has been handed out the counter stands at -32768, so the next call starts again
  // from 0.
  if (SERIAL_NUMBER < -32767) SERIAL_NUMBER = 0;
  return SERIAL_NUMBER--;
}

void NormalErlTcpConnect::Certify(const OptionalText& bytes) {
  ReadSeeds(bytes);  // they must be there, although nothing is scrambled
  TcpConnect::Certify(bytes);
}

void NormalErlTcpConnect::UnPack(ByteBuffer& body) {
  // A braced list is evaluated from left to right, and the parse relies on that: command, number,
  // then whatever remains.
  Enqueue({ReadCmd(body), body.ReadUnsignedShort(), body.ToArray()});
}

void NormalErlTcpConnect::Send(std::string_view bytes, std::string_view cmd, int number) {
  if (!SEND_BREAK) SendFrame(Pack(bytes, cmd, number));
}

std::string_view NormalErlTcpConnect::Pack(std::string_view bytes, std::string_view cmd,
                                           int number) {
  if (!BeginFrame(cmd, number, bytes.size())) return {};
  mSendBuffer.WriteBytes(bytes);
  return mSendBuffer.Unread();
}

void NormalErlTcpConnect::SendPing() {
  if (IsDebugLogged()) Log::Debug("ping");
  // The serial number is taken before Send looks at SEND_BREAK, so a dropped ping uses one up too.
  Send(ByteBuffer::EMPTY_ARRAY, PING_CMD, GetSerialNumber());
}

void NormalErlTcpConnect::Describe(TypeBuilder<NormalErlTcpConnect>& type) {
  type.Property("SerialNumber", &NormalErlTcpConnect::GetSerialNumber);
}

}  // namespace ostrel::net

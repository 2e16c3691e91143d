#include "net/http/http_connect.h"

#include <algorithm>
#include <array>

#include "base/clock.h"
#include "base/scope_exit.h"
#include "base/url.h"
#include "base/workers.h"
#include "core/log/log.h"
#include "core/utils/text_utils.h"
#include "engine/device/web_request.h"
#include "net/tcp/pk_code_utils.h"
#include "reflect/type_builder.h"

namespace ostrel::net {
namespace {

using Entry = HttpConnect::Entry;

/// Each busy slot takes a thread.
constexpr int kMaxParallelSize = 1024;

bool IsDebugLogged() { return HttpConnect::DEBUG_LOG && Log::IsDebug(); }

std::string EntryText(std::string_view connectionText, const Entry* entry) {
  if (!entry) return fmt::format("{}, entry=null", connectionText);
  return fmt::format("{0}, cmd={1}, number={2}, entry={3}-{4}", connectionText, entry->cmd,
                     entry->number, entry->uuid, entry->state.load());
}

/// `subject` is the text of a connection or of an entry.
std::string ErrorText(const std::exception& error, std::string_view subject) {
  return fmt::format("{0}[{1}], {2}", ErrorTypeName(error), error.what(), subject);
}

void LogBytes(const char* text, const Entry& entry, std::string_view bytes) {
  if (!IsDebugLogged()) return;
  Log::Debug(text, EntryText(entry.connectionText, &entry), "长度", bytes.size(), "数据",
             TextUtils::ToString(bytes));
}

}  // namespace

void Entry::Init(std::string command, int requestNumber, std::string bytes) {
  cmd = std::move(command);
  number = requestNumber;
  sBytes = std::move(bytes);
  AddState(INITED);
}

void Entry::Read(HttpResponse& stream) {
  // An endless answer fails like a broken one, before it can fill the memory, and one that
  // announces too much fails before any of it is read.
  engine::WebRequest::RefuseBodyPast(std::min(bodyLimit, heldLimit),
                                     stream.ContentLength().value_or(0));
  std::array<char, 256> mRead;
  for (int64_t total = 0; const size_t count = stream.Read(mRead);) {
    total += static_cast<int64_t>(count);
    engine::WebRequest::RefuseBodyPast(bodyLimit, total);
    Hold(static_cast<int64_t>(count));
    rBuffer.WriteBytes({mRead.data(), count});
  }
  AddState(RECIVEBODY);
}

void Entry::Hold(int64_t bytes) {
  if (held->fetch_add(bytes) + bytes > heldLimit) {
    held->fetch_sub(bytes);
    Throw(ErrorKind::InvalidData,
          fmt::format("the replies of the connection would hold more than {} bytes", heldLimit));
  }
  heldHere += bytes;
}

void Entry::DropBuffer() {
  // A small buffer is kept for the next reply, a large one not for good.
  constexpr int kKeptCapacity = 64 * 1024;
  if (rBuffer.Capacity() > kKeptCapacity) rBuffer = ByteBuffer();
  rBuffer.Clear();
}

void Entry::LetGoOfReply() {
  DropBuffer();
  std::string().swap(rBytes);
  if (held) held->fetch_sub(std::exchange(heldHere, 0));
}

void Entry::Clear() {
  state = 0;
  cmd.clear();
  number = 0;
  sBytes.clear();
  request = Cancellation();
  starttime = 0;
  LetGoOfReply();
}

HttpConnect::HttpConnect(std::string address) : Address(std::move(address)) {}

bool HttpConnect::GetIsIdea() const {
  return !slots_ || (slots_->mWaitingQueue.empty() && slots_->stragglers.empty() &&
                     std::ranges::none_of(slots_->mPool, &Entry::IsNoIdea));
}

int HttpConnect::GetConnectTimeOut() const { return mConnectTimeOut / 1000; }

void HttpConnect::SetConnectTimeOut(float seconds) {
  mConnectTimeOut = Truncate<int>(seconds * 1000);
}

std::string HttpConnect::ToString() const {
  const std::string text = fmt::format("address={0}, timeout={1}, parallel={2}, connected={3}",
                                       Address, mConnectTimeOut, ParallelSize, BoolText(IsCertify));
  if (!slots_) return text;
  return fmt::format("{}, waiting={}, runing={}/{}", text, slots_->mWaitingQueue.size(),
                     slots_->mPool.size() - slots_->mIdlePool.size(), slots_->mPool.size());
}

bool HttpConnect::RefuseWhenClosed(const char* warning) const {
  if (IsClose) Log::Warning(warning, ToString());
  return IsClose;
}

void HttpConnect::BeginConnect() {
  if (RefuseWhenClosed("连接已销毁")) return;
  if (IsDebugLogged()) Log::Debug("开始建立连接", ToString());
  try {
    // Every request under way has been promised an event, so a second call keeps them.
    if (!slots_) BuildSlots();
    BeginConnect([this] { OnConnected(); }, [this] { OnConnectFailed(); });
  } catch (const std::exception& error) {
    Log::Warning("建立连接异常", ErrorText(error, ToString()));
    OnConnectFailed();
  }
}

void HttpConnect::BeginConnect(const std::function<void()>& onSucceed,
                               const std::function<void()>&) {
  onSucceed();
}

void HttpConnect::BuildSlots() {
  if (ParallelSize < 0 || ParallelSize > kMaxParallelSize) {
    Throw(ErrorKind::Argument, fmt::format("ParallelSize must be 0 to {}", kMaxParallelSize));
  }
  slots_.emplace();
  for (int uuid = 1; uuid <= ParallelSize; ++uuid) {
    slots_->mIdlePool.push_back(slots_->mPool.emplace_back(NewEntry(uuid)));
  }
}

void HttpConnect::OnConnected() {
  if (IsClose) return;
  Log::Info("建立连接成功", ToString());
  IsConnect = true;
  deferredEvents_.Raise(EventNumberUtils::CONNECT_OK());
}

void HttpConnect::OnConnectFailed() {
  if (IsClose) return;
  Log::Warning("建立连接失败", ToString());
  deferredEvents_.Raise(EventNumberUtils::CONNECT_FAIL());
}

void HttpConnect::Certify(const OptionalText&) {
  if (RefuseWhenClosed()) return;
  Log::Info("连接认证成功", ToString());
  IsCertify = true;
  deferredEvents_.Raise(EventNumberUtils::CONNECT_CERTIFY_OK());
}

void HttpConnect::Send(std::string_view bytes, std::string_view cmd, int number) {
  if (RefuseWhenClosed()) return;
  if (!slots_) Throw(ErrorKind::InvalidOperation, "BeginConnect must come before Send");
  WaitEntry waiting{std::string(cmd), number, std::string(bytes)};
  if (slots_->mWaitingQueue.empty() && !slots_->mIdlePool.empty()) return Start(std::move(waiting));
  slots_->mWaitingQueue.push_back(std::move(waiting));
}

std::shared_ptr<Entry> HttpConnect::NewEntry(int uuid) { return std::make_shared<Entry>(uuid); }
std::string HttpConnect::GetUrl(std::string_view, int, std::string_view) const { return Address; }
std::string HttpConnect::Pack(std::string bytes, const Entry&) const { return bytes; }
std::string HttpConnect::UnPack(ByteBuffer& buffer, const Entry&) const { return buffer.ToArray(); }

void HttpConnect::Start(WaitEntry waiting) {
  const std::shared_ptr<Entry> entry = std::move(slots_->mIdlePool.front());
  slots_->mIdlePool.pop_front();
  entry->AddState(Entry::GETED);
  entry->Init(std::move(waiting.cmd), waiting.number, std::move(waiting.bytes));
  entry->connectionText = ToString();
  entry->bounds = RequestBounds();
  entry->bodyLimit = engine::WebRequest::defaultBodyLimit;
  entry->heldLimit = MaxHeldBytes;
  entry->held = heldBytes_;
  entry->slotTakenAt = MonotonicSeconds();
  entry->hasWorker = true;
  Workers::Run([self = Ref(this), entry]() mutable {
    self->RunRequest(*entry);
    entry->hasWorker = false;
    MainThread::Post([releasedThere = std::move(self)] {});
  });
}

// The main thread times out a request only until its response starts; these bound the rest, so
// that a server that stalls or trickles cannot hold a slot for good, while an honest reply that
// announces its length has the time that the length takes at the floor.
HttpBounds HttpConnect::RequestBounds() const {
  const HttpBounds floor{
      .floor = static_cast<double>(MIN_SPEED), .span = MinSpeedSpan, .followsAnnouncedSize = true};
  const double timeout = mConnectTimeOut / 1000.0;
  HttpBounds bounds = floor.WithTimeout(timeout);
  // A script that gives a slow server longer to answer keeps that time.
  bounds.deadline = Deadline > 0 ? std::max(Deadline, timeout) : 0;
  return bounds;
}

void HttpConnect::RunRequest(Entry& entry) const {
  try {
    if (std::optional<HttpRequest> request = SendStep(entry))
      ResponseStep(entry, *std::move(request));
  } catch (...) {
    // Even a failure to report a failure (a log that throws) ends the request, or its slot would
    // be held for good and its caller never answered.
    entry.LetGoOfReply();
    entry.AddState(Entry::ABORT);
  }
}

std::optional<HttpRequest> HttpConnect::SendStep(Entry& entry) const {
  try {
    entry.request.ThrowIfCancelled();
    HttpRequest request{.url = GetUrl(entry.cmd, entry.number, entry.sBytes),
                        .method = "POST",
                        // Servers expect this type, although the body is the bytes as they are.
                        .headers = {{"Content-Type", "multipart/form-data"}},
                        .body = Pack(std::move(entry.sBytes), entry),
                        .bounds = entry.bounds,
                        .cancellation = entry.request};
    entry.AddState(Entry::READYSEND);
    LogBytes("发送数据", entry, request.body);
    if (!IsHttpAddress(request.url)) Throw(ErrorKind::Argument, "the address is not http or https");
    entry.starttime = UnixMilliseconds();
    entry.AddState(Entry::SENDED);
    return request;
  } catch (const std::exception& error) {
    Fail(entry, "发送异常", error);
    return std::nullopt;
  }
}

void HttpConnect::ResponseStep(Entry& entry, HttpRequest request) const {
  try {
    HttpResponse response(std::move(request));
    entry.AddState(Entry::RECIVEING);
    if (!response.IsSuccess()) Throw(ErrorKind::Network, response.StatusLine());
    ReadResponse(entry, response);
    entry.AddState(Entry::DONE);
  } catch (const std::exception& error) {
    Fail(entry, "获取数据异常中断", error);
  }
}

void HttpConnect::ReadResponse(Entry& entry, HttpResponse& response) const {
  try {
    entry.Read(response);
    LogBytes("接收到数据", entry, entry.rBuffer.Unread());
    entry.rBytes = UnPack(entry.rBuffer, entry);
    // The reply's share of what the connection holds stays with its unpacked bytes.
    entry.DropBuffer();
    entry.AddState(Entry::UNPACKED);
    LogBytes("处理后数据", entry, entry.rBytes);
  } catch (const std::exception& error) {
    Fail(entry, "接收数据异常", error);
  }
}

void HttpConnect::Fail(Entry& entry, const char* warning, const std::exception& error) const {
  // Only the end of the process has raised a flag that is new.
  const bool isQuitting = Cancellation().IsCancelled();
  if (!IsClose && !isQuitting) {
    Log::Warning(error, warning, ErrorText(error, EntryText(entry.connectionText, &entry)));
  }
  entry.LetGoOfReply();
  entry.AddState(Entry::ABORT);
}

// Any handler may close the connection, which drops the slots: hence the checks after each.
void HttpConnect::Update() {
  const Ref self(this);
  deferredEvents_.MoveTo(*this);
  BaseEvent::Update();
  if (!IsCertify || isDispatching_) return;
  DispatchResults();
  AbortTimedOut();
  StartWaiting();
}

void HttpConnect::DispatchResults() {
  isDispatching_ = true;
  const ScopeExit done([&] { isDispatching_ = false; });
  for (size_t i = 0; slots_ && i < slots_->mPool.size(); ++i) {
    const std::shared_ptr<Entry> entry = slots_->mPool[i];
    if (DispatchIfFinished(*entry) && slots_) Recycle(slots_->mPool[i]);
  }
  // A straggler's slot has gone to another request, so it is only dropped.
  for (size_t i = 0; slots_ && i < slots_->stragglers.size();) {
    const std::shared_ptr<Entry> entry = slots_->stragglers[i];
    if (!DispatchIfFinished(*entry)) {
      ++i;
    } else if (slots_) {
      slots_->stragglers.erase(slots_->stragglers.begin() + static_cast<ptrdiff_t>(i));
    }
  }
}

bool HttpConnect::DispatchIfFinished(Entry& entry) {
  const int state = entry.state;
  if (state & Entry::ABORT) {
    if (entry.number != 0) Dispatch(entry, R_TIMEOUT, BYTES_EMPTY);
  } else if (state & Entry::DONE) {
    Dispatch(entry, R_OK_, entry.rBytes);
  } else {
    return false;
  }
  return true;
}

void HttpConnect::Dispatch(Entry& entry, std::string_view status, std::string_view bytes) {
  try {
    if (IsDebugLogged()) Log::Debug("分发", status, EntryText(ToString(), &entry));
    const Value arguments[] = {status, entry.number, bytes};
    DispatchEvent(EventNumberUtils::CONNECT_DATA_BROADCAST(), arguments);
  } catch (const std::exception& error) {
    Log::Warning("分发异常", status, ErrorText(error, EntryText(ToString(), &entry)));
  }
}

void HttpConnect::Recycle(std::shared_ptr<Entry>& slot) {
  if (slot->hasWorker) {
    // The worker of an aborted request keeps the old entry, and so cannot spoil the next request.
    slot = NewEntry(slot->uuid);
  } else {
    slot->Clear();
  }
  slots_->mIdlePool.push_back(slot);
}

void HttpConnect::AbortTimedOut() {
  if (!slots_) return;
  const int64_t now = UnixMilliseconds();
  for (const auto* list : {&slots_->mPool, &slots_->stragglers}) {
    for (const std::shared_ptr<Entry>& entry : *list) {
      // A response that has started is left to the limits of its worker.
      if (!entry->IsWaitRecive() || now < entry->starttime + mConnectTimeOut) continue;
      Log::Warning("连接请求超时", EntryText(ToString(), entry.get()));
      Abort(*entry);
    }
  }
}

void HttpConnect::Abort(Entry& entry) {
  if (IsDebugLogged()) Log::Debug("中断请求", EntryText(ToString(), &entry));
  try {
    entry.request.Cancel();
  } catch (const std::exception& error) {
    Log::Warning("中断请求异常", ErrorText(error, EntryText(ToString(), &entry)));
  }
  entry.AddState(Entry::ABORT);
}

// The rule of the remote pictures' straggler lane. The longest held go first: they are the
// likeliest to be slow.
void HttpConnect::MoveStragglers() {
  Slots& slots = *slots_;
  const double now = MonotonicSeconds();
  std::vector<std::shared_ptr<Entry>*> late;
  for (std::shared_ptr<Entry>& slot : slots.mPool) {
    const bool finished = slot->state & (Entry::DONE | Entry::ABORT);
    if (slot->IsNoIdea() && !finished && now - slot->slotTakenAt >= StragglerAfter) {
      late.push_back(&slot);
    }
  }
  std::ranges::sort(late, {},
                    [](const std::shared_ptr<Entry>* slot) { return (*slot)->slotTakenAt; });
  for (std::shared_ptr<Entry>* slot : late) {
    const bool othersWait = slots.mWaitingQueue.size() > slots.mIdlePool.size();
    if (!othersWait || std::ssize(slots.stragglers) >= StragglerCount) return;
    slots.stragglers.push_back(std::exchange(*slot, NewEntry((*slot)->uuid)));
    slots.mIdlePool.push_back(*slot);
  }
}

void HttpConnect::StartWaiting() {
  if (slots_) MoveStragglers();
  while (slots_ && !slots_->mWaitingQueue.empty() && !slots_->mIdlePool.empty()) {
    WaitEntry waiting = std::move(slots_->mWaitingQueue.front());
    slots_->mWaitingQueue.pop_front();
    Start(std::move(waiting));
  }
}

void HttpConnect::Close() {
  if (RefuseWhenClosed()) return;
  const Ref self(this);
  Log::Info("销毁连接", ToString());
  IsClose = true;
  IsConnect = false;
  IsCertify = false;
  const Slots dropped = std::exchange(slots_, std::nullopt).value_or(Slots());
  for (const auto* list : {&dropped.mPool, &dropped.stragglers}) {
    for (const std::shared_ptr<Entry>& entry : *list) {
      // A response that has started is given up too, or a stalled one would keep its worker.
      if (entry->hasWorker) Abort(*entry);
    }
  }
  DispatchEventSingle(EventNumberUtils::CONNECT_CLOSE(), self);
  Destroy();
}

void HttpConnect::Destroy() {
  deferredEvents_.Clear();
  BaseEvent::Destroy();
}

void HttpConnect::Describe(TypeBuilder<HttpConnect>& type) {
  type.Implements<IConnect>()
      .Constant("R_OK", R_OK_)
      .Constant("R_TIMEOUT", R_TIMEOUT)
      .Constant("BYTES_EMPTY", BYTES_EMPTY)
      .Constant("DEFAULT_PARALLEL_SIZE", DEFAULT_PARALLEL_SIZE)
      .Constant("DEFAULT_TIMEOUT", DEFAULT_TIMEOUT)
      .StaticField("DEBUG_LOG", &DEBUG_LOG)
      .StaticField("MIN_SPEED", &MIN_SPEED)
      .Field("ParallelSize", &HttpConnect::ParallelSize)
      .Property("ConnectTimeOut", &HttpConnect::GetConnectTimeOut, &HttpConnect::SetConnectTimeOut)
      .Property("Address", &HttpConnect::GetAddress)
      .Property("IsConnect", &HttpConnect::GetIsConnect)
      .Property("IsCertify", &HttpConnect::GetIsCertify)
      .Property("IsClose", &HttpConnect::GetIsClose)
      .Property("IsIdea", &HttpConnect::GetIsIdea)
      .Method("CanConnect", &HttpConnect::CanConnect)
      .Method("BeginConnect", Overload<>(&HttpConnect::BeginConnect))
      .Method("Certify", &HttpConnect::Certify)
      .Defaults(nullptr)
      .Method("Send", &HttpConnect::Send)
      .Method("Close", &HttpConnect::Close);
}

CodecHttpConnect::CodecHttpConnect(std::string address) : HttpConnect(std::move(address)) {}

void CodecHttpConnect::Certify(const OptionalText& pkcode) {
  {
    const std::lock_guard lock(keyLock_);
    mPkcode = pkcode;
  }
  HttpConnect::Certify(pkcode);
}

std::string CodecHttpConnect::Pack(std::string bytes, const Entry&) const {
  return Code(std::move(bytes));
}

std::string CodecHttpConnect::UnPack(ByteBuffer& buffer, const Entry&) const {
  return Code(buffer.ToArray());
}

std::string CodecHttpConnect::Code(std::string bytes) const {
  const std::lock_guard lock(keyLock_);
  PkCodeUtils::Code(bytes, 0, static_cast<int>(bytes.size()), mPkcode);
  return bytes;
}

void CodecHttpConnect::Describe(TypeBuilder<CodecHttpConnect>&) {}

}  // namespace ostrel::net

#pragma once

#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "base/http.h"
#include "core/events/base_event.h"
#include "net/bytes/byte_buffer.h"
#include "net/connect.h"
#include "net/deferred_events.h"

namespace ostrel::net {

/// A channel of requests to one HTTP address. Each Send is one POST, and comes back as
/// CONNECT_DATA_BROADCAST with R_OK or R_TIMEOUT, the caller's number and the response. Connecting
/// and certifying are local steps; results flow only once it is certified. Close is final.
///
/// It belongs to the main thread. A worker touches only its own Entry, and calls GetUrl, Pack and
/// UnPack.
class HttpConnect : public BaseEvent, public IConnect {
  OSTREL_CLASS(HttpConnect, BaseEvent, "")

 public:
  /// Any successful status.
  static constexpr std::string_view R_OK_ = "200";
  /// Any failure.
  static constexpr std::string_view R_TIMEOUT = "408";
  static constexpr std::string_view BYTES_EMPTY = "";
  static constexpr int DEFAULT_PARALLEL_SIZE = 8;
  static constexpr int DEFAULT_TIMEOUT = 5000;
  static inline std::atomic<bool> DEBUG_LOG = true;
  // The settings below are read on the main thread as each request starts.

  /// The floor of every reply: one that brings fewer than `MIN_SPEED` bytes a second (Lua sees it)
  /// over any `MinSpeedSpan` seconds of waiting for it fails. 0 is no floor. The span is the one
  /// that every client shares and not `ConnectTimeOut`: a rate needs a window long enough to ride
  /// out a phone network's gusts, and the floor holds even where a script lifts the time-out.
  static inline int MIN_SPEED = static_cast<int>(HttpBounds::kFloor);
  static inline double MinSpeedSpan = HttpBounds::kSpan;
  /// The whole exchange of one request, in seconds, never shorter than its `ConnectTimeOut`: a
  /// reply that announces its length may take as long as the length takes at `MIN_SPEED` after the
  /// wait for the answer, if that is longer. 0 is no deadline.
  static inline double Deadline = 30;
  /// The most bytes that the replies of one connection hold together, in its slots and among its
  /// stragglers, until they are handed over: the reply that would pass it fails, as does one that
  /// announces more, or more than `WebRequest::defaultBodyLimit`, at its headers.
  static inline int64_t MaxHeldBytes = int64_t{64} << 20;
  /// A request that has held its slot `StragglerAfter` seconds while another waits gives the slot
  /// to the next and goes on beside the slots, among at most `StragglerCount` stragglers. So slow
  /// replies hold every slot only when more than `ParallelSize + StragglerCount` are under way.
  static inline double StragglerAfter = 3;
  static inline int StragglerCount = DEFAULT_PARALLEL_SIZE;

  /// A request slot. Its worker only adds bits to the state, and stores the result before DONE.
  struct Entry {
    enum State : int {
      GETED = 1,
      INITED = 2,
      READYSEND = 4,
      SENDED = 8,
      WAITRECIVE = GETED | INITED | READYSEND | SENDED,
      RECIVEING = 16,
      RECIVEHEAD = 32,
      RECIVEBODY = 64,
      UNPACKED = 128,
      DONE = 256,
      ABORT = 512,
    };

    explicit Entry(int slot) : uuid(slot) {}
    ~Entry() { LetGoOfReply(); }

    bool IsIdea() const { return state == 0; }
    bool IsNoIdea() const { return !IsIdea(); }
    bool IsWaitRecive() const { return state == WAITRECIVE; }
    bool IsState(int bits) const { return (state & bits) == bits; }
    void AddState(int bits) { state |= bits; }

    void Init(std::string command, int requestNumber, std::string bytes);
    void Read(HttpResponse& stream);
    void Clear();

    const int uuid;
    std::atomic<int> state = 0;
    std::string cmd;
    int number = 0;
    std::string sBytes;
    Cancellation request;
    std::atomic<int64_t> starttime = 0;
    ByteBuffer rBuffer;
    std::string rBytes;

    /// What the worker takes from the connection at the request's start: the text of its log
    /// lines, the bounds of the exchange, and the limits of the reply.
    std::string connectionText;
    HttpBounds bounds;
    int64_t bodyLimit = 0;
    int64_t heldLimit = 0;
    /// The bytes that the replies of the connection hold, and this one's share of them.
    std::shared_ptr<std::atomic<int64_t>> held;
    int64_t heldHere = 0;
    /// On the steady clock, for the straggler lane.
    double slotTakenAt = 0;
    std::atomic<bool> hasWorker = false;

    /// Frees the bytes of the response.
    void DropBuffer();
    /// Frees them and the unpacked ones, and their share of what the connection holds.
    void LetGoOfReply();

   private:
    void Hold(int64_t bytes);
  };

  explicit HttpConnect(std::string address);

  const std::string& GetAddress() const { return Address; }
  bool GetIsConnect() const { return IsConnect; }
  bool GetIsCertify() const { return IsCertify; }
  bool GetIsClose() const { return IsClose; }
  /// Whether no request is waiting or in flight.
  bool GetIsIdea() const;
  /// The seconds that a server has to start answering and that a response may pause; the whole
  /// exchange has `Deadline`, or this if longer. They read back as whole seconds.
  int GetConnectTimeOut() const;
  void SetConnectTimeOut(float seconds);

  /// How many slots the first BeginConnect makes.
  int ParallelSize = DEFAULT_PARALLEL_SIZE;

  bool CanConnect() const override { return true; }
  void BeginConnect() override;
  void Certify(const OptionalText& pkcode) override;
  /// An error before BeginConnect. A request numbered 0 fails silently.
  void Send(std::string_view bytes, std::string_view cmd, int number) override;
  /// Requests that are under way raise nothing.
  void Close() override;
  void Update() override;
  void Destroy() override;
  std::string ToString() const override;

 protected:
  virtual void BeginConnect(const std::function<void()>& onSucceed,
                            const std::function<void()>& onFailed);
  virtual std::shared_ptr<Entry> NewEntry(int uuid);
  virtual std::string GetUrl(std::string_view cmd, int number, std::string_view bytes) const;
  virtual std::string Pack(std::string bytes, const Entry& entry) const;
  virtual std::string UnPack(ByteBuffer& buffer, const Entry& entry) const;

 private:
  struct WaitEntry {
    std::string cmd;
    int number;
    std::string bytes;
  };

  /// What exists from BeginConnect to Close.
  struct Slots {
    std::deque<WaitEntry> mWaitingQueue;
    std::vector<std::shared_ptr<Entry>> mPool;
    std::deque<std::shared_ptr<Entry>> mIdlePool;
    /// Requests that gave their slot to the next, in the order in which they did.
    std::vector<std::shared_ptr<Entry>> stragglers;
  };

  bool RefuseWhenClosed(const char* warning = "连接已销毁,中断操作") const;
  void BuildSlots();
  void OnConnected();
  void OnConnectFailed();

  void Start(WaitEntry waiting);
  HttpBounds RequestBounds() const;
  // On a worker.
  void RunRequest(Entry& entry) const;
  std::optional<HttpRequest> SendStep(Entry& entry) const;
  void ResponseStep(Entry& entry, HttpRequest request) const;
  void ReadResponse(Entry& entry, HttpResponse& response) const;
  void Fail(Entry& entry, const char* warning, const std::exception& error) const;

  void DispatchResults();
  bool DispatchIfFinished(Entry& entry);
  void Dispatch(Entry& entry, std::string_view status, std::string_view bytes);
  void Recycle(std::shared_ptr<Entry>& slot);
  void AbortTimedOut();
  void Abort(Entry& entry);
  void MoveStragglers();
  void StartWaiting();

  const std::string Address;
  int mConnectTimeOut = DEFAULT_TIMEOUT;  ///< milliseconds
  bool IsConnect = false;
  bool IsCertify = false;
  std::atomic<bool> IsClose = false;
  bool isDispatching_ = false;
  std::optional<Slots> slots_;
  const std::shared_ptr<std::atomic<int64_t>> heldBytes_ =
      std::make_shared<std::atomic<int64_t>>(0);
  DeferredEvents deferredEvents_;
};

/// XORs requests and responses with the key given to Certify. Without a key every request fails.
class CodecHttpConnect : public HttpConnect {
  OSTREL_CLASS(CodecHttpConnect, HttpConnect, "")

 public:
  explicit CodecHttpConnect(std::string address);

  void Certify(const OptionalText& pkcode) override;

 protected:
  std::string Pack(std::string bytes, const Entry& entry) const override;
  std::string UnPack(ByteBuffer& buffer, const Entry& entry) const override;

 private:
  std::string Code(std::string bytes) const;

  mutable std::mutex keyLock_;
  OptionalText mPkcode;
};

}  // namespace ostrel::net

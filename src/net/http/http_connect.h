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
  /// The bounds of every request: `ConnectTimeOut` gives the wait for the answer, each pause of
  /// the body and the span of the floor; Lua sees the floor as `MIN_SPEED`, in bytes a second:
  /// a response that comes slower over a span fails, as one that stops for as long does. 0 is no
  /// floor.
  static inline SharedHttpBounds Bounds{HttpBounds{.floor = HttpBounds::kFloor}};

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

    /// For the worker's log lines, as of the request's start.
    std::string connectionText;
    /// The connection's time-out as of the request's start, in seconds.
    double timeout = 0;
    std::atomic<bool> hasWorker = false;
  };

  explicit HttpConnect(std::string address);

  const std::string& GetAddress() const { return Address; }
  bool GetIsConnect() const { return IsConnect; }
  bool GetIsCertify() const { return IsCertify; }
  bool GetIsClose() const { return IsClose; }
  /// Whether no request is waiting or in flight.
  bool GetIsIdea() const;
  /// The seconds that a server has to start answering, and that a response may pause or stay
  /// under MIN_SPEED; they read back as whole seconds.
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
  };

  bool RefuseWhenClosed(const char* warning = "连接已销毁,中断操作") const;
  void BuildSlots();
  void OnConnected();
  void OnConnectFailed();

  void Start(WaitEntry waiting);
  // On a worker.
  void RunRequest(Entry& entry) const;
  std::optional<HttpRequest> SendStep(Entry& entry) const;
  static void SetTimeLimits(HttpRequest& request, double seconds);
  void ResponseStep(Entry& entry, HttpRequest request) const;
  void ReadResponse(Entry& entry, HttpResponse& response) const;
  void Fail(Entry& entry, const char* warning, const std::exception& error) const;

  void DispatchResults();
  void Dispatch(Entry& entry, std::string_view status, std::string_view bytes);
  void Recycle(std::shared_ptr<Entry>& slot);
  void AbortTimedOut();
  void Abort(Entry& entry);
  void StartWaiting();

  const std::string Address;
  int mConnectTimeOut = DEFAULT_TIMEOUT;  ///< milliseconds
  bool IsConnect = false;
  bool IsCertify = false;
  std::atomic<bool> IsClose = false;
  bool isDispatching_ = false;
  std::optional<Slots> slots_;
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

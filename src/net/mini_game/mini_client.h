#pragma once

#include <deque>
#include <string>

#include "base/web_socket.h"
#include "core/log/log.h"
#include "engine/scene/behaviour.h"

namespace ostrel::net {

/// A WebSocket client for debugging a mini-game from its scripts. It connects, and connects again,
/// whenever messages are waiting, and sends at most 16 of them a frame. Main thread only.
class MiniClient {
  OSTREL_STATIC_CLASS(MiniClient, "")

 public:
  using MessageKind = WebSocketClient::MessageKind;
  using Receiver = Callback<void(const std::string&)>;

  /// The connection, to the server that the settings named when it was made.
  class Session : public Object {
    OSTREL_CLASS(Session, Object, "MiniClient")

   public:
    Session(std::string_view host, int port, bool ssl);

    void Send(MessageKind kind, std::string bytes);
    /// The callback learns whether the connect has succeeded.
    void BeginConnect(Callback<void(bool)> callback = nullptr);
    /// Returns whether it has sent a message.
    bool CheckAndSend();

   private:
    struct Message {
      MessageKind kind;
      std::string bytes;
    };

    void EndConnect(bool isOpen, const std::string& logText);

    WebSocketClient mSocket;
    std::deque<Message> mList;
    Callback<void(bool)> connectCallback_;
  };

  /// Calls its action in every frame until that returns false, up to 16 times.
  class MiniClientFrameDriver : public Behaviour {
    OSTREL_CLASS(MiniClientFrameDriver, Behaviour, "MiniClient")

   public:
    /// Found, or else made, on a root node that outlives scene loads.
    static Weak<MiniClientFrameDriver> Instance();

    Callback<bool()> action;

   protected:
    void Update() override;
  };

  static inline Log::LogLevel LOG_LEVEL = Log::LogLevel::Info;
  static inline bool isSSL = false;
  static inline std::string serverHost = "127.0.0.1";
  static inline int serverPort = 9999;
  /// Made by the first send.
  static Ref<Session>& session();
  static Receiver& onReceiveText();
  static Receiver& onReceiveBinary();

  // These only queue the message. Scripts hold text and bytes alike in strings, so Send takes
  // what is valid UTF-8 as text and anything else as bytes: a string never changes on its way.
  static void Send(std::string textOrBytes);
  static void SendBytes(std::string bytes);
};

}  // namespace ostrel::net

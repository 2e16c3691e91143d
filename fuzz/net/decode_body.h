#pragma once

#include "core/log/log.h"
#include "net/tcp/erl_tcp_connect.h"

namespace ostrel::net {

/// A body is a message or an Error, and nothing else.
template <class Connect>
void DecodeBody(std::string_view bytes) {
  Log::LEVEL = Log::LogLevel::Off;
  const Ref<Connect> connect = New<Connect>("", 0);
  connect->Certify("12345678");
  ByteBuffer body(std::make_shared<std::string>(bytes));
  try {
    connect->UnPack(body);
  } catch (const Error&) {
  }
  BaseEvent::UpdateAll();
}

}  // namespace ostrel::net

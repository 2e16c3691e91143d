#include "app/lua_sources/remote_lua_loader.h"

#include <algorithm>
#include <array>

#include "app/lua_sources/module_names.h"
#include "base/files.h"
#include "base/http.h"
#include "engine/device/web_request.h"
#include "engine/scene/console.h"
#include "reflect/type_builder.h"
#include "resources/resource_loader.h"

namespace ostrel::app {
namespace {

constexpr int kAttempts = 5;
constexpr size_t kReadSize = 2048;

/// The file name alone, or "Configs/" and the file name; the folders between are dropped.
std::string RequestedName(const std::string& name) {
  const std::string path = InScriptFolder(name);
  const std::string file(path::FileName(path));
  return Contains(path, "Configs/") ? "Configs/" + file : file;
}

/// The body must be exactly as long as the reply declares.
std::string FetchOnce(const std::string& address) {
  base::HttpResponse response({.url = address, .bounds = RemoteLuaLoader::Bounds.Get()});
  if (!response.IsSuccess()) Throw(ErrorKind::Network, response.StatusLine());
  const auto length = response.ContentLength();
  if (!length || *length < 0) Throw(ErrorKind::InvalidData, "the reply declares no length");
  // The declared length is taken at once, so it is held to the bound of every body first.
  engine::WebRequest::RefuseBodyPast(engine::WebRequest::defaultBodyLimit, *length);
  std::string body(static_cast<size_t>(*length), '\0');
  size_t filled = 0;
  while (filled < body.size()) {
    const size_t wanted = std::min(kReadSize, body.size() - filled);
    const size_t read = response.Read(std::span(body.data() + filled, wanted));
    if (read == 0) Throw(ErrorKind::InvalidData, "the body is shorter than declared");
    filled += read;
  }
  std::array<char, 1> extra{};
  if (response.Read(extra) != 0) Throw(ErrorKind::InvalidData, "the body is longer than declared");
  return body;
}

}  // namespace

void RemoteLuaLoader::Initialize(const std::string& url, const Callback<void()>& completed) {
  serverURL = TrimEnd(url, "/");
  resources::ResourceLoader::customLoadLuaFunc = Bind(this, &RemoteLuaLoader::OnLoadLuaImpl);
  if (const auto done = completed) done();
}

// The code server's addresses are used as they stand, without escaping.
OptionalText RemoteLuaLoader::OnLoadLuaImpl(const std::string& name) const {
  const std::string address = serverURL + "/?fileName=" + RequestedName(name);
  std::string lastFailure;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    try {
      return FetchOnce(address);
    } catch (const Error& error) {
      lastFailure = FullText(error);
    }
  }
  Console::LogError("remote lua load failed:" + address);
  Console::LogError(lastFailure);
  return std::nullopt;
}

void RemoteLuaLoader::SetAttemptTimeout(double seconds) {
  Bounds.Set(Bounds.Get().WithTimeout(seconds));
}

void RemoteLuaLoader::Describe(TypeBuilder<RemoteLuaLoader>& type) {
  type.StaticProperty("attemptTimeout", &GetAttemptTimeout, &SetAttemptTimeout)
      .Field("serverURL", &RemoteLuaLoader::serverURL)
      .Method("Initialize", &RemoteLuaLoader::Initialize)
      .Method("OnLoadLuaImpl", &RemoteLuaLoader::OnLoadLuaImpl);
}

}  // namespace ostrel::app

#include "app/lua_sources/unencrypted_lua_code_loader.h"

#include <fmt/format.h>

#include "app/lua_sources/module_names.h"
#include "base/files.h"
#include "base/zip.h"
#include "engine/assets/asset.h"
#include "engine/device/web_request.h"
#include "engine/scene/console.h"
#include "reflect/type_builder.h"
#include "resources/resource_loader.h"
#include "resources/resource_manager.h"

namespace ostrel::app {
namespace {

constexpr std::string_view kCrcAsset = "LuaScripts/Res_crc";
/// The archive of a whole game comes in one request, in the time that its announced length takes
/// at the floor if that is longer.
constexpr double kFetchTimeout = 300;

std::string KeyOf(const std::string& path) {
  const std::string lower = ToLower(InScriptFolder(path));
  const std::string_view file = path::FileName(lower);
  const std::string_view folder = Contains(lower, "configs/") ? "configs/" : "luascripts/";
  return fmt::format("{}{}.lua", folder, file);
}

void ReportFailure(const std::string& address, std::string_view error) {
  Console::LogError(fmt::format("请求未加密代码资源失败:{0}\n{1}", address, error));
}

}  // namespace

void UnencryptedLuaCodeLoader::Initialize(const std::string& serverURL,
                                          const Callback<void()>& completed) {
  const Ref<UnencryptedLuaCodeLoader> self(this);
  // The load may be held back and answer after this call has returned.
  resources::ResourceManager::Instance().LoadObject(
      std::string(kCrcAsset),
      [self, serverURL, completed](const Ref<StageObject>& asset, const std::string&) {
        const auto* crc = dynamic_cast<const TextAsset*>(asset.Get());
        if (!crc) {
          Console::LogError("不存在资源:LuaScripts/Res_crc");
          if (const auto done = completed) done();
          return;
        }
        // The content server's address is used as it stands, without escaping.
        self->Fetch(serverURL + "/api/Upload/DownloadFile?crc=" + std::string(crc->GetText()),
                    completed);
      },
      true);
}

void UnencryptedLuaCodeLoader::Fetch(const std::string& address,
                                     const Callback<void()>& completed) {
  Console::Log("下载未加密代码:" + address);
  const Ref<WebRequest> request = New<WebRequest>(address);
  request->bounds.deadline = kFetchTimeout;
  request->bounds.followsAnnouncedSize = true;
  request->Send();
  const Ref<UnencryptedLuaCodeLoader> self(this);
  request->WhenDone([self, request, address, completed] {
    if (request->Succeeded()) {
      Console::Log("未加密代码下载成功");
      try {
        self->Unpack(request->GetData());
      } catch (const Error& error) {
        self->sourcesDict.clear();
        ReportFailure(address, FullText(error));
      }
    } else {
      ReportFailure(address, request->GetError());
    }
    self->Install(completed);
  });
}

/// A later entry of the same name replaces an earlier one.
void UnencryptedLuaCodeLoader::Unpack(const std::string& body) {
  base::ZipReader archive = base::ZipReader::FromBytes(body, LIMITS);
  for (size_t index = 0; index < archive.Entries().size(); ++index) {
    sourcesDict.insert_or_assign(ToLower(archive.Entries()[index].name), archive.Read(index));
  }
}

void UnencryptedLuaCodeLoader::Install(const Callback<void()>& completed) {
  resources::ResourceLoader::customLoadLuaFunc =
      Bind(this, &UnencryptedLuaCodeLoader::OnLoadLuaImpl);
  if (const auto done = completed) done();
}

OptionalText UnencryptedLuaCodeLoader::OnLoadLuaImpl(const std::string& path) const {
  const auto found = sourcesDict.find(KeyOf(path));
  if (found == sourcesDict.end()) return std::nullopt;
  return found->second;
}

void UnencryptedLuaCodeLoader::Describe(TypeBuilder<UnencryptedLuaCodeLoader>& type) {
  type.Method("Initialize", &UnencryptedLuaCodeLoader::Initialize)
      .Method("OnLoadLuaImpl", &UnencryptedLuaCodeLoader::OnLoadLuaImpl);
}

}  // namespace ostrel::app

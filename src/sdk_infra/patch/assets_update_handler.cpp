#include "sdk_infra/patch/assets_update_handler.h"

#include "engine/device/application.h"
#include "engine/device/preferences.h"
#include "engine/scene/console.h"
#include "sdk_infra/log.h"
#include "sdk_infra/patch/game_patch_sdk.h"
#include "sdk_infra/patch/game_patch_sdk2.h"
#include "sdk_infra/patch/game_zip_sdk.h"
#include "sdk_infra/text/text_code.h"

namespace ostrel::sdk_infra {
namespace {

using Code = TovinSDKCode;
using Payload = const std::string&;

constexpr const char* kPackVersionKey = "current_pack_version";

void SendObject(int code, std::initializer_list<Json::Member> members) {
  SendResult(code, Json::Object(members).Dump());
}

void SendProgress(int code, int64_t size, int64_t total, int64_t speed) {
  SendObject(code, {{"downloadSize", size}, {"totalSize", total}, {"speed", speed}});
}

/// Serves both patch flows.
class MyGamePatchListener final : public GamePatchListener, public GamePatchListener2 {
  void OnGetGamePatchInfoSuc(Payload path, int64_t totalSize) override {
    SendObject(Code::Get_Hot_Update_Info_Suc, {{"path", path}, {"totalSize", totalSize}});
  }
  void OnGetGamePatchDownloadListFail(Payload msg) override {
    SendResult(Code::Get_Hot_Update_Download_List_Fail, msg);
  }
  void OnGetGamePatchInfoFail(Payload msg) override {
    SendResult(Code::Get_Hot_Update_Info_Fail, msg);
  }
  void OnDownloadGamePatchSuc(Payload path) override {
    SendObject(Code::Hot_Update_Suc, {{"path", path}});
  }
  void OnDownloadGamePatching(int64_t size, int64_t total, int64_t speed) override {
    SendProgress(Code::Hot_Update_Ing, size, total, speed);
  }
  void OnDownloadgamePatching(int64_t size, int64_t total, int64_t speed) override {
    OnDownloadGamePatching(size, total, speed);
  }
  void OnDownloadGamePatchFail(Payload msg) override { SendResult(Code::Hot_Update_Fail, msg); }
};

class MyGameResListener final : public GameZipListener {
  void OnGameZipGetInfoSuc(Payload path, int64_t totalSize) override {
    SendObject(Code::Get_Game_Res_Info_Suc, {{"path", path}, {"totalSize", totalSize}});
  }
  void OnGameZipGetInfoFail(Payload msg) override { SendResult(Code::Get_Game_Res_Info_Fail, msg); }
  void OnGameZipDownloadSuc(Payload path) override {
    SendObject(Code::Game_Res_Download_Suc, {{"path", path}});
  }
  void OnGameZipDownloading(int64_t size, int64_t total, int64_t speed) override {
    SendProgress(Code::Game_Res_Downloading, size, total, speed);
  }
  void OnGameZipDownloadFail(Payload msg) override {
    SendResult(Code::Game_Res_Download_Fail, msg);
  }
  void OnResStartDecompress() override {
    SendResult(Code::Game_Res_Unzip_Start, TovinTextCode::START_UNZIP);
  }
  void OnResDecompressIng(int64_t decomSize, int64_t total) override {
    SendObject(Code::Game_Res_Unzip_Ing, {{"decompressedSize", decomSize}, {"totalSize", total}});
  }
  void OnResDecompressSuc(Payload path) override {
    SendObject(Code::Game_Res_Unzip_Suc, {{"path", path}});
  }
  void OnResDecompressFail(Payload msg) override { SendResult(Code::Game_Res_Unzip_Fail, msg); }
};

// They have no state, so all handlers share them and a flow has each only once.
constinit MyGamePatchListener myGamePatchListener;
constinit MyGameResListener myGameResListener;

}  // namespace

AssetsUpdateHandler::AssetsUpdateHandler() {
  TovinListenerHandler::Instance().SetEventListener(this, {Code::Init_Suc});
}

void AssetsUpdateHandler::GetHotUpdateInfo(const std::string& url) {
  GamePatchSDK::GetInstance().SetListener(myGamePatchListener);
  GamePatchSDK::GetInstance().GetGamePatchInfo(url);
}

void AssetsUpdateHandler::GetHotUpdateInfo2(const std::string& url) {
  GamePatchSDK2::GetInstance().SetListener(myGamePatchListener);
  GamePatchSDK2::GetInstance().GetGamePatchInfo(url);
}

void AssetsUpdateHandler::GetGameResUpdataInfo(const std::string& url, const std::string& version) {
  GameZipSDK::GetInstance().SetListener(myGameResListener);
  GameZipSDK::GetInstance().GetGameZipInfo(url, version);
}

// The starts set the listener too, or the answer to one that comes before any query would be lost.

void AssetsUpdateHandler::StartHotUpdate() {
  GamePatchSDK::GetInstance().SetListener(myGamePatchListener);
  GamePatchSDK::GetInstance().StartHotUpdate();
}

void AssetsUpdateHandler::StartHotUpdate2() {
  GamePatchSDK2::GetInstance().SetListener(myGamePatchListener);
  GamePatchSDK2::GetInstance().StartHotUpdate();
}

void AssetsUpdateHandler::StartDownloadGameRes() {
  GameZipSDK::GetInstance().SetListener(myGameResListener);
  GameZipSDK::GetInstance().StartDownloadZip();
}

void AssetsUpdateHandler::ClearCache() {
  patch_records::ClearPatches();
  patch_records::ClearZips();
}

void AssetsUpdateHandler::ClearCache2() { ClearCache(); }

void AssetsUpdateHandler::CallForceUpdate() {
  const std::string& version = Application::GetVersion();
  const bool isKnown = Preferences::HasKey(kPackVersionKey);
  const std::string stored = Preferences::GetString(kPackVersionKey);
  SdkLog::i(isKnown ? "有缓存，缓存版本号:" + stored + " 当前版本号：" + version
                    : "没有缓存，进行版本号缓存，" + version);
  Preferences::SetString(kPackVersionKey, version);
  if (isKnown && stored != version) SendResult(Code::Force_Update_End, "");
  Guarded(Preferences::Save);
}

}  // namespace ostrel::sdk_infra

/*
 * Lets the launch record decide which socket TcpConnect creates. Initialize stores the record and,
 * where it asks for WebSocket, installs a creator of ProxyWebSocket, which Release takes out
 * again. The record and the release flag are static, so they belong to the process and not to an
 * instance.
 */
#include "net/mini_game/wx_module.h"

#include "host/launcher.h"
#include "net/mini_game/proxy_web_socket.h"
#include "net/tcp/tcp_connect.h"
#include "reflect/type_builder.h"

namespace ostrel::net {

void OstrelWeixinConfigration::Describe(TypeBuilder<OstrelWeixinConfigration>& type) {
  type.Attribute(New<host::LaunchConfigrationAttribute>("微信", "ostrel_wx"))
      .Field("IsSSL", &Self::IsSSL)
      .Field("IsWebSocket", &Self::IsWebSocket)
      .Field("SoundMapperConfigPath", &Self::SoundMapperConfigPath);
}

Ref<OstrelWXModule> OstrelWXModule::Instance() {
  static const Ref<OstrelWXModule> instance = New<OstrelWXModule>();
  return instance;
}

Ref<OstrelWeixinConfigration>& OstrelWXModule::configration() {
  static auto* record = new Ref<OstrelWeixinConfigration>;
  return *record;
}

void OstrelWXModule::Initialize() {
  isRelease = false;
  configration() = host::Launcher::GetConfigration<OstrelWeixinConfigration>();
  if (!configration() || !configration()->IsWebSocket) return;
  ProxyWebSocket::LOG_LEVEL = Log::LogLevel::Off;
  TcpConnect::SOCKET_CREATOR() = [](const std::string& host, int port) {
    // Runs at each connect and comes first, since the constructor's default argument reads SSL
    // when the socket is made.
    ProxyWebSocket::SSL = configration()->IsSSL;
    return std::make_shared<ProxyWebSocket>(host, port);
  };
}

void OstrelWXModule::Release() {
  // The flag starts true, so a Release before the first Initialize, or a second in a row, leaves
  // the creator alone.
  if (!std::exchange(isRelease, true)) TcpConnect::SOCKET_CREATOR() = nullptr;
}

void OstrelWXModule::Describe(TypeBuilder<OstrelWXModule>& type) {
  type.StaticProperty("Instance", &Instance)
      .StaticMethod("Initialize", &Initialize)
      .StaticMethod("Release", &Release);
}

}  // namespace ostrel::net

#include "net/http/http_connect_factory.h"

#include "net/connect_list.h"
#include "net/http/http_connect.h"
#include "reflect/type_builder.h"

namespace ostrel::net {
namespace {

using List = ConnectList<HttpConnect>;

template <class Kind>
Ref<Kind> GetConnectOfKind(const std::string& address) {
  return List::Get().GetOrAdd<Kind>(
      [&](const Ref<HttpConnect>& connect) { return connect->GetAddress() == address; }, address);
}

}  // namespace

Ref<HttpConnect> HttpConnectFactory::GetConnect(const std::string& address) {
  return GetConnectOfKind<HttpConnect>(address);
}

void HttpConnectFactory::Close(HttpConnect& connect) { List::Get().Close(&connect); }
void HttpConnectFactory::CloseAll() { List::Get().CloseAll(); }

void HttpConnectFactory::Describe(TypeBuilder<HttpConnectFactory>& type) {
  type.StaticMethod("GetConnect", &GetConnect)
      .StaticMethod("Close", &Close)
      .StaticMethod("CloseAll", &CloseAll);
}

Ref<CodecHttpConnect> CodecHttpConnectFactory::GetConnect(const std::string& address) {
  return GetConnectOfKind<CodecHttpConnect>(address);
}

void CodecHttpConnectFactory::Describe(TypeBuilder<CodecHttpConnectFactory>& type) {
  type.StaticMethod("GetConnect", &GetConnect);
}

}  // namespace ostrel::net

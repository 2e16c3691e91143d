#pragma once

#include <algorithm>
#include <vector>

#include "reflect/object.h"

namespace ostrel::net {

/// The connections of one family that the factories have made. Handlers may use it while it is
/// closing one.
template <class Connect>
class ConnectList {
 public:
  /// Never destroyed, so that no connection is closed among the dying statics.
  static ConnectList& Get() {
    static auto* list = new ConnectList;
    return *list;
  }

  /// The last connection that `matches`, if that one is a Kind; otherwise a new one.
  template <class Kind, class Matches, class... A>
  Ref<Kind> GetOrAdd(Matches matches, const A&... arguments) {
    const auto last = std::find_if(LIST.rbegin(), LIST.rend(), matches);
    Ref<Kind> connect = last == LIST.rend() ? nullptr : Cast<Kind>(*last);
    if (!connect) {
      connect = New<Kind>(arguments...);
      LIST.push_back(connect);
    }
    return connect;
  }

  void Close(Ref<Connect> connect) {
    std::erase(LIST, connect);
    connect->Close();
  }

  void CloseAll() {
    for (const Ref<Connect>& connect : std::vector(LIST)) connect->Close();
    LIST.clear();
  }

 private:
  std::vector<Ref<Connect>> LIST;
};

}  // namespace ostrel::net

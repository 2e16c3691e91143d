#pragma once

#include <deque>
#include <string>

#include "base/ordered_map.h"
#include "base/text.h"
#include "engine/scene/transform.h"

namespace ostrel::resources {

/// Serves requests for instances of any blueprints under one parent, a budget of them in each call
/// of OnUpdate. Returned instances are deactivated, and reused first in, first out.
class BlueprintLoadPool final : public Object {
  OSTREL_CLASS(BlueprintLoadPool, Object, "")

 public:
  /// One request. It is reused once it has been returned.
  class BlueprintLoadData final : public Object {
    OSTREL_CLASS(BlueprintLoadData, Object, "BlueprintLoadPool")

   public:
    void Dispose();

    OptionalText path;
    int backId = 0;
    Weak<StageNode> obj;
    bool isLoading = false;
    /// Whether the caller has given it back.
    bool isDestroy = false;
  };

  /// A parent that cannot be found is an Argument error.
  explicit BlueprintLoadPool(const std::string& parentPath);

  /// One call of OnUpdate takes this many steps, and one more.
  int EachFrameInstance = 20;

  /// The node is empty when its blueprint has failed to load.
  void SetBack(Callback<void(int backId, const Weak<StageNode>& node)> back) { mBack = back; }
  Ref<BlueprintLoadData> Get(const std::string& path, int backId);
  void Return(BlueprintLoadData& data);
  void OnUpdate();
  /// Destroys every instance, those in use too. Get and OnUpdate still work afterwards.
  void Dispose();

 private:
  class BlueprintData;

  /// False when the request has gone to the end of the queue instead.
  bool Serve(const Ref<BlueprintLoadData>& request);
  void Recycle(BlueprintLoadData& request);

  OrderedMap<std::string, Ref<BlueprintData>> mBlueprintDic;
  std::deque<Ref<BlueprintLoadData>> mNeedInstance;
  std::deque<Ref<BlueprintLoadData>> mFreeInstance;
  Weak<Transform> mParent;
  bool isDispose = false;
  Callback<void(int, const Weak<StageNode>&)> mBack;
};

}  // namespace ostrel::resources

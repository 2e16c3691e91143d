#pragma once

#include <string>
#include <string_view>

#include "sdk/account/vyr_utils.h"

namespace ostrel::sdk {

/// The root canvas of the account SDK's panels, and their factory.
class VyrUI {
 public:
  static VyrUI& GetInstance();

  /// Makes a new canvas, for the orientation of the game, and starts reading the operation mark.
  void init();
  Weak<StageNode> getCanvas() const { return parent; }
  void Login();
  void ShowLoading();

  /// A missing blueprint is an InvalidOperation error.
  template <class T>
  Weak<T> initBlueprint(std::string_view path, bool keep) {
    return Place(Build(path, parent->GetTransform()), keep)->template AddComponent<T>();
  }
  template <class T>
  Weak<T> initStageNode(std::string_view name, bool keep) {
    return Place(StageNode::Create(name, *parent->GetTransform()), keep)
        ->template AddComponent<T>();
  }

 private:
  static Weak<StageNode> Build(std::string_view path, const Weak<Transform>& under);
  static Weak<StageNode> Place(const Weak<StageNode>& node, bool keep);

  Weak<StageNode> parent;
};

/// Reads the mark of the distribution that this package was made for, from the packed assets.
class VyrOperation final : public Behaviour {
  OSTREL_CLASS(VyrOperation, Behaviour, "VyrSpace")

 public:
  static Weak<VyrOperation> getInstance();

  void Init() { StartFrameloop(ReadMark()); }
  /// Escaped; empty until it has been read, and when there is none.
  const std::string& getMark() const { return mark; }

 private:
  Frameloop ReadMark();

  std::string mark;
};

/// The part of VyrPanel that does not depend on the class.
class VyrPanelBase : public Behaviour {
 public:
  /// The next GetInstance builds a new one, also within this frame.
  void remove() { DestroyImmediate(GetNode()); }

 protected:
  /// A node that the blueprint lacks is a NullReference error, which names it.
  Weak<StageNode> NodeAt(std::string_view path) const;
  template <class T>
  Weak<T> At(std::string_view path) const {
    return NodeAt(path)->GetComponent<T>();
  }
  std::string TextAt(std::string_view path) const { return VyrUtils::getText(NodeAt(path)); }
  void OnClick(std::string_view path, const Callback<void()>& handler) const;

  void CollectInputs();
  void SwitchFocusOnTab() const;

 private:
  VyrUtils::InputFields inputs;
};

/// A panel of which there is at most one, built on demand from `T::kBlueprint`.
template <class T>
class VyrPanel : public VyrPanelBase {
 public:
  static Weak<T> GetInstance() {
    static Weak<T>& instance = *new Weak<T>;
    if (!instance) instance = VyrUI::GetInstance().initBlueprint<T>(T::kBlueprint, false);
    return instance;
  }
};

/// The toast. It lasts 100 frames, however long they are.
class VyrTips final : public VyrPanel<VyrTips> {
  OSTREL_CLASS(VyrTips, VyrPanel<VyrTips>, "VyrSpace")

 public:
  using TipsCallback = Callback<void()>;
  static constexpr const char* kBlueprint = "VyrSDK/Blueprints/Vyr_Tips";

  /// The callback runs when the toast ends, unless another toast has replaced it.
  void showTips(std::string_view tips, TipsCallback callback = {});

 protected:
  void Update() override;

 private:
  static constexpr int kFrames = 100;

  bool isShow = false;
  int time = kFrames;
  TipsCallback tipsCallback;
};

/// The spinner.
class VyrLoading final : public VyrPanel<VyrLoading> {
  OSTREL_CLASS(VyrLoading, VyrPanel<VyrLoading>, "VyrSpace")

 public:
  static constexpr const char* kBlueprint = "VyrSDK/Blueprints/VyrLoading";

  void show() { GetNode()->SetActive(true); }
  void hide() { remove(); }

 protected:
  void Update() override;
};

}  // namespace ostrel::sdk

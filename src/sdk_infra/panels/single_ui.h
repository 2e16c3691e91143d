#pragma once

#include <string>
#include <string_view>

#include "engine/scene/behaviour.h"

namespace ostrel::engine {
class Button;
class Image;
class TextGraphic;
}  // namespace ostrel::engine

namespace ostrel::sdk_infra {

enum class TovinResType { Blueprint, StageNode };

/// A class attribute: the resource path of its blueprint, or the name of its node.
class TovinResPathAttr final : public Object {
  OSTREL_CLASS(TovinResPathAttr, Object, "TovinSpace")

 public:
  explicit TovinResPathAttr(std::string path) : Path(std::move(path)) {}
  const std::string Path;
};

/// A class attribute: whether it comes with a blueprint or on an empty node.
class TovinResTypeAttr final : public Object {
  OSTREL_CLASS(TovinResTypeAttr, Object, "TovinSpace")

 public:
  explicit TovinResTypeAttr(TovinResType type) : Type_(type) {}
  const TovinResType Type_;
};

/// For the Describe of a TovinSingleUI: gives it the two attributes, and hides it from Lua.
template <class Builder>
void DescribeSingleUI(Builder& type, TovinResType kind, std::string path) {
  type.Hidden()
      .Attribute(New<TovinResPathAttr>(std::move(path)))
      .Attribute(New<TovinResTypeAttr>(kind));
}

/// The SDK's root canvas, and the factory of all that lives below it.
class TovinUI {
 public:
  static constexpr const char* ROOT_CANVAS_NAME = "TovinUICanvas";

  static TovinUI& GetInstance();
  /// Made on first use, and kept across scenes.
  Weak<StageNode> GetRootCanvas();

  /// Makes the node that T's attributes ask for, and adds T. Empty when the blueprint is missing.
  template <class T>
  Weak<T> Init() {
    const std::string path = GetResPath(TypeOf<T>());
    const bool isBare = GetResType(TypeOf<T>()) == TovinResType::StageNode;
    const Weak<StageNode> node = isBare ? InitStageNode(path) : InitBlueprint(path);
    return node ? node->AddComponent<T>() : nullptr;
  }

  static std::string GetResPath(const Type& type);
  static TovinResType GetResType(const Type& type);

 private:
  Weak<StageNode> InitBlueprint(std::string_view path);
  Weak<StageNode> InitStageNode(std::string_view name);

  Weak<StageNode> rootCanvas;
};

/// The part of TovinSingleUI that does not depend on the class.
class TovinSingleUIBase : public Behaviour {
 public:
  virtual void Startup() {}
  /// Destroys the node inside this call; the next Instance builds a new one.
  void DestroySelf() { DestroyImmediate(GetNode()); }

  /// Changes nothing unless both the image and the sprite resource exist.
  static void ChangeImageAtPath(const Weak<Image>& image, std::string_view path);

 protected:
  // Sprites that a game may put among its resources, to restyle the panels.
  static constexpr const char* kPanelSprite = "Images/CustomStyle/Tovin_bg";
  static constexpr const char* kLeftSprite = "Images/CustomStyle/Tovin_left";
  static constexpr const char* kRightSprite = "Images/CustomStyle/Tovin_right";

  virtual void InitData() {}

  /// The T at that path below the panel, or none.
  template <class T>
  Weak<T> FindAt(std::string_view path) const {
    const Weak<Transform> found = GetTransform()->Find(path);
    return found ? found->GetComponent<T>() : nullptr;
  }
  /// The text of a widget's first child: a button's label, an input field's hint.
  static Weak<TextGraphic> LabelOf(const Component& widget);
};

/// A panel or a service of which there is one, made on demand.
///
///     class Chime : public TovinSingleUI<Chime> {
///       OSTREL_CLASS(Chime, TovinSingleUI<Chime>, "TovinSpace")
///     void Chime::Describe(TypeBuilder<Chime>& type) {
///       DescribeSingleUI(type, TovinResType::StageNode, "tovin_chime");
template <class T>
class TovinSingleUI : public TovinSingleUIBase {
 public:
  /// Empty only when the blueprint is missing.
  static Weak<T> Instance() {
    if (!m_instance()) m_instance() = TovinUI::GetInstance().Init<T>();
    return m_instance();
  }
  /// Never creates one.
  static Weak<T> Existing() { return m_instance(); }

 protected:
  void Awake() override {
    if (m_instance() && m_instance().Get() != this) return DestroySelf();
    m_instance() = static_cast<T*>(this);
    GetNode()->KeepAcrossScenes();
    InitData();
  }

 private:
  static Weak<T>& m_instance() {
    static Weak<T>& instance = *new Weak<T>;
    return instance;
  }
};

}  // namespace ostrel::sdk_infra

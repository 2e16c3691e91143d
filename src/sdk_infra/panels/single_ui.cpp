#include "sdk_infra/panels/single_ui.h"

#include "engine/assets/instantiate.h"
#include "engine/assets/resources.h"
#include "engine/assets/texture.h"
#include "engine/canvas/canvas.h"
#include "engine/canvas/image.h"
#include "engine/canvas/text.h"
#include "engine/input/event_system.h"
#include "reflect/type_builder.h"
#include "sdk_infra/log.h"
#include "sdk_infra/state/shared_state.h"

namespace ostrel::sdk_infra {
namespace {

template <class Attribute>
const Attribute* AttributeOf(const Type& type, std::string_view complaint) {
  const auto* found = static_cast<const Attribute*>(type.FindAttribute(TypeOf<Attribute>()));
  if (!found) SdkLog::e(fmt::format("{} {}", type.FullName(), complaint));
  return found;
}

Weak<StageNode> CreateRootCanvas() {
  const Weak<StageNode> root = StageNode::Create(TovinUI::ROOT_CANVAS_NAME);
  root->KeepAcrossScenes();
  root->SetLayer(Layers::NameToLayer("UI"));
  root->AddComponent<Canvas>()->SetSortingOrder(20);

  const Weak<CanvasScaler> scaler = root->AddComponent<CanvasScaler>();
  scaler->uiScaleMode = CanvasScaler::ScaleMode::ScaleWithScreenSize;
  scaler->referenceResolution = TovinConfig::isLandscape ? Vector2{1280, 720} : Vector2{720, 1280};
  scaler->screenMatchMode = CanvasScaler::ScreenMatchMode::Expand;
  root->AddComponent<GraphicRaycaster>();
  return root;
}

}  // namespace

void TovinResPathAttr::Describe(TypeBuilder<TovinResPathAttr>& type) { type.Hidden(); }
void TovinResTypeAttr::Describe(TypeBuilder<TovinResTypeAttr>& type) { type.Hidden(); }

TovinUI& TovinUI::GetInstance() {
  static auto& instance = *new TovinUI;
  instance.GetRootCanvas();
  return instance;
}

Weak<StageNode> TovinUI::GetRootCanvas() {
  if (!rootCanvas) rootCanvas = CreateRootCanvas();
  return rootCanvas;
}

std::string TovinUI::GetResPath(const Type& type) {
  const auto* found = AttributeOf<TovinResPathAttr>(type, "this Class is not config res path");
  return found ? found->Path : "";
}

TovinResType TovinUI::GetResType(const Type& type) {
  const auto* found = AttributeOf<TovinResTypeAttr>(type, "this Class is not config res type");
  return found ? found->Type_ : TovinResType::Blueprint;
}

Weak<StageNode> TovinUI::InitBlueprint(std::string_view path) {
  const Ref<StageNode> blueprint = Resources::Load<StageNode>(path);
  if (!blueprint) return nullptr;
  const Weak<StageNode> node = Instantiate(*blueprint, GetRootCanvas()->GetTransform());
  node->GetTransform()->SetLocalPosition({0, 0, 0});
  node->GetTransform()->SetLocalScale({1, 1, 1});
  return node;
}

Weak<StageNode> TovinUI::InitStageNode(std::string_view name) {
  return StageNode::Create(name, *GetRootCanvas()->GetTransform());
}

void TovinSingleUIBase::ChangeImageAtPath(const Weak<Image>& image, std::string_view path) {
  const Ref<Sprite> sprite = Resources::Load<Sprite>(path);
  if (!image || !sprite) return;
  image->SetSprite(sprite);
  // The built-in sprites are white and tinted; a game's own come in their colours.
  image->SetColor({1, 1, 1, 1});
}

Weak<TextGraphic> TovinSingleUIBase::LabelOf(const Component& widget) {
  return widget.GetTransform()->GetChild(0)->GetComponent<TextGraphic>();
}

}  // namespace ostrel::sdk_infra

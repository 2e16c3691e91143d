#include "sdk/account/vyr_ui.h"

#include "base/url.h"
#include "engine/assets/instantiate.h"
#include "engine/assets/resources.h"
#include "engine/canvas/text.h"
#include "engine/canvas/widgets/input_field.h"
#include "engine/device/application.h"
#include "engine/device/web_request.h"
#include "engine/input/input.h"
#include "engine/scene/game_time.h"
#include "reflect/type_builder.h"
#include "sdk/account/login_views.h"
#include "sdk_infra/panels/panels.h"
#include "sdk_infra/state/shared_state.h"
#include "sdk_infra/text/localization.h"

namespace ostrel::sdk {

VyrUI& VyrUI::GetInstance() {
  static VyrUI& instance = *new VyrUI;
  return instance;
}

void VyrUI::init() {
  const bool isLandscape = sdk_infra::TovinConfig::isLandscape;
  parent = Build(isLandscape ? "VyrSDK/Blueprints/VyrCanvas" : "VyrSDK/Blueprints/VyrPorCanvas",
                 nullptr);
  parent->KeepAcrossScenes();
  VyrOperation::getInstance()->Init();
}

void VyrUI::Login() { VyrLoginView::GetInstance(); }

void VyrUI::ShowLoading() { VyrLoading::GetInstance()->show(); }

namespace {

/// A text in the SDK's language, where the SDK's text table has it.
std::string InSdkLanguage(std::string_view text) {
  return sdk_infra::TovinLocalizationManager::GetLocalText(text);
}

}  // namespace

Weak<StageNode> VyrUI::Build(std::string_view path, const Weak<Transform>& under) {
  const Ref<StageNode> blueprint = Resources::Load<StageNode>(path);
  if (!blueprint) Throw(ErrorKind::InvalidOperation, fmt::format("there is no blueprint {}", path));
  const Weak<StageNode> panel = Instantiate(*blueprint, under);
  sdk_infra::LocalizeTexts(*panel);
  return panel;
}

Weak<StageNode> VyrUI::Place(const Weak<StageNode>& node, bool keep) {
  if (keep) node->KeepAcrossScenes();
  node->GetTransform()->SetLocalPosition({0, 0, 0});
  node->GetTransform()->SetLocalScale({1, 1, 1});
  return node;
}

Weak<VyrOperation> VyrOperation::getInstance() {
  static Weak<VyrOperation>& instance = *new Weak<VyrOperation>;
  if (!instance) instance = VyrUI::GetInstance().initStageNode<VyrOperation>("vyrOpreation", true);
  return instance;
}

Frameloop VyrOperation::ReadMark() {
  const auto request = New<WebRequest>(Application::GetPackedAssetsPath() +
                                       VyrUtils::GetPathChar() + "zemora-operation-config.txt");
  request->allowLocalFile = true;
  request->Send();
  co_await request;
  mark = request->Succeeded() ? PercentEncode(request->GetText()) : "";
}

Weak<StageNode> VyrPanelBase::NodeAt(std::string_view path) const {
  const Weak<Transform> found = GetTransform()->Find(path);
  if (!found)
    Throw(ErrorKind::NullReference, fmt::format("{} has no node {}", GetNode()->GetName(), path));
  return found->GetNode();
}

void VyrPanelBase::OnClick(std::string_view path, const Callback<void()>& handler) const {
  At<Button>(path)->onClick.Add(handler);
}

void VyrPanelBase::CollectInputs() { inputs = VyrUtils::FindAllInputField<InputField>(*this); }

void VyrPanelBase::SwitchFocusOnTab() const {
  if (Input::GetKeyDown(KeyCode::Tab)) VyrUtils::SwitchFocus(inputs);
}

void VyrTips::showTips(std::string_view tips, TipsCallback callback) {
  At<TextGraphic>("Vyr_Tips_Content")->SetText(InSdkLanguage(tips));
  GetNode()->SetActive(true);
  time = kFrames;
  isShow = true;
  tipsCallback = std::move(callback);
}

void VyrTips::Update() {
  if (!isShow || --time >= 0) return;
  const TipsCallback callback = std::exchange(tipsCallback, {});
  // First, so that a toast which the callback shows is not taken away with this one.
  remove();
  if (callback) callback();
}

void VyrLoading::Update() {
  NodeAt("Image")->GetTransform()->Rotate({0, 0, -200 * Time::DeltaTime()});
}

void VyrOperation::Describe(TypeBuilder<VyrOperation>& type) { type.Hidden(); }
void VyrTips::Describe(TypeBuilder<VyrTips>& type) { type.Hidden(); }
void VyrLoading::Describe(TypeBuilder<VyrLoading>& type) { type.Hidden(); }

}  // namespace ostrel::sdk

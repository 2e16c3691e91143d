/*
 * Asks for a name and an ID number and has the server check them, at once or by polling. Submit
 * sends a signed request; a refusal fails, a flag above 0 succeeds, and a flag of 0 or less starts
 * Poll, which asks for the status up to three times. Poll and the status handlers share totalTime,
 * which tells whether an answer belongs to the end of the window, and queriesInFlight_, which
 * makes Poll wait for answers still due. The outcome goes to the callbacks given to show, so show
 * must come before any submit.
 */
#include "sdk_infra/panels/real_name.h"

#include "base/pattern.h"
#include "base/url.h"
#include "engine/canvas/image.h"
#include "engine/canvas/text.h"
#include "engine/canvas/widgets/input_field.h"
#include "engine/input/input.h"
#include "reflect/type_builder.h"
#include "sdk_infra/http/network.h"
#include "sdk_infra/log.h"
#include "sdk_infra/panels/panels.h"
#include "sdk_infra/state/shared_state.h"
#include "sdk_infra/text/text_code.h"
#include "sdk_infra/utils.h"

namespace ostrel::sdk_infra {
namespace {

void SignedGet(const std::string& service, Json parameters, TovinNetwork::OnSuc onSuc,
               TovinNetwork::OnError onError) {
  parameters.Set("time", TovinUtils::GetTimestamp());
  // Signed after the time is set, so that the signature covers it. Any further parameter must be
  // added before this line too.
  parameters.Set("sign", TovinUtils::GetSign(parameters, TovinConfig::realNameSignKey));
  TovinNetwork::Instance()->DoGet(TovinUtils::GetRequestURL(service, parameters), std::move(onSuc),
                                  std::move(onError), true, false);
}

int IntegerAt(const Json& object, std::string_view key) {
  return Parse<int>(object.At(key).Text());
}

bool IsAccepted(const Json& reply) { return IntegerAt(reply, "status") == 1; }

// Tells a missing flag (nullopt) from a flag of 0: after a submit the first ends quietly, while
// the second starts the polling.
std::optional<int> FlagOf(const Json& reply) {
  const Json& data = reply.At("data");
  if (!data.IsObject()) Throw(ErrorKind::InvalidCast, "the real-name reply's data is no object");
  return data.Has("flag") ? std::optional(IntegerAt(data, "flag")) : std::nullopt;
}

}  // namespace

void TovinRealName::Awake() {
  title = FindAt<TextGraphic>("Panel/Text");
  content = FindAt<TextGraphic>("Panel/Content");
  nameInput = FindAt<InputField>("Panel/NameInput");
  cardInput = FindAt<InputField>("Panel/CardInput");
  nameHint = LabelOf(*nameInput);
  cardHint = LabelOf(*cardInput);
  confirmBtn = FindAt<Button>("Panel/SubmitBtn");
  mainPanel = FindAt<Image>("Panel");
  // Here, and so once: a handler for each show would submit twice.
  confirmBtn->onClick.Add(Bind(this, &TovinRealName::Submit));
}

void TovinRealName::Start() {
  inputs = TovinUtils::FindAllInputField<InputField>(*this);
  ChangeImageAtPath(mainPanel, kPanelSprite);
  ChangeImageAtPath(confirmBtn->GetComponent<Image>(), kRightSprite);
}

void TovinRealName::Update() {
  if (Input::GetKeyDown(KeyCode::Tab)) TovinUtils::SwitchFocus(inputs);
}

void TovinRealName::show(OnRealNameSuc realNameSuc, OnRealNameFail realNameFail) {
  TovinUtils::SetTextWithLocal(title, TovinTextCode::REAL_NAME_TITLE);
  TovinUtils::SetTextWithLocal(content, TovinTextCode::REAL_NAME_TIPS);
  TovinUtils::SetTextWithLocal(nameHint, TovinTextCode::REAL_NAME_NAME_HINT);
  TovinUtils::SetTextWithLocal(cardHint, TovinTextCode::REAL_NAME_ID_HINT);
  TovinUtils::SetTextWithLocal(LabelOf(*confirmBtn), TovinTextCode::REAL_NAME_SUBMIT);
  onRealNameSuc = std::move(realNameSuc);
  onRealNameFail = std::move(realNameFail);
  GetNode()->SetActive(true);
}

void TovinRealName::Submit() {
  // Seventeen digits, then a digit or a capital X; a small x is refused. The anchors take in the
  // whole text, so a space or line break around the number fails as well.
  static const Pattern nationalId(R"(\A[0-9]{17}[0-9X]\z)");
  SdkLog::i("on real name confirm btn click");
  if (!nationalId.IsMatch(cardInput->GetText())) {
    SdkLog::i("请输入正确的身份证号码！");
    return TovinTips::Toast(TovinTextCode::INPUT_CORRECT_ID);
  }
  // The name is encoded before SignedGet signs the parameters, so the signature covers the encoded
  // form, with a space as a plus sign.
  SignedGet(TovinSDKUrls::Real_Name_URL,
            Json::Object({{"card_id", cardInput->GetText()},
                          {"name", PercentEncode(nameInput->GetText(), SpaceAs::Plus)},
                          {"gid", TovinSDKCache::gid},
                          {"pid", TovinSDKCache::channel_id},
                          {"open_id", TovinSDKCache::channel_uid}}),
            Bind(this, &TovinRealName::OnSubmitReply), Bind(this, &TovinRealName::OnSubmitError));
}

void TovinRealName::OnSubmitReply(const std::string& text) {
  const Json reply = Json::Parse(text);
  if (!IsAccepted(reply)) {
    const std::string message = reply.At("msg").Text();
    TovinTips::Toast(TovinTextCode::REAL_NAME_FAIL, {message});
    return onRealNameFail(message);
  }
  const std::optional<int> flag = FlagOf(reply);
  if (!flag) return;
  if (*flag > 0) return Succeed(reply.At("data"));
  TovinTips::Toast(TovinTextCode::REAL_NAME_ING);
  startQueryRealNameStatus();
}

void TovinRealName::OnSubmitError(const std::string& /*error*/) {
  TovinTips::Toast(TovinTextCode::NET_ERROR);
  onRealNameFail(TovinTextCode::NET_ERROR);
}

void TovinRealName::Succeed(const Json& data) {
  const std::string crc = data.At("crc").Text();
  TovinTips::Toast(TovinTextCode::REAL_NAME_SUC);
  // Ends the polling before the callback runs, so that Poll cannot report a failure after this
  // success.
  clearQueryStatus();
  // Without a success callback the panel stays open; otherwise it is removed once the callback has
  // returned.
  if (!onRealNameSuc) return;
  onRealNameSuc(IntegerAt(data, "flag"), crc);
  remove();
}

void TovinRealName::startQueryRealNameStatus() {
  // Two loops at once would both count totalTime down, so the old one is stopped first.
  StopFrameloop(polling_);
  polling_ = StartFrameloop(Poll());
}

Frameloop TovinRealName::Poll() {
  // Off until clearQueryStatus turns it on again, so that no second submit starts during the
  // polling.
  confirmBtn->SetInteractable(false);
  totalTime = kWindowSeconds;
  while (totalTime >= 0) {
    co_await WaitForSeconds(1);
    const int left = totalTime--;
    // totalTime is already one lower here: the query at 1 goes out with totalTime at 0, and its
    // answer counts as the last while that lasts. One second later it is -1, the loop ends, and a
    // slower answer is left to the wait below.
    if (left == 26 || left == 16 || left == 1) QueryStatus();
  }
  while (queriesInFlight_ > 0) co_await NextFrame();
  // Reached once no answer is due. If the last one had brought success, Succeed would have stopped
  // this frameloop.
  TovinTips::Toast(TovinTextCode::REAL_NAME_FAIL_CHECK);
  GiveUp(TovinTextCode::REAL_NAME_FAIL_CHECK);
}

void TovinRealName::QueryStatus() {
  // Each query must be counted down by exactly one of its two handlers, or Poll would wait without
  // end.
  ++queriesInFlight_;
  SignedGet(TovinSDKUrls::Query_Real_Name_Status_URL,
            Json::Object({{"gid", TovinSDKCache::gid},
                          {"open_id", TovinSDKCache::channel_uid},
                          {"pid", TovinSDKCache::channel_id}}),
            Bind(this, &TovinRealName::OnStatusReply), Bind(this, &TovinRealName::OnStatusError));
}

void TovinRealName::OnStatusReply(const std::string& text) {
  // Before the parsing, which may throw: the count must drop for a malformed reply too.
  --queriesInFlight_;
  const Json reply = Json::Parse(text);
  if (IsAccepted(reply)) {
    // An empty optional compares as less than 0, so a reply without a flag counts as undecided,
    // and Poll goes on.
    if (FlagOf(reply) > 0) Succeed(reply.At("data"));
    return;
  }
  TovinTips::Toast(TovinTextCode::REAL_NAME_ING);
  // A refusal ends the check only in the last second of the window; an earlier one leaves the
  // remaining queries their chance.
  if (!onRealNameFail || totalTime != 0) return;
  const std::string message = reply.At("msg").Text();
  TovinTips::Toast(TovinTextCode::REAL_NAME_FAIL_CHECK);
  GiveUp(message);
}

void TovinRealName::OnStatusError(const std::string& error) {
  --queriesInFlight_;
  // An earlier query may fail without harm, as a later one can still bring the result.
  if (onRealNameFail && totalTime == 0) GiveUp(error);
}

void TovinRealName::GiveUp(const std::string& message) {
  // Clears first, so that the callback finds the polling stopped and the button usable.
  clearQueryStatus();
  onRealNameFail(message);
}

void TovinRealName::clearQueryStatus() {
  // Back to the full window, so that an answer arriving late no longer finds totalTime at 0 and
  // gives up a second time.
  totalTime = kWindowSeconds;
  StopFrameloop(polling_);
  confirmBtn->SetInteractable(true);
}

void TovinRealName::Describe(TypeBuilder<TovinRealName>& type) {
  DescribeSingleUI(type, TovinResType::Blueprint, "TovinSDK/Blueprints/TovinRealNameDialogView");
}

}  // namespace ostrel::sdk_infra

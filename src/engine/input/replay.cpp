/*
 * Turns a script into a queue of small functions and plays them one a frame. The constructor
 * parses all lines at once, so a malformed one fails before anything is played. Step runs the
 * function at the front and puts it back while it returns false, which is how a command waits for
 * its node. Pointer and key steps act through InputFeed. Pictures go another way: a step only
 * queues them, TakePictures writes them at the end of the frame, and a failure there is kept in
 * failure_ until Step or ThrowFailure throws it.
 */
#include "engine/input/replay.h"

#include <algorithm>

#include "base/files.h"
#include "base/number.h"
#include "base/text.h"
#include "engine/assets/texture.h"
#include "engine/canvas/canvas.h"
#include "engine/canvas/rect_utility.h"
#include "engine/device/application.h"
#include "engine/input/event_system.h"
#include "engine/input/input.h"
#include "engine/render/graphics.h"
#include "engine/scene/frame.h"
#include "engine/scene/scene.h"

namespace ostrel::engine {
namespace {

// Counted in calls of Step, so a minute at 60 frames a second. The wait command is not bound by
// it.
constexpr int kLongestWait = 3600;
constexpr int kDragFrames = 10;

/// Never destroyed, since a replay may be a static that dies after it.
std::vector<InputReplay*>& LiveReplays() {
  static auto& replays = *new std::vector<InputReplay*>;
  return replays;
}

/// Where the pointer goes; nothing while that cannot be told yet, and then `why` says why.
using Place = std::function<std::optional<Vector2>(std::string& why)>;

/// Whether a node that is not active in the hierarchy has this name or ends this path, as the
/// active ones are found.
bool HasInactive(std::string_view path) {
  std::vector<Weak<Scene>> scenes = Scene::Loaded();
  scenes.push_back(Scene::GetPersistent());
  for (const Weak<Scene>& scene : scenes) {
    for (const Ref<StageNode>& root : scene->Roots()) {
      // Active nodes are looked at too. Missing is called only after StageNode::Find has found no
      // active node, so a match here is taken to be an inactive one.
      for (const auto& transform : root->GetComponentsInChildren<Transform>(Inactive::Include)) {
        const std::string full = transform->GetPath();
        // A leading slash asks for the whole path from the root; without it any tail will do.
        // "Panel/Ok" fits Menu/Panel/Ok but not Menu/BigPanel/Ok, because the slash put in front
        // must match too.
        if (path.starts_with('/') ? full == path.substr(1)
                                  : full == path || full.ends_with(fmt::format("/{}", path))) {
          return true;
        }
      }
    }
  }
  return false;
}

/// Why an active node cannot be found by its path.
std::string Missing(std::string_view path) {
  return HasInactive(path) ? "it, or a node above it, is inactive" : "there is no such node";
}

bool HasRaycaster(const Canvas& canvas) {
  const Weak<GraphicRaycaster> raycaster = canvas.GetNode()->GetComponent<GraphicRaycaster>();
  return raycaster && raycaster->IsActiveAndEnabled();
}

/// A node below `node` that handles the clicks at `hit`, as an OstrelText that is a raycast target
/// does for its links, where `node` hands its clicks to another: a click there would go to that
/// node, or to none when the press went to the other.
Weak<StageNode> TakesClickInstead(const Weak<StageNode>& node, const Weak<StageNode>& hit) {
  const Weak<StageNode> taker = Events::FindHandler<IPointerClickHandler>(hit);
  if (!taker || taker == node || !taker->GetTransform()->IsChildOf(*node->GetTransform())) {
    return nullptr;
  }
  // A node that takes no click, itself or through a node above it, leaves it to what it holds.
  return Events::FindHandler<IPointerClickHandler>(node) ? taker : nullptr;
}

/// The centre of the node, once a pointer there would reach it or something inside it; for a
/// click, once nothing inside it would take the click in its place.
std::optional<Vector2> ReachableCentre(std::string_view path, bool clicks, std::string& why) {
  const Weak<StageNode> node = StageNode::Find(path);
  // Each check leaves its reason in why and gives nothing, and At asks again in the next frame, so
  // a node that is still to come or still moving into view is waited for.
  if (!node) return why = Missing(path), std::nullopt;
  const Weak<Canvas> canvas = node->GetComponentInParent<Canvas>();
  if (!canvas) return why = "it is on no canvas", std::nullopt;
  const Weak<RectTransform> rect = node->GetRectTransform();
  if (!rect) return why = "it has no rect", std::nullopt;
  if (!HasRaycaster(*canvas)) {
    why = fmt::format("no raycaster hits it, since its canvas {} has no enabled GraphicRaycaster",
                      canvas->GetNode()->GetTransform()->GetPath());
    return std::nullopt;
  }
  const Vector2 centre = RectUtility::WorldToScreenPoint(
      canvas->GetEventCamera(), rect->TransformPoint(Vector3::Of(rect->GetRect().Center())));
  // InputModule makes the same raycast for a pointer at this point and also takes the first hit,
  // so this tells what a press would meet.
  const std::vector<RaycastResult> hits = EventSystem::GetCurrent()->RaycastAll(centre);
  if (hits.empty()) {
    why = fmt::format("nothing at its centre {},{} is a raycast target", centre.x, centre.y);
    return std::nullopt;
  }
  const Transform& top = *hits.front().node->GetTransform();
  // A hit inside the node, such as a button's label, will do, and so will one above it, as when
  // the node itself is no raycast target. Anything else counts as a cover.
  if (!top.IsChildOf(*rect) && !rect->IsChildOf(top)) {
    why = "it is covered by " + top.GetPath();
    return std::nullopt;
  }
  if (const Weak<StageNode> taker = clicks ? TakesClickInstead(node, hits.front().node) : nullptr) {
    why = fmt::format(
        "{}, below it, handles clicks itself, so this one would not reach it; turn off its "
        "raycastTarget, or click that path if it is meant",
        taker->GetTransform()->GetPath());
    return std::nullopt;
  }
  return centre;
}

}  // namespace

/// Turns one line into its steps.
class InputReplay::Parser {
 public:
  Parser(InputReplay& replay, std::string_view text, int line)
      : replay_(replay), rest_(Trim(text)), line_(line) {}

  void Parse() {
    if (rest_.empty() || rest_.starts_with('#')) return;
    const std::string command = Word();
    if (!ParsePointer(command) && !ParseKeys(command) && !ParseOther(command)) {
      Throw(ErrorKind::Format, "there is no command " + command);
    }
    if (!rest_.empty()) Throw(ErrorKind::Format, "too much follows " + command);
  }

 private:
  bool ParsePointer(const std::string& command) {
    if (command == "move") {
      Move(ReadPlace());
    } else if (command == "press" || command == "click") {
      // Move, press and release are steps of their own, so a click takes at least three frames,
      // and the pointer is over the node a frame before it is pressed.
      Move(ReadPlace(command == "click"));
      const int button = ReadButton();
      PressButton(button, true);
      if (command == "click") PressButton(button, false);
    } else if (command == "release") {
      PressButton(ReadButton(), false);
    } else if (command == "drag") {
      Drag();
    } else if (command == "wheel") {
      Move(ReadPlace());
      // The number is read while parsing, so a bad one is an error of the script and not of a
      // later frame.
      Do([notches = base::Parse<float>(Word())] { InputFeed::Wheel({0, notches}); });
    } else if (command == "finger") {
      Finger();
    } else {
      return false;
    }
    return true;
  }

  bool ParseKeys(const std::string& command) {
    if (command == "text") {
      // Takes the rest of the line as it stands, inner spaces and quotes included, and leaves
      // nothing for Parse to object to.
      Do([text = std::string(std::exchange(rest_, {}))] { InputFeed::Text(text); });
    } else if (command == "key" || command == "keydown" || command == "keyup") {
      const std::string name = Word();
      const Enumerator* known = TypeOf<KeyCode>().FindEnumerator(name);
      if (!known) Throw(ErrorKind::Format, "there is no key " + name);
      const auto key = static_cast<KeyCode>(known->value);
      if (command != "keyup") Do([key] { InputFeed::Key(key, true); });
      if (command != "keydown") Do([key] { InputFeed::Key(key, false); });
    } else {
      return false;
    }
    return true;
  }

  bool ParseOther(const std::string& command) {
    if (command == "wait") {
      // "wait 3" returns false, false and then true: three frames. Clearing the count each time
      // keeps Step from timing it out. What is left is counted in the function itself, so it goes
      // on only because Step puts the same one back.
      Add([left = base::Parse<int>(Word()), &waited = replay_.framesWaited_]() mutable {
        waited = 0;
        return --left <= 0;
      });
    } else if (command == "until" || command == "gone") {
      Add([path = Word(), wanted = command == "until", &why = replay_.why_] {
        const bool isThere = static_cast<bool>(StageNode::Find(path));
        if (isThere == wanted) return true;
        why = isThere ? "it is still there" : Missing(path);
        return false;
      });
    } else if (command == "focus") {
      // The index in the list is the value, so "off" has to come first to give false.
      Do([on = Choice({"off", "on"})] { Application::SetFocused(on); });
    } else if (command == "pause") {
      Do([on = Choice({"off", "on"})] { Application::SetPaused(on); });
    } else if (command == "screenshot") {
      // Only queued here, since the frame has not been drawn yet. The line goes along for the
      // error message.
      Do([file = path::Combine(Application::GetPersistentDataPath(), Word()), line = line_,
          &pictures = replay_.pictures_] { pictures.push_back({file, line}); });
    } else if (command == "quit") {
      Do([&quitted = replay_.hasQuit_] {
        quitted = true;
        Application::Quit();
      });
    } else {
      return false;
    }
    return true;
  }

  void Move(Place place) {
    At(std::move(place), [](Vector2 point) { InputFeed::MoveMouse(point); });
  }

  void PressButton(int button, bool down) {
    Do([=] { InputFeed::MouseButton(button, down); });
  }

  void Drag() {
    Move(ReadPlace());
    // "drag Knob 0,-200" moves to Knob, presses, goes 0,-20 in each of ten frames and releases.
    // NAN stands for a word that is no point and survives the division, so one test is enough.
    const Vector2 step = PointOf(Word()).value_or(Vector2{NAN, NAN}) / kDragFrames;
    if (std::isnan(step.x)) Throw(ErrorKind::Format, "drag takes an offset such as 0,-200");
    PressButton(0, true);
    for (int frame = 0; frame < kDragFrames; ++frame) {
      Do([step] { InputFeed::MoveMouse(Input::GetMousePosition() + step); });
    }
    PressButton(0, false);
  }

  void Finger() {
    constexpr TouchPhase kPhases[] = {TouchPhase::Began, TouchPhase::Moved, TouchPhase::Ended};
    const int id = base::Parse<int>(Word());
    // The phases stand in the order of the words given to Choice, so the two lists must be changed
    // together.
    const TouchPhase phase = kPhases[Choice({"down", "move", "up"})];
    At(ReadPlace(), [=](Vector2 point) { InputFeed::Finger(id, phase, point); });
  }

  void At(Place place, std::function<void(Vector2)> act) {
    Add([=, &why = replay_.why_] {
      const std::optional<Vector2> point = place(why);
      if (point) act(*point);
      return point.has_value();
    });
  }

  void Do(std::function<void()> act) {
    Add([act] { return act(), true; });
  }
  void Add(std::function<bool()> run) { replay_.steps_.push_back({std::move(run), line_}); }

  // Exactly two numbers with a comma between them, as in 0,-200; anything else is no point, and
  // ReadPlace then takes it for a node's path.
  static std::optional<Vector2> PointOf(std::string_view word) {
    const std::vector<std::string_view> parts = SplitViews(word, ",");
    const auto x = parts.size() == 2 ? TryParse<float>(parts[0]) : std::nullopt;
    const auto y = x ? TryParse<float>(parts[1]) : std::nullopt;
    return y ? std::optional(Vector2{*x, *y}) : std::nullopt;
  }

  Place ReadPlace(bool clicks = false) {
    // The word is read now but looked up when the step runs, so a script can name nodes that do
    // not exist yet.
    return [word = Word(), clicks](std::string& why) {
      return PointOf(word) ? PointOf(word) : ReachableCentre(word, clicks, why);
    };
  }

  // Left when the line ends here. The order of the words gives Input's button numbers 0, 1 and 2.
  int ReadButton() { return rest_.empty() ? 0 : Choice({"left", "right", "middle"}); }

  int Choice(std::initializer_list<std::string_view> choices) {
    const std::string word = Word();
    const auto* found = std::find(choices.begin(), choices.end(), word);
    if (found == choices.end()) {
      const std::vector<std::string> named(choices.begin(), choices.end());
      Throw(ErrorKind::Format,
            fmt::format("{} is not one of the choices: {}", word, Join(named, ", ")));
    }
    return static_cast<int>(found - choices.begin());
  }

  std::string Word() {
    if (rest_.empty()) Throw(ErrorKind::Format, "the line ends too early");
    const bool quoted = rest_.starts_with('"');
    // The search starts at 1 to pass over an opening quote: "Main Menu/Ok" right gives Main
    // Menu/Ok and leaves right. With no closing quote or space the end is cut to the size, so the
    // word is all that remains.
    const size_t end = std::min(rest_.find(quoted ? '"' : ' ', 1), rest_.size());
    std::string word(rest_.substr(quoted, end - quoted));
    rest_ = TrimStart(rest_.substr(std::min(end + 1, rest_.size())));
    return word;
  }

  InputReplay& replay_;
  std::string_view rest_;
  int line_;
};

InputReplay::InputReplay(std::string_view script, std::string name) : name_(std::move(name)) {
  int number = 0;
  lines_ = SplitLines(script);
  try {
    for (const std::string& line : lines_) Parser(*this, line, ++number).Parse();
  } catch (const Error& error) {
    Throw(ErrorKind::Format, fmt::format("{}:{}: {}", name_, number, error.what()));
  }
  // Comes after the parsing, because a constructor that throws runs no destructor and would leave
  // a dead pointer in the list.
  LiveReplays().push_back(this);
  Frame::AddStep(Phase::EndOfFrame, &TakePictures);
}

InputReplay::~InputReplay() { std::erase(LiveReplays(), this); }

void InputReplay::TakePictures() {
  for (InputReplay* replay : LiveReplays()) {
    // The list is taken out first, so each picture is tried once, whether or not it can be
    // written.
    for (const Picture& picture : std::exchange(replay->pictures_, {})) {
      try {
        files::CreateFolderOf(picture.file);
        files::Write(picture.file, Graphics::ReadScreen()->EncodeToPNG());
      } catch (const std::exception& error) {
        // The first failure is kept and later ones are dropped; the remaining pictures are still
        // tried.
        if (replay->failure_) continue;
        replay->failure_ = std::make_exception_ptr(
            Error(ErrorKind::Io, fmt::format("{}: {}", replay->Where(picture.line), error.what()),
                  std::current_exception()));
      }
    }
  }
}

std::string InputReplay::Where(int line) const {
  return fmt::format("{}:{}: {}", name_, line, Trim(lines_.at(line - 1)));
}

std::string InputReplay::Position() const {
  if (steps_.empty()) {
    return pictures_.empty() ? name_ + ": at its end"
                             : name_ + ": a picture waits for the end of its frame";
  }
  std::string position = Where(steps_.front().line);
  if (framesWaited_ > 0 && !why_.empty()) position += ", which waits since " + why_;
  return position;
}

void InputReplay::ThrowFailure() {
  // Emptied as it is thrown, so the same error comes only once.
  if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
}

void InputReplay::Step() {
  if (failure_) {
    // With no steps left, the replay does not go on playing after the error.
    steps_.clear();
    ThrowFailure();
  }
  if (steps_.empty()) return;
  Action action = std::move(steps_.front());
  steps_.pop_front();
  // A reason is the step's own, given anew each frame, never one that an earlier step left.
  why_.clear();
  if (action.run()) {
    framesWaited_ = 0;
  } else if (++framesWaited_ < kLongestWait) {
    // Back to the front, so that no later command overtakes the one that waits.
    steps_.push_front(std::move(action));
  } else {
    steps_.clear();
    Throw(ErrorKind::Timeout,
          fmt::format("{}:{}: waited in vain for this node: {}", name_, action.line, why_));
  }
}

}  // namespace ostrel::engine

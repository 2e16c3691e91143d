#include "packages/download/speed_limiter.h"

#include <algorithm>
#include <unordered_set>

#include "reflect/type_builder.h"

namespace ostrel::packages {

namespace {

bool Holds(const std::vector<Weak<ISpeedRestricted>>& list, const ISpeedRestricted* member) {
  return std::ranges::any_of(list, [&](const auto& item) { return item.Get() == member; });
}

void Drop(std::vector<Weak<ISpeedRestricted>>& list, const ISpeedRestricted* member) {
  std::erase_if(list, [&](const auto& item) { return item.Get() == member || !item; });
}

}  // namespace

int SpeedLimiter::GetSpeed() const {
  const std::lock_guard lock(locker);
  return totalSpeed;
}

void SpeedLimiter::SetSpeed(int value) {
  const std::lock_guard lock(locker);
  totalSpeed = value <= 0 ? kUnlimited : value;
  everyDefaultQuota = 0;
}

int SpeedLimiter::GetBufferLength() const {
  const std::lock_guard lock(locker);
  return static_cast<int>(std::max<int64_t>(totalSpeed - nowUsedQuota, 0));
}

Ref<SpeedLimiter> SpeedLimiter::GetSpeedLimit() const {
  const std::lock_guard lock(locker);
  return speedLimit;
}

void SpeedLimiter::SetSpeedLimit(const Ref<SpeedLimiter>& parent) {
  int depth = 1;
  for (Ref<SpeedLimiter> above = parent; above; above = above->GetSpeedLimit(), ++depth) {
    if (above.Get() == this) Throw(ErrorKind::Argument, "a limiter cannot be its own parent");
    if (depth >= kMaxDepth) Throw(ErrorKind::InvalidOperation, "the limiters are nested too deep");
  }
  // Refused before the old parent is left, so that a refusal changes nothing.
  if (parent && Steps(parent.Get())) {
    Throw(ErrorKind::Argument, "a limiter cannot be its own child");
  }
  Ref<SpeedLimiter> old = GetSpeedLimit();
  if (old == parent) return;
  if (old) old->RemoveChild(Ref(this));
  if (parent) parent->AddChild(Ref(this));
  const std::lock_guard lock(locker);
  speedLimit = parent;
}

int SpeedLimiter::GetStandardQuotaPerSecond() {
  const std::lock_guard lock(locker);
  return Share();
}

int SpeedLimiter::Share() {
  if (everyDefaultQuota > 0) return everyDefaultQuota;
  const int count = std::max(static_cast<int>(speedRestrictedList.size()), 1);
  everyDefaultQuota = totalSpeed / count;
  return everyDefaultQuota;
}

bool SpeedLimiter::IsMember(const ISpeedRestricted* member) const {
  return Holds(speedRestrictedList, member);
}

void SpeedLimiter::AddSpeedRestricted(const Ref<ISpeedRestricted>& member) {
  if (!member) Throw(ErrorKind::Argument, "不存在的下载器添加到限速器中");
  const std::lock_guard lock(locker);
  if (IsMember(member.Get())) return;
  speedRestrictedList.emplace_back(member);
  everyDefaultQuota = 0;
}

void SpeedLimiter::RemveSpeedRestricted(const Ref<ISpeedRestricted>& member) {
  if (member.IsEmpty()) Throw(ErrorKind::Argument, "不存在的下载器从限速器中移除");
  const std::lock_guard lock(locker);
  if (!IsMember(member.Get())) return;
  Drop(speedRestrictedList, member.Get());
  Drop(canTrafficList, member.Get());
  everyDefaultQuota = 0;
}

// The lock is taken here too: children are attached on the main thread while grants are made on
// the download threads.
bool SpeedLimiter::AddChild(const Ref<SpeedLimiter>& child) {
  if (!child) Throw(ErrorKind::Argument, "child");
  if (child->Steps(this)) Throw(ErrorKind::Argument, "a limiter cannot be its own child");
  const std::lock_guard lock(locker);
  if (std::ranges::any_of(children, [&](const auto& c) { return c == child; })) return false;
  speedRestrictedList.emplace_back(Ref<ISpeedRestricted>(child));
  children.emplace_back(child);
  ++treeChanges_;
  return true;
}

bool SpeedLimiter::RemoveChild(const Ref<SpeedLimiter>& child) {
  const std::lock_guard lock(locker);
  const auto removed = std::erase_if(children, [&](const auto& c) { return c == child; });
  Drop(speedRestrictedList, child.Get());
  Drop(canTrafficList, child.Get());
  ++treeChanges_;
  return removed > 0;
}

int SpeedLimiter::GetQuota(const Ref<ISpeedRestricted>& member, int everyMax) {
  return Grant(member, everyMax, 1);
}

int SpeedLimiter::Grant(const Ref<ISpeedRestricted>& member, int everyMax, int depth) {
  if (depth > kMaxDepth) Throw(ErrorKind::InvalidOperation, "the limiters are nested too deep");
  if (!member) Throw(ErrorKind::Argument, "不存在的下载器在获取限速");
  // The member's own lock is not held here, so it is read before ours is taken.
  const int bufferLength = member->GetBufferLength();
  const std::lock_guard lock(locker);
  if (!IsMember(member.Get())) Throw(ErrorKind::InvalidOperation, "限速器未管理的对象在获取限速");
  if (!Holds(canTrafficList, member.Get())) {
    canTrafficList.emplace_back(member);
    if (!isFirstUseAfterEmpty) return 0;
  }
  const int64_t left = totalSpeed - nowUsedQuota;
  if (left < 1) return 0;
  const int share = Share();
  const int want = std::max(std::min(bufferLength, everyMax), 0);
  const int64_t cap = share == 0 ? 1 : std::min<int64_t>(share, left);
  int grant = static_cast<int>(std::min<int64_t>(want, cap));
  if (speedLimit) grant = speedLimit->Grant(Ref<ISpeedRestricted>(Ref(this)), grant, depth + 1);
  nowUsedQuota += grant;
  return grant;
}

std::vector<Ref<SpeedLimiter>> SpeedLimiter::Children() const {
  std::vector<Ref<SpeedLimiter>> alive;
  const std::lock_guard lock(locker);
  for (const auto& child : children) {
    if (auto held = child.Lock()) alive.push_back(std::move(held));
  }
  return alive;
}

void SpeedLimiter::Collect(std::vector<Ref<SpeedLimiter>>& order,
                           std::unordered_set<const SpeedLimiter*>& seen, int depth) {
  if (!seen.insert(this).second) return;
  // Deeper ones than the grants can pass are not reached either.
  if (depth < kMaxDepth) {
    for (const auto& child : Children()) child->Collect(order, seen, depth + 1);
  }
  order.push_back(Ref(this));
}

std::vector<Ref<SpeedLimiter>> SpeedLimiter::Reached() {
  std::vector<Ref<SpeedLimiter>> order;
  std::unordered_set<const SpeedLimiter*> seen;
  Collect(order, seen, 1);
  return order;
}

bool SpeedLimiter::Steps(const SpeedLimiter* other) {
  return std::ranges::any_of(Reached(),
                             [&](const auto& reached) { return reached.Get() == other; });
}

bool SpeedLimiter::IsTickOrderCurrent() const {
  return tickOrderChanges_ == treeChanges_ && !tickOrder_.empty() &&
         std::ranges::all_of(tickOrder_, [](const auto& limiter) { return !!limiter; });
}

// A limiter that hangs below two others is still stepped once, and however the limiters are
// shared, the walk visits each of them once. The walk is kept, since a step comes every frame and
// the tree seldom changes.
void SpeedLimiter::Tick(float delay) {
  if (!IsTickOrderCurrent()) {
    // Read before the walk, so that a change during it makes the next step walk again.
    tickOrderChanges_ = treeChanges_;
    tickOrder_.clear();
    for (const auto& limiter : Reached()) tickOrder_.emplace_back(limiter);
  }
  for (const auto& limiter : tickOrder_) {
    if (const Ref<SpeedLimiter> held = limiter.Lock()) held->EndWindowAfter(delay);
  }
}

void SpeedLimiter::EndWindowAfter(float delay) {
  const std::lock_guard lock(locker);
  useTick += delay;
  if (useTick < 1) return;
  if (canTrafficList.size() != speedRestrictedList.size()) {
    // Only membership is asked of this list, so its order does not matter.
    std::erase_if(canTrafficList,
                  [&](const auto& member) { return !member || !IsMember(member.Get()); });
    isFirstUseAfterEmpty = false;
  } else {
    canTrafficList.clear();
    isFirstUseAfterEmpty = true;
  }
  nowUsedQuota = 0;
  useTick = 0;
}

int SpeedLimiter::MemberCount() const {
  const std::lock_guard lock(locker);
  return static_cast<int>(speedRestrictedList.size());
}

void ISpeedRestricted::Describe(TypeBuilder<ISpeedRestricted>& /*type*/) {}

void SpeedLimiter::Describe(TypeBuilder<SpeedLimiter>& type) {
  // A limiter that a script makes is stepped by the script, or by the parent that it is given.
  type.Implements<ISpeedRestricted>()
      .Constructor()
      .Property("Speed", &Self::GetSpeed, &Self::SetSpeed)
      .Property("BufferLength", &Self::GetBufferLength)
      .Property("SpeedLimit", &Self::GetSpeedLimit, &Self::SetSpeedLimit)
      .Property("StandardQuotaPerSecond", &Self::GetStandardQuotaPerSecond)
      .Method("AddSpeedRestricted", &Self::AddSpeedRestricted)
      .Method("RemveSpeedRestricted", &Self::RemveSpeedRestricted)
      .Method("AddChild", &Self::AddChild)
      .Method("RemoveChild", &Self::RemoveChild)
      .Method("GetQuota", &Self::GetQuota)
      .Method("Tick", &Self::Tick);
}

}  // namespace ostrel::packages

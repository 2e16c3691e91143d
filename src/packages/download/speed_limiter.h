#pragma once

#include <atomic>
#include <cstdint>
#include <limits>
#include <mutex>
#include <unordered_set>
#include <vector>

#include "reflect/object.h"

namespace ostrel::packages {

class SpeedLimiter;

/// A member of a limiter: a download or a child limiter.
class ISpeedRestricted {
  OSTREL_INTERFACE(ISpeedRestricted, "Ostrel.Download")

 public:
  /// Bytes per window.
  virtual int GetSpeed() const = 0;
  /// The most bytes that the member can take in one grant.
  virtual int GetBufferLength() const = 0;
  virtual Ref<SpeedLimiter> GetSpeedLimit() const = 0;
  virtual void SetSpeedLimit(const Ref<SpeedLimiter>& limiter) = 0;
};

/// Caps the byte rate of a group of downloads. Limiters form a tree, and every grant is asked of
/// each limiter up to the root, so it respects all of them. Time goes in windows of one second of
/// frame time, within which the members share the limiter's bytes.
///
/// Grants come from download threads, the windows end on the main thread. Locks are taken from
/// the leaf to the root, never the other way.
class SpeedLimiter : public Object, public ISpeedRestricted {
  OSTREL_CLASS(SpeedLimiter, Object, "Ostrel.Download")

 public:
  static constexpr int kUnlimited = std::numeric_limits<int32_t>::max();

  SpeedLimiter() = default;

  /// kUnlimited means no limit.
  int GetSpeed() const override;
  /// 0 or below sets it back to unlimited.
  void SetSpeed(int value);
  /// What is left of this window.
  int GetBufferLength() const override;
  /// The most limiters that a grant passes, or a step goes down, root included.
  static constexpr int kMaxDepth = 64;

  /// The parent.
  Ref<SpeedLimiter> GetSpeedLimit() const override;
  /// Leaves the old parent and joins the new one; none detaches. A parent that is this limiter or
  /// below it, or that lies kMaxDepth deep, is refused.
  void SetSpeedLimit(const Ref<SpeedLimiter>& parent) override;

  /// One member's share of a window; at least 0.
  int GetStandardQuotaPerSecond();

  /// An empty member is an error. Joining twice changes nothing.
  void AddSpeedRestricted(const Ref<ISpeedRestricted>& member);
  void RemveSpeedRestricted(const Ref<ISpeedRestricted>& member);
  /// A child that is this limiter or above it in the steps is refused.
  bool AddChild(const Ref<SpeedLimiter>& child);
  bool RemoveChild(const Ref<SpeedLimiter>& child);

  /// Up to `everyMax` bytes for a member; 0 when it must wait. A member that has not yet been
  /// admitted in this window is admitted and gets 0, unless every member was served in the last.
  int GetQuota(const Ref<ISpeedRestricted>& member, int everyMax);

  /// Advances the window clock, children first. Main thread, once a frame, for each root.
  void Tick(float delay);

  /// How many members it has, children included.
  int MemberCount() const;

 private:
  int Share();
  bool IsMember(const ISpeedRestricted* member) const;
  int Grant(const Ref<ISpeedRestricted>& member, int everyMax, int depth);
  /// This limiter and those that its steps reach, each once, children before their parents.
  std::vector<Ref<SpeedLimiter>> Reached();
  void Collect(std::vector<Ref<SpeedLimiter>>& order, std::unordered_set<const SpeedLimiter*>& seen,
               int depth);
  /// Whether `other` is this limiter or one that its steps reach.
  bool Steps(const SpeedLimiter* other);
  /// Its own part of a step: the window clock, and the end of the window.
  void EndWindowAfter(float delay);
  std::vector<Ref<SpeedLimiter>> Children() const;
  /// Whether the walk that Tick keeps still holds: no limiter has changed its children since, and
  /// none of those in it has gone.
  bool IsTickOrderCurrent() const;

  /// Counts every change of any limiter's children, so that a step walks again only after one.
  static inline std::atomic<uint64_t> treeChanges_ = 0;

  mutable std::recursive_mutex locker;
  float useTick = 0;
  int totalSpeed = kUnlimited;
  std::vector<Weak<ISpeedRestricted>> speedRestrictedList;
  std::vector<Weak<ISpeedRestricted>> canTrafficList;
  bool isFirstUseAfterEmpty = false;
  int64_t nowUsedQuota = 0;
  int everyDefaultQuota = 0;
  Ref<SpeedLimiter> speedLimit;
  std::vector<Weak<SpeedLimiter>> children;
  // Main thread only, like Tick.
  std::vector<Weak<SpeedLimiter>> tickOrder_;
  uint64_t tickOrderChanges_ = 0;
};

}  // namespace ostrel::packages

/*
 * Gathers the batches of one pass and puts them in drawing order. Begin empties the list, Add
 * appends groups, and Sort reorders only the groups, whose offsets into the batch array stay
 * valid. Sources link themselves into a shared list that SetDrawn maintains.
 */
#include "engine/render/draw_source.h"

#include <algorithm>
#include <cmath>
#include <tuple>

#include "engine/render/camera.h"

namespace ostrel::engine {

bool DrawList::SeesLayer(int layer) const {
  // The range is tested first because shifting by 32 or more is undefined. A mask of 5 sees layers
  // 0 and 2.
  return camera_ && layer >= 0 && layer < 32 &&
         (static_cast<uint32_t>(camera_->cullingMask) >> layer & 1);
}

void DrawList::Add(const DrawOrder& order, std::span<const DrawBatch> batches) {
  const float distance = Vector3::Dot(order.position, viewDirection_);
  // NaN has no consistent order and would break the sort.
  groups_.push_back({order, std::isnan(distance) ? 0 : distance, batches_.size(), batches.size()});
  batches_.insert(batches_.end(), batches.begin(), batches.end());
}

void DrawList::Begin(Camera* camera, bool wantsUI) {
  camera_ = camera;
  wantsUI_ = wantsUI;
  viewDirection_ = camera ? camera->GetTransform()->GetForward() : Vector3();
  groups_.clear();
  batches_.clear();
}

void DrawList::Sort() {
  std::ranges::sort(groups_, {}, [](const Group& group) {
    const DrawOrder& order = group.order;
    // False sorts before true, so queue 2000 precedes 3000 whatever the sorting order. The negated
    // distance puts 20 before 5, and equal groups keep the order in which they were added.
    return std::tuple(order.renderQueue > DrawOrder::kLastOpaqueQueue, order.sortingOrder,
                      order.renderQueue, -group.distance, order.tieBreak, group.first);
  });
}

void DrawSource::SetDrawn(bool isDrawn) {
  // Repeating the current state must not link or unlink twice.
  if (std::exchange(isDrawn_, isDrawn) == isDrawn) return;
  if (isDrawn) {
    previous_ = std::exchange(last_, this);
    next_ = nullptr;
    (previous_ ? previous_->next_ : first_) = this;
  } else {
    (previous_ ? previous_->next_ : first_) = next_;
    (next_ ? next_->previous_ : last_) = previous_;
  }
}

}  // namespace ostrel::engine

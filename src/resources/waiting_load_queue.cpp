/*
 * Holds load requests in a locked queue and runs them later, first in, first out. ExecuteAll takes
 * them one at a time until none is left, so requests added during the run are carried out too.
 */
#include "resources/waiting_load_queue.h"

#include "core/log/log.h"
#include "reflect/type_builder.h"
#include "resources/resource_manager.h"

namespace ostrel::resources {

void WaitingLoadQueue::Add(Entry entry) {
  const std::lock_guard lock(mutex_);
  mList.push_back(std::move(entry));
}

int WaitingLoadQueue::Count() const {
  const std::lock_guard lock(mutex_);
  return static_cast<int>(mList.size());
}

void WaitingLoadQueue::ExecuteAll() {
  if (ResourceManager::SHOW_LOG) Log::Debug("WaitingLoadQueue ExecuteAll, Count", Count());
  while (ExecuteOneIfExist()) {
  }
}

bool WaitingLoadQueue::ExecuteOneIfExist() {
  std::unique_lock lock(mutex_);
  if (mList.empty()) return false;
  const Entry entry = std::move(mList.front());
  mList.pop_front();
  // The entry is already out of the list, and the lock is released before its action runs. An
  // action can therefore add to the queue or count it without a deadlock.
  lock.unlock();
  Execute(entry);
  return true;
}

void WaitingLoadQueue::Execute(const Entry& entry) {
  if (ResourceManager::SHOW_LOG) Log::Debug("WaitingLoadQueue.Execute", entry.path, entry.sync);
  try {
    if (entry.action) entry.action(entry.path, entry.sync);
  } catch (const std::exception&) {
    Log::Warning("WaitingLoadQueue.Execute Error", entry.path, entry.sync);
  }
}

void WaitingLoadQueue::Clear() {
  // Count takes the same non-recursive mutex, so it has to finish before the lock below.
  if (ResourceManager::SHOW_LOG) Log::Debug("WaitingLoadQueue Clear, Count", Count());
  const std::lock_guard lock(mutex_);
  mList.clear();
}

void WaitingLoadQueue::Describe(TypeBuilder<WaitingLoadQueue>& type) {
  type.Property("Count", &WaitingLoadQueue::Count)
      .Method("ExecuteAll", &WaitingLoadQueue::ExecuteAll)
      .Method("Clear", &WaitingLoadQueue::Clear);
}

}  // namespace ostrel::resources

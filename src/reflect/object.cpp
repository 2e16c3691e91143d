#include "reflect/object.h"

#include <cstdio>
#include <cstdlib>

#include "reflect/type_builder.h"

#if __has_feature(address_sanitizer)
#include <sanitizer/allocator_interface.h>
#include <sanitizer/asan_interface.h>
#endif

namespace ostrel::reflect {
namespace {

// The strong count of an object whose destructor has begun. A Ref made from `this` after that
// cannot bring the count back to zero, and a Weak no longer locks.
constexpr uint32_t kDying = 1u << 30;

thread_local void* placeUnderConstruction = nullptr;
std::atomic<size_t> liveObjects{0};

// A Weak keeps the memory of a dead object; this lets the sanitizer see a use of it all the same.
void Poison([[maybe_unused]] ObjectHeader* header) {
#if __has_feature(address_sanitizer)
  ASAN_POISON_MEMORY_REGION(header + 1, __sanitizer_get_allocated_size(header) - sizeof *header);
#endif
}

void Abandon(ObjectHeader& header) {
  header.strong.store(kDying, std::memory_order_relaxed);
  header.weak.fetch_or(ObjectHeader::kDestroyed, std::memory_order_release);
  liveObjects.fetch_sub(1, std::memory_order_relaxed);
}

}  // namespace

Object::Object() {
  if (std::exchange(placeUnderConstruction, nullptr) != this) {
    std::fputs("An Object must be made by New<T>() and be the first base of its class.\n", stderr);
    std::abort();
  }
}

std::string Object::ToString() const { return GetType().FullName(); }

size_t Object::LiveCount() { return liveObjects.load(); }

void Object::MarkDestroyed() {
  ObjectHeader::Of(this).weak.fetch_or(ObjectHeader::kDestroyed, std::memory_order_release);
}

void Object::Describe(TypeBuilder<Object>& type) {
  type.Method("GetType", &Object::GetType)
      .SurvivesDestruction()
      .Method("ToString", &Object::ToString);
}

bool ObjectHeader::TryRetain() {
  uint32_t count = strong.load(std::memory_order_relaxed);
  while (count != 0 && count < kDying) {
    if (strong.compare_exchange_weak(count, count + 1, std::memory_order_acquire)) return true;
  }
  return false;
}

void ObjectHeader::ReleaseWeak() {
  if ((weak.fetch_sub(1, std::memory_order_acq_rel) & ~kDestroyed) == 1) ::operator delete(this);
}

void ObjectHeader::Dispose() {
  Abandon(*this);
  reinterpret_cast<Object*>(this + 1)->~Object();
  Poison(this);
  ReleaseWeak();
}

void Handle::ThrowUnusable() const {
  if (!owner_) Throw(ErrorKind::NullReference, "an object is missing");
  Throw(ErrorKind::NullReference,
        "the " + ObjectHeader::Of(owner_).type->Name() + " has been destroyed");
}

namespace detail {

Construction::Construction(size_t size, const Type& type)
    : header_(::new(::operator new(sizeof(ObjectHeader) + size)) ObjectHeader),
      outer_(std::exchange(placeUnderConstruction, Place())) {
  header_->type = &type;
  liveObjects.fetch_add(1, std::memory_order_relaxed);
}

Construction::~Construction() {
  placeUnderConstruction = outer_;
  if (finished_) return;
  Abandon(*header_);
  header_->ReleaseWeak();
}

}  // namespace detail
}  // namespace ostrel::reflect

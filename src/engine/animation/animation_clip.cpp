/*
 * Writes animation curves to a node tree through reflection. For each curve it finds the node by
 * path, the component by class name and the property by name, and converts the sampled number to
 * the property's type. Nothing is cached between samples, so changes in the hierarchy are picked
 * up at the next one.
 */
#include "engine/animation/animation_clip.h"

#include <algorithm>

#include "engine/math/scalar.h"
#include "engine/scene/transform.h"
#include "reflect/registry.h"
#include "reflect/type_builder.h"

namespace ostrel::engine {
namespace {

const Property& PropertyOf(const Type& type, std::string_view name) {
  const Property* property = type.FindProperty(name);
  if (!property)
    Throw(ErrorKind::Argument, type.Name() + " has no " + std::string(name) + " to animate");
  return *property;
}

// A flag turns on from one half, and an integer takes the nearest whole number, so 2.7 writes 3.
Value AsValueOf(const Type& type, float sample) {
  if (type.Kind() == TypeKind::Bool) return sample >= 0.5f;
  if (type.Kind() == TypeKind::Integer) return scalar::RoundToInt(sample);
  return sample;
}

/// The first `name`, or the member of it that follows its ".".
void Write(const Value& owner, std::string_view name, float sample) {
  // For "localPosition.x" it reads localPosition, writes x into that value, then sets the whole on
  // the owner. Without the last step a struct would change only in the copy; an object is changed
  // in place and needs no setting back.
  const size_t dot = name.find('.');
  const Property& property = PropertyOf(*owner.GetType(), name.substr(0, dot));
  if (dot == name.npos) return property.Set(owner, AsValueOf(*property.type, sample));
  const Value whole = property.Get(owner);
  if (whole.IsNone()) return;
  Write(whole, name.substr(dot + 1), sample);
  if (!whole.GetObject()) property.Set(owner, whole);
}

}  // namespace

// Only the last key of each curve is read, so keys must be in order of time. Without keys the
// length is 0.
float AnimationClip::GetLength() const {
  float length = 0;
  for (const PropertyCurve& each : curves) {
    if (!each.curve.keys.empty()) length = std::max(length, each.curve.keys.back().time);
  }
  return length;
}

void AnimationClip::Sample(StageNode& root, float time) const {
  // With a length of 2, a time of 5 samples at 1. A length of 0 has nothing to wrap over.
  if (loop && GetLength() > 0) time = scalar::Repeat(time, GetLength());
  // A write can reach a script, which may destroy the node.
  for (size_t i = 0; i < curves.size() && !root.IsDestroyed(); ++i) {
    const Weak<Transform> place = root.GetTransform()->Find(curves[i].path);
    if (!place) continue;
    const float sample = curves[i].curve.Evaluate(time);
    if (curves[i].component.empty()) {
      place->GetNode()->SetActive(sample >= 0.5f);
    } else if (const Type* type = FindTypeByAnyName(curves[i].component)) {
      Component* component = place->GetNode()->FindComponent(*type);
      // An absent component is passed over, but a property that its type lacks throws and ends the
      // sampling of the curves after it.
      if (component) Write(component, curves[i].property, sample);
    }
  }
}

void PropertyCurve::Describe(TypeBuilder<PropertyCurve>& type) {
  type.Field("path", &Self::path)
      .Field("component", &Self::component)
      .Field("property", &Self::property)
      .Field("curve", &Self::curve);
}

void AnimationClip::Describe(TypeBuilder<AnimationClip>& type) {
  type.Field("curves", &Self::curves).Private();
  type.Field("loop", &Self::loop)
      .Field("legacy", &Self::legacy)
      .Property("length", &Self::GetLength)
      .Method("Sample", &Self::Sample);
}

}  // namespace ostrel::engine

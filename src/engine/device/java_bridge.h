#pragma once

#include <string_view>

#include "engine/scene/stage_object.h"

namespace ostrel::engine {

/// The way to the Java side of an Android build. Arguments and results are Values; a Java object is
/// an Object that only the bridge knows the inside of. Every failure is an Error. The Java side
/// answers through StageNode::SendMessageTo.
class JavaBridge : public Object {
 public:
  /// The bridge in use. The first one has no Java side: each of its calls is a NotSupported error.
  static JavaBridge& Current();
  static void Install(Ref<JavaBridge> bridge);

  virtual bool HasJavaSide() const = 0;

  /// The activity that the game runs in.
  virtual Value CurrentActivity() = 0;
  virtual Value NewObject(std::string_view className, Args arguments) = 0;

  virtual Value CallStatic(std::string_view className, std::string_view method, Args arguments) = 0;
  virtual Value GetStatic(std::string_view className, std::string_view field) = 0;

  virtual Value Call(const Value& object, std::string_view method, Args arguments) = 0;
  virtual Value GetField(const Value& object, std::string_view field) = 0;
  virtual void SetField(const Value& object, std::string_view field, const Value& value) = 0;
};

}  // namespace ostrel::engine

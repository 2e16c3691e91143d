#pragma once

#include <exception>
#include <span>
#include <string_view>
#include <variant>
#include <vector>

#include "base/json.h"
#include "engine/assets/importer.h"
#include "engine/scene/stage_node.h"

namespace ostrel::engine {

/// Reads described values from the JSON of one file, and knows the place that it has reached.
class JsonReader {
 public:
  explicit JsonReader(ImportContext* file) : file_(file) {}

  /// Runs the reading, then tells the objects that it has filled. An error comes out as a Format
  /// error with its place.
  template <class Read>
  void Run(Read read) {
    try {
      read();
      NotifyFilled();
    } catch (const std::exception& error) {
      RethrowWithPlace(error);
    }
  }

  /// A step down, for the length of its scope. An error leaves the place as it was then.
  class Step {
   public:
    using Segment = std::variant<std::string_view, size_t>;

    Step(JsonReader& reader, Segment segment);
    Step(const Step&) = delete;
    ~Step();

   private:
    JsonReader& reader_;
    const int errors_ = std::uncaught_exceptions();
  };

  Value Read(const Json& json, const Type& type);
  template <class T>
  T Read(const Json& json) {
    return Read(json, TypeOf<T>()).template As<T>();
  }

  /// Sets the members that the JSON names, apart from the one that names the class.
  void Fill(const Json& json, Object& target, std::string_view classKey = {});

  /// "$type" where the JSON has it, or else "type".
  static std::string_view ClassKeyOf(const Json& json);
  /// The class that the key names, which must be a `base` that can be created.
  const Type& ReadClass(const Json& json, std::string_view classKey, const Type& base);

  /// Says where node paths start: at `node`, or with a "/" at the top of its tree, or, in a scene,
  /// at one of the roots.
  void SetOrigin(StageNode* node) { origin_ = node; }
  void SetSceneRoots(std::span<const Ref<StageNode>> roots) { sceneRoots_ = roots; }

  [[noreturn]] static void Fail(std::string_view fault);
  static void Expect(bool holds, std::string_view what);

 private:
  Value ReadUntyped(const Json& json);
  Value ReadList(const Json& json, const Type& element);
  Value ReadMap(const Json& json, const Type& key, const Type& element);
  Value ReadStruct(const Json& json, const Type& type);
  Value ReadInlineObject(const Json& json, const Type& type);
  Value ReadReference(std::string_view reference, const Type& type);
  Value ReadAssetReference(std::string_view reference, const Type& type);
  void FillMembers(const Json& json, const Type& type, void* self, std::string_view classKey);
  void FillInOrder(const Json& json, const Type& type, void* self);
  void ReadHandler(const Json& json, HandlerListBase& handlers, const Type& listType);
  StageNode* FindNode(std::string_view path) const;

  void NotifyFilled();
  [[noreturn]] void RethrowWithPlace(const std::exception& error) const;

  ImportContext* file_;
  StageNode* origin_ = nullptr;
  std::span<const Ref<StageNode>> sceneRoots_;
  std::vector<Step::Segment> place_;
  std::vector<Ref<Object>> filled_;
};

}  // namespace ostrel::engine

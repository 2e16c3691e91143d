#pragma once

#include <string>
#include <string_view>

#include "engine/scene/stage_object.h"

namespace ostrel::engine {

/// The bytes of a file that no importer claims: a script, a table, a schema.
class TextAsset final : public StageObject {
  OSTREL_CLASS(TextAsset, StageObject, "Stagehost")

 public:
  explicit TextAsset(std::string bytes = {}) : bytes_(std::move(bytes)) {}

  const std::string& GetBytes() const { return bytes_; }
  /// Without a byte-order mark.
  std::string_view GetText() const;

 private:
  std::string bytes_;
};

/// The base of records that are authored as ".asset" files: a class name and its stored members.
/// Any StageObject that is no node or component and can be created may be authored that way.
class DataAsset : public StageObject {
  OSTREL_CLASS(DataAsset, StageObject, "Stagehost")
};

/// For a class that has to act once a file or a copy has filled in its stored members. In a tree,
/// all of it is linked by then, and nothing is awake.
class IAfterLoad {
 public:
  virtual ~IAfterLoad() = default;
  virtual void OnAfterLoad() = 0;
};

}  // namespace ostrel::engine

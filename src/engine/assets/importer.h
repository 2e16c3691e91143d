#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"
#include "engine/scene/stage_object.h"

namespace ostrel::engine {

/// One file on its way to being an asset, whether it lies in a resources folder or in a bundle.
class ImportContext {
 public:
  virtual ~ImportContext() = default;

  /// Relative to the root of the assets, with its extension and in its authored case.
  virtual const std::string& Path() const = 0;
  virtual std::string_view Bytes() const = 0;
  /// What the "<file>.import" beside it says; an empty object without one.
  virtual const Json& Settings() const = 0;

  /// Another asset, by its path and, after a "#", the name of a sub-asset. Empty, with a console
  /// error, when it is missing.
  virtual Ref<StageObject> Resolve(std::string_view reference, const Type& type) = 0;

  /// Adds a named object that belongs to the main one, as a sprite does to its texture.
  virtual void AddSubAsset(Ref<StageObject> asset) = 0;
};

/// Makes the main object of a file, which is then named after the file. An error that it raises is
/// logged with the file's path, and the load gives nothing.
using Importer = Ref<StageObject> (*)(ImportContext& file);

/// `extension` is in lower case and has its ".". A file without an importer is a TextAsset.
void RegisterImporter(std::string_view extension, Importer importer);

}  // namespace ostrel::engine

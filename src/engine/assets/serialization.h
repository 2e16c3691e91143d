#pragma once

#include <string_view>

#include "base/json.h"
#include "engine/assets/importer.h"
#include "engine/scene/stage_node.h"

// Described types as JSON; docs/formats.md has the forms. A fault in the input is a Format error
// that names its place, such as "children[2].components[0].color".
namespace ostrel::engine {

/// Without a `file`, a reference to an asset is looked for in the resources folder.
Value ReadValue(const Json& json, const Type& type, ImportContext* file = nullptr);
/// Sets the stored members that the JSON object names.
void ReadMembers(const Json& json, Object& target, ImportContext* file = nullptr);

/// A template from the JSON of a blueprint.
Ref<StageNode> ReadBlueprint(const Json& json, ImportContext* file = nullptr);

/// The JSON of an ".asset" file for an object that refers to no node and to no other file.
Json WriteAsset(const StageObject& asset);

/// A scene file, read and not yet alive.
struct SceneTemplate {
  std::string path;
  std::vector<Ref<StageNode>> roots;

  /// An error names the file and the place.
  static SceneTemplate Read(std::string_view file);

  /// Unloads the loaded scenes, and makes these nodes the active one.
  void Activate();
};

}  // namespace ostrel::engine

/*
 * Imports shaders from text files, finds them by name and holds the global properties. A file
 * starts with a JSON header, followed by stages that #stage lines name; Import splits it, expands
 * includes, fills the shader from the header and puts the shared text before both stages. Each
 * imported shader enters a list of weak references, which Find searches before and, if need be,
 * after it loads resources.
 */
#include "engine/render/shader.h"

#include <algorithm>

#include "base/text.h"
#include "engine/assets/asset.h"
#include "engine/assets/resources.h"
#include "engine/assets/serialization.h"
#include "reflect/type_builder.h"

namespace ostrel::engine {
namespace {

// A variant is a bit set of them.
constexpr size_t kMaxKeywords = 32;

// Weak, so being listed does not keep a shader alive.
std::vector<Weak<Shader>>& LoadedShaders() {
  static std::vector<Weak<Shader>> shaders;
  return shaders;
}

Ref<Shader> FindLoaded(std::string_view name) {
  // Goes first, because the loop uses each entry without a check.
  std::erase_if(LoadedShaders(), [](const Weak<Shader>& shader) { return !shader; });
  for (const Weak<Shader>& shader : LoadedShaders()) {
    if (shader->GetName() == name) return shader;
  }
  return nullptr;
}

struct Sections {
  std::string header;
  std::string shared;
  std::string vertex;
  std::string fragment;

  // The header is not among the names: it ends at the first stage line and cannot be resumed.
  std::string& Named(std::string_view name) {
    if (name == "shared") return shared;
    if (name == "vertex") return vertex;
    if (name == "fragment") return fragment;
    Throw(ErrorKind::Format, fmt::format("there is no stage \"{}\"", name));
  }
};

constexpr std::string_view kInclude = "#include ";
constexpr int kMaxIncludeDepth = 8;

/// The text that an include line stands for, with the includes in that.
std::string Included(ImportContext& file, std::string_view line, int depth = 1) {
  const std::string_view path = Trim(line.substr(kInclude.size()), " \"");
  const Ref<TextAsset> text = Cast<TextAsset>(file.Resolve(path, TypeOf<TextAsset>()));
  // Depths 1 to 8 pass and the ninth fails, which also ends a file that includes itself.
  if (!text || depth > kMaxIncludeDepth) {
    Throw(ErrorKind::Format, fmt::format("\"{}\" cannot be included", path));
  }
  std::string whole;
  for (const std::string& inner : SplitLines(text->GetText())) {
    whole += inner.starts_with(kInclude) ? Included(file, inner, depth + 1) : inner + "\n";
  }
  return whole;
}

Sections SplitSections(ImportContext& file) {
  constexpr std::string_view kStage = "#stage ";
  Sections sections;
  std::string* section = &sections.header;
  int number = 0;
  for (const std::string& line : SplitLines(WithoutBom(file.Bytes()))) {
    ++number;
    if (line.starts_with(kStage)) {
      // A stage named twice goes on where it stopped.
      section = &sections.Named(Trim(line.substr(kStage.size())));
    } else if (line.starts_with(kInclude)) {
      *section += Included(file, line);
    } else {
      *section += line + "\n";
      continue;
    }
    // So that the compiler's messages give the lines of the file.
    *section += fmt::format("#line {}\n", number + 1);
  }
  // A stage line alone adds a #line to its section, so an empty one means that the stage was never
  // named.
  if (sections.vertex.empty() || sections.fragment.empty()) {
    Throw(ErrorKind::Format, "a shader needs a vertex and a fragment stage");
  }
  return sections;
}

void ReadDefaults(const Json& properties, ShaderProperties& defaults) {
  // The kind of JSON value picks the property's type: 0.5 is a float, a text is a colour, null is
  // a texture with nothing set, and the rest is read as a vector.
  for (const auto& [name, value] : properties.Members()) {
    if (value.IsNull()) {
      defaults.SetTexture(name, nullptr);
    } else if (value.IsNumber()) {
      defaults.SetFloat(name, ReadValue(value, TypeOf<float>()).As<float>());
    } else if (value.IsText()) {
      defaults.SetColor(name, ReadValue(value, TypeOf<Color>()).As<Color>());
    } else {
      defaults.SetVector(name, ReadValue(value, TypeOf<Vector4>()).As<Vector4>());
    }
  }
}

}  // namespace

Ref<Shader> Shader::Find(std::string_view name) {
  if (Ref<Shader> loaded = FindLoaded(name)) return loaded;
  // The path is enough here, whatever name the shader states.
  if (auto shader = Resources::Load<Shader>(fmt::format("Shader/{}", name))) return shader;
  // A shader may state a name that differs from its path, so the whole folder is loaded to get
  // them listed. The variable keeps them alive during the search, since the list does not.
  const auto held = Resources::LoadAll("Shader", TypeOf<Shader>());
  return FindLoaded(name);
}

Ref<StageObject> Shader::Import(ImportContext& file) {
  const Sections sections = SplitSections(file);
  Json header = Json::Parse(sections.header);
  auto shader = New<Shader>();
  if (const Json* name = header.Find("name")) shader->statedName_ = name->AsText();
  if (const Json* properties = header.Find("properties")) {
    ReadDefaults(*properties, shader->defaults);
  }
  // These two are handled above; ReadMembers gets what is left of the header.
  header.Remove("name");
  header.Remove("properties");
  ReadMembers(header, *shader, &file);
  // Has to follow ReadMembers, which fills the keywords.
  if (shader->keywords.size() > kMaxKeywords) {
    Throw(ErrorKind::Format, fmt::format("a shader has at most {} keywords", kMaxKeywords));
  }
  // The stage's own section begins with a #line, so the shared text in front does not shift the
  // lines that the compiler reports.
  shader->vertexSource = sections.shared + sections.vertex;
  shader->fragmentSource = sections.shared + sections.fragment;
  // Done last, so that a shader whose import failed is never found by name.
  LoadedShaders().emplace_back(shader);
  return shader;
}

ShaderProperties& Shader::Globals() {
  static ShaderProperties globals;
  return globals;
}

const std::string& Shader::GetName() const {
  return statedName_.empty() ? StageObject::GetName() : statedName_;
}

void Shader::Describe(TypeBuilder<Shader>& type) {
  type.Field("blend", &Shader::blend).ReadOnly();
  type.Field("cull", &Shader::cull).ReadOnly();
  type.Field("depthTest", &Shader::depthTest).ReadOnly();
  type.Field("depthWrite", &Shader::depthWrite).ReadOnly();
  type.Field("renderQueue", &Shader::renderQueue).ReadOnly();
  type.Field("keywords", &Shader::keywords).Hidden();
  type.StaticMethod("Find", &Find)
      .StaticMethod("PropertyToID", [](std::string_view name) { return PropertyId(name).Number(); })
      .StaticMethod("GetGlobalFloat", [](PropertyId id) { return Globals().GetFloat(id); })
      .StaticMethod("GetGlobalColor", [](PropertyId id) { return Globals().GetColor(id); })
      .StaticMethod("GetGlobalVector", [](PropertyId id) { return Globals().GetVector(id); })
      .StaticMethod("GetGlobalTexture", [](PropertyId id) { return Globals().GetTexture(id); })
      .StaticMethod("SetGlobalFloat",
                    [](PropertyId id, float value) { Globals().SetFloat(id, value); })
      .StaticMethod("SetGlobalColor",
                    [](PropertyId id, Color color) { Globals().SetColor(id, color); })
      .StaticMethod("SetGlobalVector",
                    [](PropertyId id, Vector4 value) { Globals().SetVector(id, value); })
      .StaticMethod("SetGlobalTexture", [](PropertyId id, const Ref<Texture>& texture) {
        Globals().SetTexture(id, texture);
      });
}

}  // namespace ostrel::engine

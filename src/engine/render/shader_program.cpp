/*
 * Builds one GL program from a shader's two sources and one set of its keywords, then asks the
 * driver what the linked program takes. Both stages begin with the shared prelude and the keyword
 * macros, followed by the stage's own prelude and the shader's text. The active uniforms and
 * attributes are listed only after a successful link, keyed by property id so that they can be
 * matched with property values. A failed build logs one message and leaves the name at 0 and both
 * lists empty.
 */
#include "engine/render/shader_program.h"

#include "base/text.h"
#include "engine/render/surface.h"
#include "engine/scene/console.h"

namespace ostrel::engine {
namespace {

using Role = ShaderProgram::Uniform::Role;

// The size of each buffer for a log or a name. GL cuts a longer text to fit and still ends it with
// a zero.
constexpr GLsizei kTextLimit = 4096;

// GLSL ES wants #version ahead of everything else, so the keyword macros have to follow this text.
// The fragment stage has no default precision for floats, and sampler2D would default to lowp.
constexpr std::string_view kPrelude = R"(#version 300 es
precision highp float;
precision highp int;
precision highp sampler2D;
uniform mat4 uViewProjection;
uniform vec3 uCameraPosition;
uniform vec4 uClipRect;
uniform float uTime;
)";

// A mat4 takes four locations, so aModel fills 8 to 11. VARYING is "out" here and "in" in the
// fragment stage, which lets both sources declare a varying with the same line.
constexpr std::string_view kVertexPrelude = R"(#define VERTEX_STAGE 1
#define VARYING out
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aTangent;
layout(location = 3) in vec4 aColor;
layout(location = 4) in vec4 aUv0;
layout(location = 5) in vec4 aUv1;
layout(location = 6) in vec4 aUv2;
layout(location = 7) in vec4 aUv3;
layout(location = 8) in mat4 aModel;
vec4 ToWorld(vec3 position) { return aModel * vec4(position, 1.0); }
vec4 ToClip(vec3 position) { return uViewProjection * ToWorld(position); }
)";

constexpr std::string_view kFragmentPrelude = R"(#define VARYING in
out vec4 oColor;
)";

// Bit i stands for shader.keywords[i]: a mask of 5 defines keywords 0 and 2. The index is not
// checked, so the mask must have no bit beyond the list.
std::string KeywordMacros(const Shader& shader, uint32_t keywords) {
  std::string macros;
  for (size_t i = 0; keywords != 0; ++i, keywords >>= 1) {
    if (keywords & 1) macros += fmt::format("#define {} 1\n", shader.keywords[i]);
  }
  return macros;
}

/// Gives the compiler's complaints, if it fails.
std::string AttachStage(GLuint program, GLenum kind, const std::string& source) {
  const GLuint stage = glCreateShader(kind);
  const char* text = source.c_str();
  glShaderSource(stage, 1, &text, nullptr);
  glCompileShader(stage);
  GLint isCompiled = GL_FALSE;
  glGetShaderiv(stage, GL_COMPILE_STATUS, &isCompiled);
  char log[kTextLimit] = "";
  if (!isCompiled) glGetShaderInfoLog(stage, kTextLimit, nullptr, log);
  glAttachShader(program, stage);
  // An attached stage is only marked here; GL frees it when the program is deleted.
  glDeleteShader(stage);
  return log;
}

GLint ProgramValue(GLuint program, GLenum what) {
  GLint value = 0;
  glGetProgramiv(program, what, &value);
  return value;
}

/// Cuts the name down to that of the property that the uniform is about.
Role RoleOf(std::string_view& name, GLenum type) {
  const auto cutSuffix = [&](std::string_view suffix) {
    const bool hasIt = name.ends_with(suffix);
    if (hasIt) name.remove_suffix(suffix.size());
    return hasIt;
  };
  // The type is tested before the name, so a sampler is a Texture whatever its name ends with.
  if (type == GL_SAMPLER_2D) return Role::Texture;
  if (name == "uViewProjection") return Role::ViewProjection;
  if (name == "uCameraPosition") return Role::CameraPosition;
  if (name == "uClipRect") return Role::ClipRect;
  if (name == "uTime") return Role::Time;
  // "_MainTex_Transform" becomes "_MainTex", so the uniform gets the id under which the texture,
  // its scale and its offset are stored.
  if (cutSuffix("_Transform")) return Role::TextureTransform;
  if (cutSuffix("_Texel")) return Role::TexelSize;
  return Role::Value;
}

}  // namespace

ShaderProgram::ShaderProgram(const Shader& shader, uint32_t keywords) : name(glCreateProgram()) {
  const std::string start = std::string(kPrelude) + KeywordMacros(shader, keywords);
  std::string faults = AttachStage(
      name, GL_VERTEX_SHADER, fmt::format("{}{}{}", start, kVertexPrelude, shader.vertexSource));
  faults += AttachStage(name, GL_FRAGMENT_SHADER,
                        fmt::format("{}{}{}", start, kFragmentPrelude, shader.fragmentSource));
  glLinkProgram(name);
  // A stage that did not compile makes the link fail too, so this one check covers all three
  // steps.
  if (ProgramValue(name, GL_LINK_STATUS)) {
    FindUniforms();
    FindInstanceValues();
    return;
  }
  char log[kTextLimit] = "";
  glGetProgramInfoLog(name, kTextLimit, nullptr, log);
  // The link log is used only when neither stage gave a complaint of its own.
  Console::LogError(fmt::format("The shader {} does not compile: {}", shader.GetName(),
                                Trim(faults.empty() ? std::string_view(log) : faults)));
  glDeleteProgram(std::exchange(name, 0));
}

ShaderProgram::~ShaderProgram() {
  // At shutdown the context is deleted along with its programs, and GL must not be called after
  // that. For a failed build the name is 0, which glDeleteProgram ignores.
  if (Surface::IsOpen()) glDeleteProgram(name);
}

void ShaderProgram::FindUniforms() {
  for (GLint i = 0; i < ProgramValue(name, GL_ACTIVE_UNIFORMS); ++i) {
    char text[kTextLimit] = "";
    GLint size = 0;
    GLenum type = 0;
    glGetActiveUniform(name, i, kTextLimit, nullptr, &size, &type, text);
    std::string_view property = text;
    const Role role = RoleOf(property, type);
    // The location is looked up by the full name, since the suffix has been cut only from the view
    // that gives the id.
    uniforms.push_back({role, property, glGetUniformLocation(name, text), type});
  }
}

void ShaderProgram::FindInstanceValues() {
  for (GLint i = 0; i < ProgramValue(name, GL_ACTIVE_ATTRIBUTES); ++i) {
    char text[kTextLimit] = "";
    GLint size = 0;
    GLenum type = 0;
    glGetActiveAttrib(name, i, kTextLimit, nullptr, &size, &type, text);
    const GLint location = glGetAttribLocation(name, text);
    // None of the prelude's inputs is a single float, so this picks out the shader's own. GL
    // reports -1 as the location of a built-in input.
    if (type == GL_FLOAT && location >= 0) {
      instanceValues.push_back({text, static_cast<GLuint>(location)});
    }
  }
}

}  // namespace ostrel::engine

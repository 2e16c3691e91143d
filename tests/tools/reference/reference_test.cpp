#include <map>
#include <set>

#include "base/files.h"
#include "base/text.h"
#include "kit/child_process.h"
#include "kit/engine_test.h"
#include "reflect/member.h"
#include "reflect/registry.h"

namespace ostrel {
namespace {

std::string Reference() { return files::ReadText(kit::SourcePath("docs/lua-reference.md")); }

// The member reference in docs/ is made from the registry, and must say what the registry says.
TEST(LuaReference, TheDocumentIsUpToDate) {
  kit::ChildProcess reference({"ostrel-reference"});
  ASSERT_EQ(reference.Wait(), 0) << reference.Errors();
  EXPECT_EQ(reference.Output(), Reference())
      << "Write it anew: build/ostrel-reference > docs/lua-reference.md";
}

/// A type's part of the reference: its lines, the names of its members, and the types whose parts
/// it leaves the rest to.
struct Section {
  std::vector<std::string> lines;
  std::set<std::string> members;
  std::vector<std::string> ancestors;
};

std::map<std::string, Section> ReadSections(const std::string& text) {
  std::map<std::string, Section> sections;
  Section* section = nullptr;
  for (const std::string& line : Split(text, "\n")) {
    if (line.starts_with("### ")) section = &sections[line.substr(4)];
    if (!section) continue;
    section->lines.push_back(line);
    for (const std::string_view lead : {"Derives from ", "Implements "}) {
      if (!line.starts_with(lead) || !line.ends_with('.')) continue;
      for (const std::string& name :
           Split(line.substr(lead.size(), line.size() - lead.size() - 1), ", ")) {
        section->ancestors.push_back(name);
      }
    }
    // "- `name`: ...", "- static `.Name(...)`", "- `:Name(...)`" and "- `Item[integer]`: ..."
    const size_t tick = line.find('`');
    if (!line.starts_with("- ") || tick == std::string::npos) continue;
    size_t start = tick + 1;
    if (start < line.size() && (line[start] == '.' || line[start] == ':')) ++start;
    const size_t end = line.find_first_of("`([", start);
    section->members.insert(line.substr(start, end - start));
  }
  return sections;
}

/// Whether the type's part of the reference, or a part that it leads to, names the member.
bool Documents(const std::map<std::string, Section>& sections, const std::string& type,
               const std::string& member) {
  std::vector<std::string> pending = {type};
  std::set<std::string> seen;
  while (!pending.empty()) {
    const std::string next = pending.back();
    pending.pop_back();
    const auto found = sections.find(next);
    if (!seen.insert(next).second || found == sections.end()) continue;
    if (found->second.members.contains(member)) return true;
    pending.insert(pending.end(), found->second.ancestors.begin(), found->second.ancestors.end());
  }
  return false;
}

// Lua reaches the members of a class's every base and interface, whether they are registered or
// not; each of them must be in the reference, where the class's part leads.
TEST(LuaReference, ItListsEveryMemberThatLuaReaches) {
  const auto sections = ReadSections(Reference());
  std::vector<std::string> missing;
  for (const Type* type : RegisteredTypes()) {
    if (!type->IsScripted()) continue;
    ASSERT_TRUE(sections.contains(type->FullName())) << type->FullName();
    std::vector<const Type*> owners;
    for (const Type* owner = type; owner; owner = owner->Base()) {
      owners.push_back(owner);
      owners.insert(owners.end(), owner->Interfaces().begin(), owner->Interfaces().end());
    }
    std::set<std::string> names;
    for (const Type* owner : owners) {
      for (const Property* property : owner->OwnProperties()) {
        const bool isIndexer = property->name == "Item" && property->indexes.size() == 1;
        if (property->isScripted && (property->indexes.empty() || isIndexer)) {
          names.insert(property->name);
        }
      }
      for (const Method* method : owner->OwnMethods()) {
        if (method->isScripted) names.insert(method->name);
      }
    }
    for (const std::string& name : names) {
      if (!Documents(sections, type->FullName(), name)) {
        missing.push_back(type->FullName() + "." + name);
      }
    }
  }
  EXPECT_THAT(missing, ::testing::IsEmpty());
}

// What a script may leave out, and where an interface's or a base's members are to be found.
TEST(LuaReference, ItShowsOptionalParametersAndWhereMembersComeFrom) {
  const auto sections = ReadSections(Reference());
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"Ostrel.Log.Log", "- static `.IsDebug([Ostrel.Log.Log.LogLevel])`: boolean"},
      {"Stagehost.StageNode",
       "- `:RectangleContainsScreenPoint(Stagehost.Vector2, [Stagehost.Camera])`: boolean"},
      {"OstrelToggleGroup", "- `:SetIndex(integer, [boolean])`"},
      // The three flags may be left out together, since a base's overload takes the rest.
      {"ErlTcpConnect", "- `:Send(string, string, integer, [boolean, boolean, boolean])`"},
      {"OstrelLua.AppBase", "Implements OstrelLua.IApp."},
      {"OstrelLua.IApp", "Met as a value; `Host` does not name it."},
      {"OstrelLua.IApp", "- `UseHotFix`: boolean"},
      {"OstrelLua.BlueprintPool", "Derives from OstrelLua.BlueprintPoolBase."},
      {"OstrelLua.BlueprintPoolBase", "- `:ClearFree()`"},
  };
  for (const auto& [type, line] : expected) {
    ASSERT_TRUE(sections.contains(type)) << type;
    EXPECT_THAT(sections.at(type).lines, ::testing::Contains(line)) << type;
  }
}

}  // namespace
}  // namespace ostrel

// Every Lua block of the README and of docs/ that is marked runnable runs in the headless player,
// so that what the docs show keeps working. docs/development.md describes the marks.

#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <set>

#include "base/files.h"
#include "base/text.h"
#include "kit/child_process.h"
#include "kit/engine_test.h"

namespace ostrel {
namespace {

/// A fenced block of a page, from the line after its opening fence.
struct Block {
  std::string language;
  std::vector<std::string> words;
  int line = 0;
  std::string code;
};

/// A runnable Lua block, with what its page prepares for its snippets: blueprints, shell commands
/// that run in the game folder first, and a server that runs beside the player. The blocks after
/// it may give the lines that it must print, and a replay to play, which then ends the run.
struct Snippet {
  std::string page;
  int line = 0;
  std::string code;
  std::vector<std::string> output;
  std::string replay;
  std::vector<std::pair<std::string, std::string>> blueprints;
  std::vector<std::string> commands;
  std::string server;

  std::string Place() const { return fmt::format("{}:{}", page, line); }
};

void PrintTo(const Snippet& snippet, std::ostream* out) { *out << snippet.Place(); }

std::vector<Block> ReadBlocks(const std::string& text) {
  std::vector<Block> blocks;
  std::optional<Block> open;
  int number = 0;
  for (const std::string& line : Split(text, "\n")) {
    ++number;
    if (!line.starts_with("```")) {
      if (open) open->code += line + "\n";
      continue;
    }
    if (open) {
      blocks.push_back(std::move(*open));
      open.reset();
      continue;
    }
    std::vector<std::string> words;
    for (const std::string& word : Split(line.substr(3), " ")) {
      if (!word.empty()) words.push_back(word);
    }
    open = Block{.language = words.empty() ? "" : words[0],
                 .words = words.empty() ? words : std::vector(words.begin() + 1, words.end()),
                 .line = number + 1,
                 .code = ""};
  }
  return blocks;
}

bool IsRunnable(const Block& block) { return !block.words.empty() && block.words[0] == "runnable"; }

std::vector<Snippet> ReadSnippets() {
  const std::string readme = kit::SourcePath("README.md");
  const size_t root = readme.size() - std::string_view("README.md").size();
  std::vector<std::string> pages = {readme};
  for (const std::string& page :
       files::List(kit::SourcePath("docs"), files::Depth::TopOnly, "*.md")) {
    pages.push_back(page);
  }
  std::vector<Snippet> snippets;
  for (const std::string& page : pages) {
    const std::string name = page.substr(root);
    const std::vector<Block> blocks = ReadBlocks(files::ReadText(page));
    std::vector<std::pair<std::string, std::string>> blueprints;
    std::vector<std::string> commands;
    std::string server;
    for (const Block& block : blocks) {
      if (!IsRunnable(block)) continue;
      if (block.language == "json" && block.words.size() == 2) {
        blueprints.emplace_back(block.words[1], block.code);
      } else if (block.language == "sh" && block.words.size() == 2 && block.words[1] == "beside") {
        server = block.code;
      } else if (block.language == "sh") {
        commands.push_back(block.code);
      }
    }
    for (size_t i = 0; i < blocks.size(); ++i) {
      if (!IsRunnable(blocks[i]) || blocks[i].language != "lua") continue;
      Snippet snippet{name, blocks[i].line, blocks[i].code, {}, {}, blueprints, commands, server};
      for (size_t next = i + 1; next < blocks.size() && blocks[next].language == "text"; ++next) {
        const std::vector<std::string>& words = blocks[next].words;
        if (words == std::vector<std::string>{"replay"}) snippet.replay = blocks[next].code;
        if (words != std::vector<std::string>{"output"}) continue;
        for (const std::string& line : Split(blocks[next].code, "\n")) {
          if (!line.empty()) snippet.output.push_back(line);
        }
      }
      snippets.push_back(std::move(snippet));
    }
  }
  return snippets;
}

/// "docs/ui-controls.md", line 12: "docs_ui_controls_12".
std::string NameOf(const ::testing::TestParamInfo<Snippet>& info) {
  std::string name = fmt::format("{}_{}", path::WithoutExtension(info.param.page), info.param.line);
  for (char& c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return name;
}

/// The console's lines that tell of a script error or of any other error.
std::vector<std::string> ErrorLines(const std::string& console) {
  std::vector<std::string> errors;
  for (const std::string& line : Split(console, "\n")) {
    if (line.starts_with("[error]") || line.find("LuaError") != std::string::npos) {
      errors.push_back(line);
    }
  }
  return errors;
}

/// How the snippet's game ran.
struct Outcome {
  int status;
  std::string output;
  std::vector<std::string> errors;
};

/// The page's commands find `ostrel-pack` and the other programs of the build on the PATH.
std::string ProgramsFolder(const kit::TempFolder& folder) {
  const char* emulator = std::getenv("OSTREL_EMULATOR");
  const std::string program = kit::ThisProgram();
  const std::string build(path::Folder(path::Folder(program)));
  for (const char* tool : {"ostrel-pack", "ostrel-player"}) {
    const std::string file = folder.Write(
        fmt::format("bin/{}", tool),
        fmt::format("#!/bin/sh\nexec {} '{}/{}' \"$@\"\n", emulator ? emulator : "", build, tool));
    chmod(file.c_str(), 0755);
  }
  return folder.Path("bin");
}

/// Copies the little game of tests/docs/game.
void WriteGame(const kit::TempFolder& game) {
  const std::string source = kit::SourcePath("tests/docs/game");
  for (const std::string& file : files::List(source, files::Depth::Recursive)) {
    if (!files::FolderExists(file)) {
      game.Write(file.substr(source.size() + 1), files::ReadBytes(file));
    }
  }
}

/// The page's server: one command, run from the source folder. The words NAME=VALUE of the first
/// line that it prints are for the player's environment.
struct Server {
  std::optional<kit::ChildProcess> process;
  std::vector<std::string> environment;
};

void StartServer(const std::string& command, Server& server) {
  // Exec, so that the server is the process that ends with the snippet.
  const std::string source(path::Folder(kit::SourcePath("README.md")));
  server.process.emplace(
      std::vector<std::string>{"sh", "-ec", "cd \"$1\"\nexec " + command, "sh", source});
  ASSERT_TRUE(server.process->WaitForText("\n", 60))
      << "the page's server printed no line: " << server.process->Errors();
  const std::string output = server.process->Output();
  for (const std::string& word : Split(output.substr(0, output.find('\n')), " ")) {
    if (word.find('=') != std::string::npos) server.environment.push_back(word);
  }
}

/// A snippet that defines the game's functions is the whole Main.lua of the little game in
/// tests/docs/game; any other runs inside its GameStart, after the launch screen has gone.
Outcome RunSnippet(const Snippet& snippet) {
  const kit::TempFolder game;
  const kit::TempFolder data;
  WriteGame(game);
  for (const auto& [path, blueprint] : snippet.blueprints) {
    game.Write("Resources/" + path, blueprint);
  }
  const std::string path = ProgramsFolder(data) + ":" + std::getenv("PATH");
  for (const std::string& commands : snippet.commands) {
    kit::ChildProcess shell({"sh", "-ec", "cd \"$1\"\n" + commands, "sh", game.Path()},
                            {"PATH=" + path});
    if (shell.Wait(120) != 0) return {-1, "", {"the page's commands failed: " + shell.Errors()}};
  }
  const bool isWhole = snippet.code.find("function _G:GameInit") != std::string::npos;
  game.Write(isWhole ? "Resources/LuaScripts/Main.lua" : "Resources/LuaScripts/Snippet.lua",
             snippet.code);
  std::vector<std::string> command = {"ostrel-player", game.Path(),  "--headless",   "--data",
                                      data.Path(),     "--stand-in", "--frame-time", "0.02"};
  if (snippet.replay.empty()) {
    command.insert(command.end(), {"--frames", "150"});
  } else {
    command.insert(command.end(), {"--input", data.Write("replay.input", snippet.replay)});
  }
  Server server;
  if (!snippet.server.empty()) {
    StartServer(snippet.server, server);
    if (::testing::Test::HasFatalFailure()) return {-1, "", {}};
    if (!server.process->IsRunning()) return {-1, "", {"the page's server has ended"}};
  }
  kit::ChildProcess player(command, server.environment);
  const int status = player.Wait(120);
  return {status, player.Output(), ErrorLines(player.Errors())};
}

class SnippetTest : public ::testing::TestWithParam<Snippet> {};

TEST_P(SnippetTest, RunsWithoutAnError) {
  const Snippet& snippet = GetParam();
  const Outcome run = RunSnippet(snippet);
  // Line n of the snippet, as an error names it, is line n - 1 below the place.
  EXPECT_EQ(run.status, 0) << snippet.Place() << ": the player failed";
  EXPECT_THAT(run.errors, ::testing::IsEmpty()) << snippet.Place() << ": the snippet failed";
  const std::vector<std::string> printed = Split(run.output, "\n");
  for (const std::string& line : snippet.output) {
    EXPECT_THAT(printed, ::testing::Contains(line)) << snippet.Place() << ": it did not print this";
  }
}

INSTANTIATE_TEST_SUITE_P(Docs, SnippetTest, ::testing::ValuesIn(ReadSnippets()), NameOf);

// The pages that teach the basics must keep a runnable example each.
TEST(SnippetsTest, ThePagesThatTeachTheBasicsHaveRunnableSnippets) {
  std::set<std::string> pages;
  for (const Snippet& snippet : ReadSnippets()) pages.insert(snippet.page);
  for (const char* page : {"README.md", "docs/lua.md", "docs/launch.md", "docs/ui-controls.md",
                           "docs/packages.md", "docs/sdk.md"}) {
    EXPECT_TRUE(pages.contains(page)) << page;
  }
}

/// The targets of the page's relative links, outside its code, as paths from the source folder.
std::vector<std::string> LinksOf(const std::string& page, const std::string& root) {
  std::vector<std::string> links;
  bool isCode = false;
  for (const std::string& line : Split(files::ReadText(page), "\n")) {
    if (line.starts_with("```")) isCode = !isCode;
    if (isCode || line.starts_with("    ")) continue;
    for (size_t at = line.find("]("); at != std::string::npos; at = line.find("](", at + 2)) {
      const size_t end = line.find(')', at);
      const std::string link = line.substr(at + 2, end - at - 2);
      if (link.empty() || link.starts_with('#') || link.find("://") != std::string::npos) continue;
      const std::filesystem::path target =
          std::filesystem::path(page).parent_path() / link.substr(0, link.find('#'));
      links.push_back(std::filesystem::weakly_canonical(target).string().substr(root.size()));
    }
  }
  return links;
}

// A link that leads nowhere, or a page that no other page links to, leaves a reader without the
// page that answers the question.
TEST(SnippetsTest, EveryLinkLeadsToAFileAndEveryPageIsLinked) {
  const std::string readme = kit::SourcePath("README.md");
  const std::string root = std::filesystem::weakly_canonical(readme).parent_path().string() + "/";
  std::set<std::string> linked;
  std::vector<std::string> pages = {readme};
  for (const std::string& page :
       files::List(kit::SourcePath("docs"), files::Depth::TopOnly, "*.md")) {
    pages.push_back(page);
  }
  for (const std::string& page : pages) {
    for (const std::string& link : LinksOf(page, root)) {
      EXPECT_TRUE(files::Exists(root + link)) << page << " links to " << link;
      linked.insert(link);
    }
  }
  for (const std::string& page : pages) {
    const std::string name = std::filesystem::weakly_canonical(page).string().substr(root.size());
    if (name != "README.md")
      EXPECT_TRUE(linked.contains(name)) << name << " is linked from nowhere";
  }
}

}  // namespace
}  // namespace ostrel

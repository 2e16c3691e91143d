/*
 * Turns log calls into text and hands it to one process-wide sink. Log::Write drops a message
 * whose level is off, fetches the sink, builds the text on the calling thread and makes one call
 * on the sink. The console logger is created as the default on first use, and Log::Init swaps the
 * sink under the same mutex. ScriptLogger lets a script table be the sink and moves its calls to
 * the main thread.
 */
#include "core/log/log.h"

#include <mutex>
#include <typeinfo>

#include "base/files.h"
#include "base/text.h"
#include "base/workers.h"
#include "core/log/stagehost_logger.h"
#include "lua/call_stack.h"
#include "lua/handles.h"
#include "reflect/type_builder.h"

namespace ostrel::core {
namespace {

/// A script's table as the sink. Lines from other threads wait for the main one.
class ScriptLogger final : public lua::TableAdapter, public ILogger {
 public:
  using TableAdapter::TableAdapter;

  void Debug(const std::string& message) override { Pass("Debug", message); }
  void Info(const std::string& message) override { Pass("Info", message); }
  void Warning(const std::string& message) override { Pass("Warning", message); }
  void Error(const std::string& message) override { Pass("Error", message); }

 private:
  // On the main thread the script has run when the log call returns. A line from another thread is
  // queued, so it can come out after main-thread lines that were logged later.
  void Pass(const char* method, const std::string& message) {
    if (MainThread::IsCurrent()) return table->Invoke(method, message);
    // The closure keeps its own table reference and message copy, as the caller's string may be
    // gone by the time it runs. The method stays a bare pointer because Pass is given string
    // literals only.
    MainThread::Post([table = table, method, message] {
      if (table) table->Invoke(method, message);
    });
  }
};

struct Sink {
  std::mutex lock;
  Ref<ILogger> LOGGER;
};

// Allocated once and never deleted, so that code which logs during static destruction still finds
// a live mutex and logger.
Sink& TheSink() {
  static Sink& sink = *new Sink;
  return sink;
}

// Returns a reference of its own, which keeps the logger alive for the caller even if Init swaps
// it meanwhile.
Ref<ILogger> InstalledLogger() {
  Sink& sink = TheSink();
  const std::lock_guard lock(sink.lock);
  if (!sink.LOGGER) sink.LOGGER = New<StagehostLogger>();
  return sink.LOGGER;
}

/// Appends the message and the stack text, and returns the error's cause.
std::exception_ptr AppendError(std::string& text, const std::exception& error) {
  // Only an Error carries a stack text and a cause; another std::exception ends the chain here.
  const auto* ours = dynamic_cast<const Error*>(&error);
  text.append(error.what()).append("\n").append(ours ? ours->StackText() : "").append("\n");
  return ours ? ours->Inner() : nullptr;
}

void AppendChain(std::string& text, const std::exception& error) {
  text += '\n';
  // An exception_ptr can be inspected only by rethrowing it, so each pass throws one cause,
  // appends it and moves on to the next. A null cause ends the loop.
  for (std::exception_ptr inner = AppendError(text, error); inner;) {
    text += "\n--- be caused by inner exception ---\n";
    try {
      std::rethrow_exception(inner);
    } catch (const std::exception& cause) {
      inner = AppendError(text, cause);
    }
    text += "--- End of inner exception stack trace ---\n";
  }
}

/// The host's own frames have no line numbers at run time, which leaves those of the scripts.
void AppendTrace(std::string& text) {
  text += '\n';
  for (const lua::StackFrame& frame : lua::CallStack()) {
    if (!frame.function.empty()) {
      // This leaves out the functions with which scripts wrap the log.
      if (Contains("HandleMessage,Debug,Info,Warning,Error,", frame.function)) continue;
      text += fmt::format("at {0}.{1}", path::Stem(frame.file), frame.function);
    }
    text += fmt::format("( in {0}:{1})\n", frame.file, frame.line);
  }
}

std::string HandleMessage(std::string text, Args parts, const std::exception* ex) {
  for (const Value& part : parts) {
    // Comparing addresses finds the first part, which follows the prefix without a comma: "Info:"
    // with "loaded" and 3 gives "Info:loaded,3".
    if (&part != parts.data()) text += ',';
    part.AppendText(text);
  }
  if (ex) {
    AppendChain(text, *ex);
  } else if (Log::IS_TRACE) {
    AppendTrace(text);
  }
  return text;
}

}  // namespace

void ILogger::Describe(TypeBuilder<ILogger>& type) {
  type.AdaptedBy<ScriptLogger>()
      .Method("Debug", &ILogger::Debug)
      .Method("Info", &ILogger::Info)
      .Method("Warning", &ILogger::Warning)
      .Method("Error", &ILogger::Error);
}

void Log::Init(Ref<ILogger> logger) {
  Sink& sink = TheSink();
  // The guard is a local, so it unlocks before the parameter, which holds the old sink after the
  // swap, is destroyed.
  const std::lock_guard lock(sink.lock);
  const ILogger* installed = sink.LOGGER ? sink.LOGGER.Get() : nullptr;
  const ILogger* offered = logger.Get();
  if (installed && offered && typeid(*installed) == typeid(*offered)) return;
  // The old sink dies outside the lock, since its destructor may log.
  std::swap(sink.LOGGER, logger);
}

// Creates the console logger only if no sink is installed; an existing one stays.
void Log::InitConsoleLogger() { InstalledLogger(); }

void Log::Write(uint32_t levelMask, Args parts, const std::exception* ex) {
  // The templates in the header have tested this already, but the script methods registered below
  // come straight here.
  if (!Passes(levelMask)) return;
  // The mutex is free again before the text is built and the sink called, so a sink that logs does
  // not deadlock.
  const Ref<ILogger> logger = InstalledLogger();
  switch (levelMask) {
    case levelMaskDebug:
      return logger->Debug(HandleMessage("Debug:", parts, ex));
    case levelMaskInfo:
      return logger->Info(HandleMessage("Info:", parts, ex));
    case levelMaskWarning:
      // Log filters rely on this spelling.
      return logger->Warning(HandleMessage("Waining:", parts, ex));
    default:
      return logger->Error(HandleMessage("Error:", parts, ex));
  }
}

void Log::Assert(bool b, const Value& info) {
  if (b) return;
  if (IS_ASSERT_EXCEPTION) Throw(ErrorKind::Application, info.ToText());
  // This line still obeys LEVEL: with errors masked out, a failed check leaves no trace.
  Error(info);
}

void Log::Describe(TypeBuilder<Log>& type) {
  // The four level functions are templates without a single address to register, so lambdas pass
  // the boxed arguments to Write.
  type.StaticField("LEVEL", &LEVEL)
      .StaticField("IS_TRACE", &IS_TRACE)
      .StaticField("IS_ASSERT_EXCEPTION", &IS_ASSERT_EXCEPTION)
      .StaticMethod("Init", &Init)
      .StaticMethod("Debug", [](Args parts) { Write(levelMaskDebug, parts); })
      .StaticMethod("Info", [](Args parts) { Write(levelMaskInfo, parts); })
      .StaticMethod("Warning", [](Args parts) { Write(levelMaskWarning, parts); })
      .StaticMethod("Error", [](Args parts) { Write(levelMaskError, parts); });
  // A function pointer does not carry default arguments, so those of the declarations are repeated
  // here.
  type.StaticMethod("Assert", &Assert).Defaults(Value());
  type.StaticMethod("IsDebug", &IsDebug).Defaults(LogLevel::All);
  type.StaticMethod("IsInfo", &IsInfo).Defaults(LogLevel::All);
  type.StaticMethod("IsWarning", &IsWarning).Defaults(LogLevel::All);
  type.StaticMethod("IsError", &IsError).Defaults(LogLevel::All);
}

}  // namespace ostrel::core

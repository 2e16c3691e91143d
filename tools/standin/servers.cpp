#include "standin/servers.h"

#include <memory>
#include <mutex>

#include "base/files.h"
#include "standin/account_service.h"
#include "standin/publisher_service.h"

namespace ostrel::standin {
namespace {

Json ReadSettings(const std::string& file) {
  if (!files::Exists(file)) return Json::Object();
  try {
    return Json::Parse(files::ReadText(file));
  } catch (const Error& error) {
    Throw(error.Kind(), file + ": " + error.what());
  }
}

class Roles {
 public:
  Roles(const std::string& folder, int gamePort)
      : contentFolder_(path::Combine(folder, "cdn")),
        publisher_(ReadSettings(path::Combine(folder, "settings.json")), contentFolder_, gamePort) {
  }

  Reply Answer(const Request& request) {
    constexpr std::string_view kContent = PublisherService::kContentPath;
    if (request.path.starts_with(kContent)) {
      return {.file =
                  ConfinedPath(contentFolder_, request.path.substr(kContent.size())).value_or("")};
    }
    const std::lock_guard lock(lock_);
    std::optional<Json> answer = accounts_.Answer(request);
    if (!answer) answer = publisher_.Answer(request);
    return {.json = answer ? answer->Dump() : ""};
  }

 private:
  const std::string contentFolder_;
  std::mutex lock_;
  AccountService accounts_;
  PublisherService publisher_;
};

}  // namespace

Servers::Servers(const std::string& folder)
    : http_([roles = std::make_shared<Roles>(folder, game_.Port())](const Request& request) {
        return roles->Answer(request);
      }) {}

}  // namespace ostrel::standin

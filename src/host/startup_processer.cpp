#include "host/startup_processer.h"

namespace ostrel::host {

void AppStartupProcesser::SetCompeted() {
  if (std::exchange(isCompleted, true)) return;
  completed();
}

void AppStartupProcesserBrigge::Enter() {
  enterAndCompleted(Bind(this, &AppStartupProcesser::SetCompeted));
}

}  // namespace ostrel::host

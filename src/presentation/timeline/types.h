#pragma once

namespace ostrel::presentation {

void RegisterTimelines();

}  // namespace ostrel::presentation

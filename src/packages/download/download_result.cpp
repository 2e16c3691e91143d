/*
 * Defines the shared success and cancel outcomes, which leave the sink's bytes alone, and the
 * builder for failures, where the caller decides about them.
 */
#include "packages/download/download_result.h"

namespace ostrel::packages {

const DownloadResult DownloadResult::Success{};
const DownloadResult DownloadResult::Canceled{DownloadResultState::Canceled, 0, {}, false};

DownloadResult DownloadResult::Failed(int errorCode, std::string errorMessage,
                                      bool clearDownloadCache) {
  return {DownloadResultState::Failed, errorCode, std::move(errorMessage), clearDownloadCache};
}

}  // namespace ostrel::packages

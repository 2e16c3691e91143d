#pragma once

#include <string>

namespace ostrel::packages {

/// The error codes of the whole download stack.
struct DownloadErrorCode {
  /// A failure inside a transport step, the attempt or the sink.
  static constexpr int InnerError = -1;
  /// The request or the response failed.
  static constexpr int NetError = 10;
  /// The attempt ran out of time, or the engine's request failed otherwise.
  static constexpr int DownloadingError = 20;
  /// The body ended at another length than the expected one.
  static constexpr int DownReadError = 50;
  static constexpr int IOError = 60;
  /// Writing the data failed; never retried.
  static constexpr int WriteDiskDataException = 62;
  static constexpr int LocalPackageNotExist = 80;
  static constexpr int UnpackPackageFailed = 81;
  static constexpr int CRCFaield = 90;
  static constexpr int IOException = 100;
  /// More bytes cached than expected.
  static constexpr int LocalDataException = 110;
  static constexpr int UnsetPackagePacker = 120;
};

enum class DownloadResultState { Success = 0, Failed = 1, Canceled = 2 };

/// The outcome of one attempt.
struct DownloadResult {
  DownloadResultState ResultState = DownloadResultState::Success;
  int ErrorCode = 0;
  std::string ErrorMessage;
  /// Discard the bytes that the sink holds, so that the next attempt starts from 0.
  bool ClearDownloadCache = false;

  static const DownloadResult Success;
  static const DownloadResult Canceled;
  static DownloadResult Failed(int errorCode, std::string errorMessage, bool clearDownloadCache);
};

}  // namespace ostrel::packages

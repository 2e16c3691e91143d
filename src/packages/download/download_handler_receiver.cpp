/*
 * Passes download events on to optional callback fields, so that a receiver can be put together
 * from callbacks instead of a new class. Progress takes a detour through DownloadManager when it
 * arrives off the main thread; the other events call their field at once, on the calling thread.
 * Describe registers the fields for reflection under their own names.
 */
#include "packages/download/download_handler_receiver.h"

#include "packages/download/download_handler.h"
#include "packages/download/download_manager.h"
#include "reflect/type_builder.h"

namespace ostrel::packages {

namespace {

// Tests and calls a local copy, so a callback that clears or replaces its own field while it runs
// does not pull the callable from under the call. An empty field makes the event a no-op.
template <class F, class... A>
void CallIfSet(const F& field, const A&... arguments) {
  if (auto call = field) call(arguments...);
}

}  // namespace

void IDownloadHandlerReceiver::Describe(TypeBuilder<IDownloadHandlerReceiver>& /*type*/) {}

void DownloadHandlerReceiverListener::OnStart(const Ref<DownloadHandler>& handler) {
  CallIfSet(onStart, handler);
}
void DownloadHandlerReceiverListener::OnStop(const Ref<DownloadHandler>& handler) {
  CallIfSet(onStop, handler);
}
void DownloadHandlerReceiverListener::OnPause(const Ref<DownloadHandler>& handler) {
  CallIfSet(onPause, handler);
}
void DownloadHandlerReceiverListener::OnResume(const Ref<DownloadHandler>& handler) {
  CallIfSet(onResume, handler);
}
void DownloadHandlerReceiverListener::OnFailed(const Ref<DownloadHandler>& handler, int errorCode,
                                               const std::string& message) {
  CallIfSet(onFailed, handler, errorCode, message);
}
void DownloadHandlerReceiverListener::OnSuccess(const Ref<DownloadHandler>& handler) {
  CallIfSet(onSuccess, handler);
}

// Progress comes from the download threads, and a callback may be a script's: off the main thread
// it is handed over, to run at the next drain.
void DownloadHandlerReceiverListener::OnProgressChanged(const Ref<DownloadHandler>& handler) {
  if (DownloadManager::IsMainThread()) return CallIfSet(onProgressChanged, handler);
  // The captured Ref keeps this listener alive until the action has run. The field is read only
  // then, so a callback set or cleared in the meantime counts.
  DownloadManager::MainThreadInvoke(
      [self = Ref(this), handler] { CallIfSet(self->onProgressChanged, handler); });
}

void DownloadHandlerReceiverListener::Describe(TypeBuilder<DownloadHandlerReceiverListener>& type) {
  type.Constructor()
      .Implements<IDownloadHandlerReceiver>()
      .Field("onStart", &Self::onStart)
      .Field("onStop", &Self::onStop)
      .Field("onPause", &Self::onPause)
      .Field("onResume", &Self::onResume)
      .Field("onFailed", &Self::onFailed)
      .Field("onSuccess", &Self::onSuccess)
      .Field("onProgressChanged", &Self::onProgressChanged);
}

}  // namespace ostrel::packages

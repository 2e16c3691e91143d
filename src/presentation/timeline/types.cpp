/*
 * Registers the timeline types for reflection: the manager and its listener, the directors and
 * their groups, the shared track bases and, last, the custom track kinds.
 */
#include "presentation/timeline/types.h"

#include "presentation/timeline/speed_play.h"
#include "presentation/timeline/timeline_manager.h"
#include "presentation/timeline/track_kind.h"
#include "presentation/timeline/waiting_director.h"
#include "reflect/registry.h"

namespace ostrel::presentation {

void RegisterTimelines() {
  Register<TimelineManager, ITimelineManagerLua>();
  Register<IXClipletDirector, XBaseClipletDirector, XClipletDirector, XClipletDirectorGroup,
           XClipletDirectorExtend>();
  // Adds the functions of XClipletDirectorExtends to XClipletDirector, which the call above has
  // registered.
  Extend<XClipletDirector, &XClipletDirectorExtends::Describe>();
  Register<BaseClipletDirector, ClipletDirectorEx, ClipletDirectorGroup>();
  Register<BaseTrackAsset, BaseClipletAsset, BaseClipletBehaviour, BaseTweenClipletBehaviour,
           timeline::TweenType>();
  RegisterBlendingTracks();
  RegisterControlTracks();
}

}  // namespace ostrel::presentation

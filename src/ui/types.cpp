/*
 * Enters the interface's types in the reflection registry through a single function. It first runs
 * the registration of the resource and text types, then lists the classes, structs and enums of
 * the interface in groups that roughly follow its folders. The lists hold names only; what a type
 * exposes is described beside its own code, as the Describe functions of the touch components
 * show.
 */
#include "ui/types.h"

#include "reflect/registry.h"
#include "resources/types.h"
#include "ui/buttons/buttons.h"
#include "ui/depth/ui_depth.h"
#include "ui/drag/drag_and_drop.h"
#include "ui/grid/cell_area.h"
#include "ui/grid/loop_scroller_view.h"
#include "ui/grid/scroller_arrows.h"
#include "ui/grid/scroller_parts.h"
#include "ui/layout/layout_helpers.h"
#include "ui/list/list_view.h"
#include "ui/list/list_view_extras.h"
#include "ui/localization/localization.h"
#include "ui/localization/material_tool.h"
#include "ui/meshes/mesh_graphics.h"
#include "ui/pictures/gray.h"
#include "ui/pictures/line_render_extend.h"
#include "ui/pictures/masks.h"
#include "ui/pictures/pictures.h"
#include "ui/pointer/listeners.h"
#include "ui/pointer/pointer_relays.h"
#include "ui/relays/click_event_listener.h"
#include "ui/screen/safe_area.h"
#include "ui/scrolling/item_create_type.h"
#include "ui/scrolling/scroll_helpers.h"
#include "ui/shapes/ostrel_slider.h"
#include "ui/shapes/shape_graphics.h"
#include "ui/sliders/sliders.h"
#include "ui/text/types.h"
#include "ui/toggles/toggles.h"
#include "ui/touch/touch_input.h"

namespace ostrel::ui {

void RegisterTypes() {
  // The types of the resources and of the text folder have functions of their own, so they are not
  // repeated in the lists below.
  resources::RegisterTypes();
  RegisterTextTypes();
  Register<ItemCreateType, CellArea, ScrollLayoutInfo, ScrollLayoutInfo::GridLayoutType>();
  // Nested enums are listed by their qualified names beside the class that owns them. This
  // RecoveryType is a different type from the one at namespace level, which is registered with the
  // list view types further down.
  Register<TemplateSource, TemplateSource::SourceType, TemplateSource::RecoveryType>();
  Register<ScrollbarInfo, ScrollBounds, ScrollerView, LoopScrollerView, LoopScrollerView::Edge>();
  Register<LuaportLoopScrollerView, ScrollerViewArrow, ScrollRectArrow>();
  Register<ColorSlider, ArcSlider>();
  Register<OstrelContentSizeFitter, UILayoutAutoRebuilder, UILayoutRebuilder, UIFollowTarget>();
  Register<LockScale>();
  Register<CenterOnChild, CenterOnChild::CenterCheckMode, CenterOnChild::CenterMode>();
  Register<ScrollRectEdge, ScrollViewEventBroadcast, NotScrollView, SuperListLayoutGroup,
           PageItem>();
  Register<OstrelButton, OstrelButton::TextStateType, OstrelButton::FontStyle>();
  // ClickEffect comes from the touch folder, although its neighbours here are buttons. The other
  // touch components follow in two calls below, so look through all the lists before adding a
  // type.
  Register<OstrelRepeatButton, GuideButton, ClickEffect>();
  Register<ScreenOrientationUtils, UIScreenOrientationChecker>();
  Register<NotchScreenAdapter, CustomAspectRatioFitter>();
  Register<SingleTouchInputModule, InputGather, GlobalInputListener>();
  Register<SwipeScreenListener, UITouchPinch>();
  Register<UiDepth, UiDepth::Mode, CanvasUtils, Animator_CtrlNewDepth>();
  Register<OstrelImage, OstrelRawImage, Gray>();
  Register<Empty4Raycast, OstrelMask, OstrelMaskRange, CompelRectMask2D>();
  Register<OstrelSlider, CircleRawImage, RatingIndicator, RatingIndicator::Skin>();
  // These two belong to the RatingIndicator of the call above; its nested types are spread over
  // both calls.
  Register<RatingIndicator::Corner, RatingIndicator::Direction>();
  // LineRenderer is a type of the engine and not of this namespace, so it is extended and not
  // registered: the function given here describes what is added to it.
  Extend<LineRenderer, &LineRenderExtend::DescribeExtensions>();
  Register<Localization, LocalizationConfigration, LocalizationData, LocalizationData::Entry>();
  Register<LocalizationMaterialTool, MaterialProxy, TextureProxy>();
  Register<OstrelEventHandler, OstrelEventHandler::EventHandlerType, OstrelEventBroadcast>();
  Register<OstrelEventBroadcast::BroadcastHandlerType,
           OstrelEventBroadcast::DelayResetClickState>();
  Register<EventTriggerListener>();
  Register<OstrelDrag, OstrelDragRotation, OstrelDrop, UIDragEventSender, ImageDrag>();
  Register<OstrelToggle, OstrelDuplicator, OstrelToggleGroup, OstrelToggleGroup::ListType,
           LuaportToggleGroup, OstrelDuplicatorElement>();
  Register<ClickEventListener>();
  Register<RecoveryType, ListItemArrangeType, ItemCornerEnum, SnapStatus>();
  Register<ItemBlueprintConfData, LoopListViewItem, LoopListViewInitParam, SnapData,
           LoopListView>();
  Register<LuaportLoopListView, LoopListViewPageDot, LoopListViewPageDot::DotShowMethod>();
  Register<ListViewDragAdapter, DownloadMessageUI>();
  Register<ArrayImage, GridOutline, GridOutline::Segment, GridOutline::CellState>();
}

}  // namespace ostrel::ui

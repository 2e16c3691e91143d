/*
 * Makes the component that holds the guide's state, and opens its fields to scripts.
 */
#include "host/guide_tool.h"

#include "reflect/type_builder.h"

namespace ostrel::host {

void GuideTool::CreateGMObj() {
  const Weak<StageNode> node = StageNode::Create("__GuideObject__");
  // Start, not this call, points instens at the new component, so a second one takes over there.
  node->AddComponent<GuideTool>();
  node->KeepAcrossScenes();
}

void GuideTool::Describe(TypeBuilder<GuideTool>& type) {
  type.StaticField("instens", &instens)
      .StaticMethod("CreateGMObj", &CreateGMObj)
      .Field("m_guideStepId", &GuideTool::m_guideStepId)
      .Field("m_guideGroupId", &GuideTool::m_guideGroupId)
      .Field("stepGuide", &GuideTool::stepGuide)
      .Field("groupGuide", &GuideTool::groupGuide)
      .Field("stopGuide", &GuideTool::stopGuide);
}

}  // namespace ostrel::host

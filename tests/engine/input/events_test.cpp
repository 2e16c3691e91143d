#include "engine/input/event_data.h"
#include "engine/input/event_system.h"
#include "kit/canvas_test.h"
#include "reflect/registry.h"
#include "reflect/type_builder.h"

namespace ostrel::engine {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

/// Sends every click that it takes to its own node again, up to `echoes` times.
class Echo final : public Behaviour, public IPointerClickHandler {
  OSTREL_CLASS(Echo, Behaviour, "")

 public:
  void OnPointerClick(PointerEventData& event) override {
    if (++heard <= echoes) Events::Execute<IPointerClickHandler>(GetNode(), event);
  }

  int echoes = 0;
  int heard = 0;
};

void Echo::Describe(TypeBuilder<Echo>&) {}

class EventsTest : public kit::CanvasTest {
 protected:
  EventsTest() { Register<Echo>(); }
};

TEST_F(EventsTest, DeliveriesNestOnlySoDeep) {
  const Weak<Echo> echo = StageNode::Create("Echo")->AddComponent<Echo>();
  const Ref<PointerEventData> click = New<PointerEventData>();
  // The first delivery and the echoes inside it, up to the bound and one past it.
  for (const int echoes : {Events::kMaxNesting - 1, Events::kMaxNesting}) {
    echo->echoes = echoes;
    echo->heard = 0;
    Events::Execute<IPointerClickHandler>(echo->GetNode(), *click);
    EXPECT_EQ(echo->heard, std::min(echoes + 1, Events::kMaxNesting)) << echoes;
  }
  EXPECT_THAT(TakeErrors(), ElementsAre(HasSubstr("an event for Echo is dropped: it would be "
                                                  "delivered inside 32 others")));
}

// Two handlers on a node that each pass the event on to it: the count doubles at every level.
TEST_F(EventsTest, OneDeliveryLeadsToOnlySoManyOthers) {
  const Ref<StageNode> node = StageNode::Create("Twice");
  const Weak<Echo> first = node->AddComponent<Echo>();
  const Weak<Echo> second = node->AddComponent<Echo>();
  first->echoes = second->echoes = 1 << 30;
  const Ref<PointerEventData> click = New<PointerEventData>();
  Events::Execute<IPointerClickHandler>(node, *click);
  const int delivered = (first->heard + second->heard) / 2;
  EXPECT_EQ(delivered, Events::kMaxPassedOn + 1);
  EXPECT_THAT(TakeErrors(), ElementsAre(HasSubstr("delivered inside 32 others"),
                                        HasSubstr("one delivery has led to 4096 others")));
  // The next delivery starts its own count.
  first->heard = second->heard = 0;
  first->echoes = second->echoes = 1;
  Events::Execute<IPointerClickHandler>(node, *click);
  EXPECT_EQ(first->heard + second->heard, 6);
}

TEST_F(EventsTest, TwoRaycastersOnACanvasHitEachNodeOnce) {
  canvas->GetNode()->AddComponent<GraphicRaycaster>();
  canvas->GetNode()->AddComponent<GraphicRaycaster>();
  Add("Low", {0, 0, 100, 100}, R"({"type": "Image"})");
  Add("High", {50, 0, 100, 100}, R"({"type": "Image"})");
  Step();
  std::vector<std::string> names;
  for (const RaycastResult& hit : EventSystem::GetCurrent()->RaycastAll({75, 50})) {
    names.push_back(hit.node->GetName());
  }
  EXPECT_THAT(names, ElementsAre("High", "Low"));
}

}  // namespace
}  // namespace ostrel::engine

/*
 * Builds trees of draws over reflected objects and checks how an edit made through one draw
 * reaches the object and its neighbours. ContentUtils::CreateDrawData expands the root's
 * ObjectData into child draws for the described members, and SetValue on a child writes its member
 * and then writes the siblings back. CustomSetManager chooses the setter object for a member. The
 * small classes here count or list the writes they receive, so that the tests can see writes that
 * leave the value unchanged.
 */
#include "devtools/editor/content_utils.h"
#include "kit/engine_test.h"
#include "reflect/registry.h"
#include "reflect/type_builder.h"

namespace ostrel::devtools {
namespace {

/// A part whose `load` refuses some values when written.
class Part : public Object {
  OSTREL_CLASS(Part, Object, "")

 public:
  float load = 1;
  std::string tag = "a";
  std::vector<std::string> writes;

  float GetLimit() const { return limit_; }
  void SetLimit(float limit) {
    // Recorded before the check, so a refused write is listed as well. The throw comes before the
    // assignment and leaves the old limit standing.
    writes.push_back("limit");
    if (limit > 100) Throw(ErrorKind::Argument, "too much");
    limit_ = limit;
  }

 private:
  float limit_ = 5;
};

void Part::Describe(TypeBuilder<Part>& type) {
  // The writes list is left undescribed and so gets no draw and no write-back of its own.
  type.Field("load", &Self::load)
      .Field("tag", &Self::tag)
      .Property("limit", &Self::GetLimit, &Self::SetLimit);
}

/// Two setters that claim the same member; the first registered serves.
class FirstLoadSet final : public BaseCustomSet {
  OSTREL_CLASS(FirstLoadSet, BaseCustomSet, "")

 public:
  static inline int calls = 0;
  void OnSetChild(ObjectData& target, const std::string& name, const Value& value) override {
    ++calls;
    // The base class does the actual write; counting does not change the outcome.
    BaseCustomSet::OnSetChild(target, name, value);
  }
};

class SecondLoadSet final : public BaseCustomSet {
  OSTREL_CLASS(SecondLoadSet, BaseCustomSet, "")
};

void FirstLoadSet::Describe(TypeBuilder<FirstLoadSet>& type) {
  // Ties the setter to one member of one class. SecondLoadSet makes the same claim, so only the
  // registration order separates them.
  type.Attribute(New<CustomSetAttr>(&TypeOf<Part>(), "load")).Constructor<>();
}

void SecondLoadSet::Describe(TypeBuilder<SecondLoadSet>& type) {
  type.Attribute(New<CustomSetAttr>(&TypeOf<Part>(), "load")).Constructor<>();
}

/// A nested value named like one of its own members, and a property that stops being readable.
class Holder : public Object {
  OSTREL_CLASS(Holder, Object, "")

 public:
  // The vector has a coordinate that is also called x, so a lookup by name alone could confuse the
  // whole value with its part.
  Vector2 x = {1, 2};
  bool isBroken = false;
  std::vector<float> writes;

  float GetFragile() const {
    if (isBroken) Throw(ErrorKind::InvalidOperation, "no reading now");
    return 3;
  }
  // Only records the call; a non-empty list means that something wrote to the property.
  void SetFragile(float value) { writes.push_back(value); }
};

void Holder::Describe(TypeBuilder<Holder>& type) {
  type.Field("x", &Self::x).Property("fragile", &Self::GetFragile, &Self::SetFragile);
}

/// Marked classes that refer to each other, and an unmarked one.
class Linked : public Object {
  OSTREL_CLASS(Linked, Object, "")
};

class Axle;

class Wheel final : public Linked {
  OSTREL_CLASS(Wheel, Linked, "")

 public:
  float size = 1;
  Ref<Axle> axle;
  // Part carries no SerializableAttr, so this member shows how an unmarked object is drawn.
  Ref<Part> spare = New<Part>();
};

class Axle final : public Linked {
  OSTREL_CLASS(Axle, Linked, "")

 public:
  float length = 2;
  Ref<Wheel> wheel;
};

// The attribute sits on the base class only; Wheel and Axle count as marked through inheritance.
void Linked::Describe(TypeBuilder<Linked>& type) { type.Attribute(New<SerializableAttr>()); }
void Wheel::Describe(TypeBuilder<Wheel>& type) {
  type.Field("size", &Self::size).Field("axle", &Self::axle).Field("spare", &Self::spare);
}
void Axle::Describe(TypeBuilder<Axle>& type) {
  type.Field("length", &Self::length).Field("wheel", &Self::wheel);
}

class EditorTest : public kit::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // FirstLoadSet has to come before SecondLoadSet, as the first registered setter is the one
    // that serves.
    Register<Part, FirstLoadSet, SecondLoadSet, Holder, Linked, Wheel, Axle>();
  }

  /// The draw of a member of the part's tree.
  static Ref<BaseDraw> Member(const Ref<BaseDraw>& root, std::string_view name) {
    // Looks at direct children only and gives null when none has the name, which the tests also
    // use to prove that a member was left out.
    for (const Ref<BaseDraw>& child : root->childs) {
      if (child->GetName() == name) return child;
    }
    return nullptr;
  }
};

TEST_F(EditorTest, TheFirstSetterClassServesAndIsMadeOnce) {
  const Ref<BaseCustomSet> setter = CustomSetManager::Get(TypeOf<Part>(), "load");
  // Type descriptors are compared by address, since each class has a single one.
  EXPECT_EQ(&setter->GetType(), &TypeOf<FirstLoadSet>());
  EXPECT_EQ(CustomSetManager::Get(TypeOf<Part>(), "load"), setter);
  const Ref<BaseCustomSet> plain = CustomSetManager::Get(TypeOf<Part>(), "tag");
  EXPECT_EQ(&plain->GetType(), &TypeOf<BaseCustomSet>());
  EXPECT_EQ(&CustomSetManager::Get(TypeOf<RectTransform>(), "anchoredPosition")->GetType(),
            &TypeOf<CustomeRectTransromSet>());
}

TEST_F(EditorTest, AnEditRewritesItsSiblingsAndAFailedWriteIsLoggedAndPassed) {
  const Ref<Part> part = New<Part>();
  // The root's data gets the same box twice because it stands for the object itself and not for a
  // member of an owner.
  const auto box = New<ValueBox>(Value::OfObject(part.Get()));
  const auto self = New<ObjectData>(box, box, "Part");
  const Ref<BaseDraw> root = New<VerticalLayoutDraw>();
  root->Init(nullptr, self);
  ContentUtils::CreateDrawData(root, self);
  ASSERT_TRUE(Member(root, "limit"));
  // Clears both records after the tree is built, so that they hold only what the edits below
  // cause.
  FirstLoadSet::calls = 0;
  part->writes.clear();

  Member(root, "tag")->SetValue(Value(std::string("b")));
  EXPECT_EQ(part->tag, "b");
  // Every sibling is written again, the custom setter for `load` among them.
  EXPECT_EQ(FirstLoadSet::calls, 1);
  EXPECT_EQ(part->writes, std::vector<std::string>{"limit"});

  // 500 is above 100, so the setter throws: the limit stays 5 and the error is logged. The
  // write-back still runs, which takes the load setter from one call to two.
  Member(root, "limit")->SetValue(Value(500.0f));
  ExpectError("too much");
  EXPECT_EQ(part->GetLimit(), 5);
  EXPECT_EQ(FirstLoadSet::calls, 2);

  // A name that the owner lacks is written nowhere.
  self->SetChildData("nothing", Value(1));
  EXPECT_EQ(part->tag, "b");
}

TEST_F(EditorTest, MarkedObjectsOpenInPlaceAndALoopBackToAnOwnerEnds) {
  const Ref<Wheel> wheel = New<Wheel>();
  wheel->axle = New<Axle>();
  wheel->axle->wheel = wheel;
  const auto box = New<ValueBox>(Value::OfObject(wheel.Get()));
  const auto self = New<ObjectData>(box, box, "Wheel");
  const Ref<BaseDraw> root = New<VerticalLayoutDraw>();
  root->Init(nullptr, self);
  ContentUtils::CreateDrawData(root, self);

  // The axle opens with its caption and its length; its way back to the wheel is left out.
  const Ref<BaseDraw> axle = Member(root, "axle");
  ASSERT_TRUE(axle);
  EXPECT_EQ(&axle->GetType(), &TypeOf<HorizontalLayoutDraw>());
  // Axle describes length and wheel; with the wheel left out, the caption and the length remain.
  ASSERT_EQ(axle->childs.size(), 2u);
  EXPECT_EQ(&axle->childs[0]->GetType(), &TypeOf<LableDraw>());
  EXPECT_FALSE(Member(axle, "wheel"));
  EXPECT_EQ(&Member(root, "spare")->GetType(), &TypeOf<DefaultToStringDraw>());

  // The edit passes through the nested tree into the real axle, and the omitted link back must
  // survive the write-back.
  Member(axle, "length")->SetValue(Value(4.0f));
  EXPECT_EQ(wheel->axle->length, 4);
  EXPECT_EQ(wheel->axle->wheel, wheel);
  // Breaks the reference cycle; otherwise the wheel and the axle would keep each other alive.
  wheel->axle->wheel = nullptr;
}

TEST_F(EditorTest, ABindingThatAScriptTurnsIntoAMemberOneReadsNothingAndRefusesWrites) {
  Spawn(R"({"name": "Canvas", "components": [{"type": "Canvas"}]})");
  // The root binding has no owner member behind it, so a kind that needs one, or the unlisted
  // value 99, reads nil and raises an error on writing. Going back to Self shows that the binding
  // still works afterwards.
  RunLua(R"(
    local S = Host.Stagehost
    local draw = Host.ContentUtils.ShowObject(S.StageNode("Shown"), S.StageNode.Find("Canvas").transform)
    local data = draw.data
    assertEqual(data.dataType, Host.ObjectDataType.Self)
    for _, kind in ipairs({Host.ObjectDataType.Field, Host.ObjectDataType.Property, 99}) do
      data.dataType = kind
      assertEqual(data:GetValue(), nil)
      assertError(function() data:SetValue(3) end, "has no member to write")
    end
    data.dataType = Host.ObjectDataType.Self
    data:SetValue(5)
    assertEqual(data:GetValue(), 5)
  )");
}

TEST_F(EditorTest, TheWriteBackPassesOverCaptionsAndMembersThatCannotBeRead) {
  const Ref<Holder> holder = New<Holder>();
  const auto box = New<ValueBox>(Value::OfObject(holder.Get()));
  const auto self = New<ObjectData>(box, box, "Holder");
  const Ref<BaseDraw> root = New<VerticalLayoutDraw>();
  root->Init(nullptr, self);
  ContentUtils::CreateDrawData(root, self);
  const Ref<BaseDraw> nested = Member(root, "x");
  ASSERT_TRUE(nested);
  // The caption, then the two coordinates.
  ASSERT_EQ(nested->childs.size(), 3u);
  // Set only once the tree exists, so the getter fails during the write-back and not while the
  // draws are made.
  holder->isBroken = true;

  // The caption's whole value is not written into the coordinate of its name, and the property
  // that cannot be read now is not overwritten with nothing.
  Member(nested, "y")->SetValue(Value(9.0f));
  // Starting from (1, 2), only the second coordinate changes.
  EXPECT_EQ(holder->x, (Vector2{1, 9}));
  EXPECT_TRUE(holder->writes.empty());
}

}  // namespace
}  // namespace ostrel::devtools

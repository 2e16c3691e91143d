/*
 * Reaches members of described classes by name, through ReflectionCaller, QelRefExtends and
 * GameUtils, and checks which lookups succeed, throw or merely write to the log. Unit carries
 * fields, a static, overloads and an indexed property; Hero inherits all of it, and Card offers
 * properties under the same names as two of Unit's fields. What a lookup sees comes from the
 * Describe functions, not from the C++ declarations.
 */
#include "core/core_test.h"
#include "core/game/game_utils.h"
#include "core/reflection/qel_ref_extends.h"
#include "core/reflection/reflection_caller.h"
#include "reflect/type_builder.h"

namespace ostrel::core {
namespace {

using Values = std::vector<Value>;

class Unit : public Object {
  OSTREL_CLASS(Unit, Object, "Game")

 public:
  static inline int count = 3;
  int secret = 7;
  int level = 1;
  std::string title;
};

void Unit::Describe(TypeBuilder<Unit>& type) {
  // Private only in the description; in C++ the field stays public, so the tests can set and read
  // it directly.
  type.Field("secret", &Unit::secret).Private();
  type.Field("level", &Unit::level).Field("title", &Unit::title).StaticField("count", &count);
  type.StaticMethod("Twice", [](int n) { return 2 * n; })
      .Method("Say", [](Unit&, int) { return "number"; })
      .Method("Say", [](Unit&, const std::string&) { return "text"; })
      .Method("Fail", [](Unit&) { Throw(ErrorKind::Application, "broken"); })
      .Property("Rank", [](Unit& unit) { return unit.level; })
      .Property("Item", [](Unit&, int index) { return index * 10; });
}

class Hero final : public Unit {
  OSTREL_CLASS(Hero, Unit, "Game")
};

// Hero describes nothing itself, so whatever is found through it comes from Unit.
void Hero::Describe(TypeBuilder<Hero>&) {}

class Card final : public Object {
  OSTREL_CLASS(Card, Object, "Game")

 public:
  std::string title;
};

// One property lacks a setter and the other a getter, so copying into a card can fill only the
// title.
void Card::Describe(TypeBuilder<Card>& type) {
  type.Property("level", [](Card&) { return 0; })
      .Property("title", nullptr, [](Card& card, std::string title) { card.title = title; });
}

TEST(ReflectionCaller, ReachesMembersAndLogsTheMissing) {
  const auto log = RecordingLogger::Install();
  ReflectionCaller hero(TypeOf<Hero>());
  EXPECT_EQ(hero.Invoke<std::string>("Say", Values{1}), "number");
  EXPECT_EQ(hero.Invoke<std::string>("Say", Values{"a"}), "text");
  hero.FieldSet("secret", 8);
  EXPECT_EQ(hero.FieldGet<int>("secret"), 8);
  EXPECT_THROW(hero.FieldGet<std::string>("secret"), Error);
  EXPECT_EQ(hero.PropertyItemGet(4), 40);
  EXPECT_THROW(hero.Invoke("Fail"), Error);
  // Invoke passes the method's error on, whereas InvokeVoid swallows it without a line in the log,
  // as the empty log below confirms.
  hero.InvokeVoid("Fail");
  EXPECT_EQ(ReflectionCaller::InvokeStatic<int>(TypeOf<Hero>(), "Twice", Values{4}), 8);
  EXPECT_EQ(ReflectionCaller::StaticFieldGet(TypeOf<Hero>(), "count"), 3);
  EXPECT_THAT(log->Take(), IsEmpty());

  // From here on each call misses once, in the order of the expected lines: wrong number of
  // arguments, a static method called on an instance, a property taken for a field and a field for
  // a property, an instance method called as static, and a static field taken for a property.
  hero.Invoke("Say", Values{hero.GetObj(), hero.GetObj()});
  hero.InvokeVoid("Twice");
  hero.FieldGetObject("Rank");
  hero.PropertySet("level", 1);
  ReflectionCaller::InvokeVoidStatic(TypeOf<Hero>(), "Fail");
  ReflectionCaller::StaticPropertyGet(TypeOf<Hero>(), "count");
  // A type that cannot be created leaves the caller without an object and logs the reason instead
  // of throwing.
  EXPECT_TRUE(ReflectionCaller(TypeOf<Log>()).GetObj().IsNone());
  EXPECT_THAT(
      log->Take(),
      ElementsAre("Error:can not find method Say parameters (Game.Hero,Game.Hero) in Game.Hero",
                  "Error:can not find method Twice in Game.Hero",
                  "Error:can not find field Rank in Game.Hero",
                  "Error:can not find property level in Game.Hero",
                  "Error:can not find static method Fail in Hero",
                  "Error:can not find static property count in Hero",
                  "Error:can not create object of type Ostrel.Log.Log"));
}

TEST(QelRefExtends, VariantsDifferOnlyUntilAMemberIsCached) {
  using Q = QelRefExtends;
  const Value hero = New<Hero>();
  // The order of these calls matters. The public variant misses the private field until the
  // non-public one has found and cached it; after that the public one reads it as well, even on
  // another object of the base class.
  EXPECT_TRUE(Q::GetPublicField(hero, "secret").IsNone());
  EXPECT_TRUE(Q::SetNonPublicField(hero, "secret", 9));
  EXPECT_EQ(Q::GetPublicField(hero, "secret"), 9);
  EXPECT_EQ(Q::GetPublicField(New<Unit>(), "secret"), 7);
  EXPECT_FALSE(Q::SetPublicField(hero, "count", 1));
  EXPECT_EQ(Q::GetPublicStaticField(hero, "count"), 3);

  EXPECT_FALSE(Q::SetPublicProperty(hero, "Rank", 2));
  // This miss is not remembered, as the public lookup right after it still finds the property.
  EXPECT_TRUE(Q::GetNonPublicProperty(hero, "Rank").IsNone());
  EXPECT_EQ(Q::GetPublicProperty(hero, "Rank"), 1);
  EXPECT_FALSE(Q::SetPublicProperty(hero, "Rank", 2));

  EXPECT_EQ(Q::InvokePublicStaticMethod(hero, "Twice", Values{2}), 4);
  // The method is looked up by name alone, so the argument 1 does not settle which Say is meant,
  // unlike with ReflectionCaller.
  EXPECT_THAT(ErrorOf([&] { Q::InvokePublicMethod(hero, "Say", Values{1}); }),
              HasSubstr("ambiguous"));
}

TEST(GameUtils, CopiesPublicMembersByName) {
  const auto log = RecordingLogger::Install();
  const auto unit = New<Unit>();
  unit->secret = unit->level = 5;
  unit->title = "Sir";
  const auto hero = New<Hero>();
  // The target comes first. The private field is skipped, so the hero keeps its own 7 although the
  // unit holds 5.
  GameUtils::CopyFields(hero, unit);
  EXPECT_EQ(hero->level, 5);
  EXPECT_EQ(hero->secret, 7);
  EXPECT_THROW(GameUtils::CopyProps(hero, unit), Error);

  const auto card = New<Card>();
  // The level has no setter on the card and is logged, which does not keep the title from being
  // copied.
  GameUtils::CopyFieldToProps(card, unit);
  EXPECT_EQ(card->title, "Sir");
  EXPECT_THAT(log->Take(),
              ElementsAre(testing::MatchesRegex("Error:CopyFieldToProps Error : ,.*,level")));
}

}  // namespace
}  // namespace ostrel::core

/*
 * Checks the reflection layer with a small zoo of types that describe their fields and methods to
 * a TypeBuilder. The tests then reach these members by name, passing receivers and arguments as
 * Value and picking among overloads by the inputs. Other tests cover the handles, Ref and Weak,
 * when objects are destroyed, and the callbacks and handler lists when they change or lose their
 * target while in use. The registry comes near the end, with a second type under a taken name that
 * must be refused.
 */
#include <gmock/gmock.h>

#include <thread>

#include "base/ordered_map.h"
#include "reflect/registry.h"
#include "reflect/type_builder.h"

namespace ostrel::reflect {
namespace {

using ::testing::ElementsAre;

// The trailing underscore keeps `delete_` from being a keyword, and the text form drops it. All
// lies above the range of a signed 32-bit number, so conversions have to respect the unsigned base
// type.
enum class Mood : uint32_t { Calm, delete_ = 4, All = 0xFFFFFFFF };
OSTREL_ENUM(Mood, "Zoo", Calm, delete_, All)

struct Spot {
  OSTREL_STRUCT(Spot, "Zoo")
  float x = 0;
  float y = 0;
  void Shift(float by) { x += by; }
  bool operator==(const Spot&) const = default;
};

// Only x is a named field. The undescribed y still travels with the struct and counts when two are
// compared.
void Spot::Describe(TypeBuilder<Spot>& type) {
  type.Constructor<float, float>().Field("x", &Spot::x).Method("Shift", &Spot::Shift);
}

struct Label {
  OSTREL_STRUCT(Label, "Zoo")
  std::string text;
};

void Label::Describe(TypeBuilder<Label>& type) { type.Field("text", &Label::text); }

class INamed {
  OSTREL_INTERFACE(INamed, "Zoo")

 public:
  virtual std::string Name() const = 0;
};

void INamed::Describe(TypeBuilder<INamed>& type) { type.Method("Name", &INamed::Name); }

class Animal : public Object {
  OSTREL_CLASS(Animal, Object, "Zoo")

 public:
  enum class Size { Small, Large };
  OSTREL_NESTED_ENUM(Size, "Zoo.Animal", Small, Large)

  static constexpr bool kHasLifeCycle = true;

  // Marks the object destroyed while the memory stays with whoever holds a Ref, which is how the
  // tests get handles to a destroyed object.
  void Kill() { MarkDestroyed(); }
  void Feed(int amount) { fed += amount; }
  // The two reference parameters come back as outputs next to the returned bool: a whole of 5
  // gives 2 and "odd".
  bool Split(int whole, int& half, std::string& rest) const {
    half = whole / 2;
    rest = whole % 2 ? "odd" : "even";
    return true;
  }

  int fed = 0;
  Size size = Size::Small;
  std::vector<Spot> route;
  OrderedMap<std::string, Label> labels;
  Weak<Animal> mate;
  Callback<int(const std::string&)> onCall;
  HandlerList<void(int)> onFed;
};

// Defaults belongs to the method named just before it, so Feed without an input adds 7. Each Pick
// returns the name of the overload that ran, except the last, which returns how many further
// inputs it got.
void Animal::Describe(TypeBuilder<Animal>& type) {
  type.Field("fed", &Animal::fed)
      .Field("size", &Animal::size)
      .Field("route", &Animal::route)
      .Field("labels", &Animal::labels)
      .Field("mate", &Animal::mate)
      .Field("onCall", &Animal::onCall)
      .Field("onFed", &Animal::onFed)
      .Method("Feed", &Animal::Feed)
      .Defaults(7)
      .Method("Split", &Animal::Split)
      .Method("Pick", [](Animal&, int) { return "int"; })
      .Method("Pick", [](Animal&, float) { return "float"; })
      .Method("Pick", [](Animal&, std::string_view) { return "text"; })
      .Method("Pick", [](Animal&, Animal&) { return "animal"; })
      .Method("Pick", [](Animal&, const std::vector<int>&) { return "list"; })
      .Method("Pick", [](Animal&, bool, Args rest) { return rest.size(); });
}

// With two bases, a handle to INamed may hold another address than one to Animal for the same cat,
// and they still have to compare equal.
class Cat : public Animal, public INamed {
  OSTREL_CLASS(Cat, Animal, "Zoo")

 public:
  std::string Name() const override { return "Tom"; }
};

void Cat::Describe(TypeBuilder<Cat>& type) { type.Implements<INamed>(); }

// Returns the text "no overload" when nothing fits the inputs, so a table of cases can expect that
// like any other result.
Value Call(const Value& receiver, std::string_view name, std::vector<Value> inputs = {},
           std::vector<Value>* outputs = nullptr) {
  const Method* method = ChooseOverload(receiver.GetType()->FindMethods(name), inputs);
  return method ? method->Invoke(receiver, inputs, outputs) : Value("no overload");
}

// All three handles test false after Kill, although the memory is still held. A call through Weak
// throws, as does one through an empty Ref, while the interface handle still reaches Name.
TEST(Handles, ADestroyedObjectTestsFalseAndKeepsItsIdentity) {
  Ref<Cat> cat = New<Cat>();
  const Weak<Animal> weak = cat;
  const Ref<INamed> named = cat;
  cat->Kill();

  EXPECT_FALSE(cat || weak || named);
  EXPECT_TRUE(weak == cat && named == cat);
  EXPECT_EQ(named->Name(), "Tom");
  EXPECT_EQ(weak.Get(), nullptr);
  EXPECT_THROW(weak->Feed(1), Error);
  EXPECT_THROW(Ref<Cat>()->Feed(1), Error);
}

// The constructor makes and drops a Ref to itself before New holds one, and that must not delete
// the half-built object. The destructor does the same again, which must not delete it twice. When
// the constructor throws, the object has to leave the live count too.
TEST(Handles, TheLastRefEndsTheObjectWhateverItsConstructorAndDestructorDo) {
  struct Awkward : Object {
    explicit Awkward(Weak<Object>& seen, bool fail) {
      seen = Ref<Object>(this);
      if (fail) Throw(ErrorKind::Application, "refused");
    }
    ~Awkward() override { Ref<Object> briefly(this); }
  };
  const size_t before = Object::LiveCount();
  Weak<Object> seen;
  EXPECT_TRUE(New<Awkward>(seen, false) == seen);
  EXPECT_TRUE(seen.Lock().IsEmpty());
  EXPECT_THROW(New<Awkward>(seen, true), Error);
  EXPECT_FALSE(seen);
  EXPECT_EQ(Object::LiveCount(), before);
}

TEST(Handles, LockRacesSafelyWithTheLastRelease) {
  for (int round = 0; round < 200; ++round) {
    Ref<Cat> cat = New<Cat>();
    // The thread is declared after `cat`, so it is joined first at the end of each round. Lock
    // gives either a full Ref or an empty one; the loop ends when the last Ref is gone, whichever
    // side dropped it.
    std::jthread other([weak = Weak<Cat>(cat)] {
      while (Ref<Cat> held = weak.Lock()) EXPECT_EQ(held->fed, 0);
    });
    cat.Reset();
  }
}

TEST(Values, HaveOneTextForm) {
  // A byte prints as a number and not as a character, a whole float without a fraction, and an
  // enum value without a name, here 3, as its number.
  const std::pair<Value, std::string> cases[] = {
      {Value(), ""},
      {true, "True"},
      {15.0f, "15"},
      {0.1f, "0.1"},
      {uint8_t{200}, "200"},
      {UINT64_MAX, "18446744073709551615"},
      {Mood::delete_, "delete"},
      {Mood{3}, "3"},
      {std::vector<int>{1, 2}, "1,2"},
      {New<Cat>(), "Zoo.Cat"},
      {Animal::Size::Large, "Large"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(value.ToText(), text);
}

TEST(Values, ConvertOnlyWithoutLoss) {
  // 2.0 fits an int, but 1.5 would lose its fraction and 1 << 40 is out of range. Text is not
  // parsed, and an empty value is no 0, though it does become an empty optional.
  EXPECT_EQ(Value(2.0).As<int>(), 2);
  EXPECT_EQ(Value(int64_t{0xFFFFFFFF}).As<Mood>(), Mood::All);
  EXPECT_EQ(Value().As<std::optional<std::string>>(), std::nullopt);
  for (const Value& bad :
       {Value(1.5), Value(int64_t{1} << 40), Value(1e300), Value("1"), Value()}) {
    EXPECT_THROW(bad.As<int>(), Error) << bad.ToText();
  }
  EXPECT_THROW(Value(New<Animal>()).As<Ref<Cat>>(), Error);
  EXPECT_EQ(Value(New<Cat>()).As<Ref<INamed>>()->Name(), "Tom");
}

TEST(Values, CopyTheirStructs) {
  // A text of 100 characters is too long for the buffer inside a string, so two boxes sharing
  // storage would show up when one is set.
  const Value label = Label{std::string(100, 'x')};
  const Value copy = label;
  TypeOf<Label>().FindProperty("text")->Set(copy, "short");
  EXPECT_EQ(label.As<Label>().text.size(), 100u);
  EXPECT_EQ(copy.As<Label>().text, "short");

  const Value spot = Spot{1, 2};
  // The method works on the struct inside the box, not on a copy: x goes from 1 to 3.
  Call(spot, "Shift", {2});
  EXPECT_TRUE(spot == Value(Spot{3, 2}));
}

TEST(Members, OverloadsGoByCountAndType) {
  const Value cat = New<Cat>();
  // An integer prefers int to float, and an empty value goes to the text overload. {true, 1, 2}
  // fits the last Pick with two inputs left over; {1, 2} fits none, since its first input is no
  // bool.
  const std::pair<std::vector<Value>, std::string> cases[] = {
      {{int64_t{1}}, "int"}, {{2.0}, "float"},        {{"a"}, "text"},
      {{cat}, "animal"},     {{Value()}, "text"},     {{Value(std::vector<int64_t>{1})}, "list"},
      {{true, 1, 2}, "2"},   {{1, 2}, "no overload"},
  };
  for (const auto& [inputs, chosen] : cases) EXPECT_EQ(Call(cat, "Pick", inputs).ToText(), chosen);
}

TEST(Members, TakeDefaultsGiveOutputsAndComeFromInterfacesAndExtensions) {
  const Ref<Cat> cat = New<Cat>();
  Call(cat, "Feed");
  EXPECT_EQ(cat->fed, 7);

  std::vector<Value> outputs;
  EXPECT_EQ(Call(cat, "Split", {5}, &outputs), Value(true));
  EXPECT_THAT(outputs, ElementsAre(Value(2), Value("odd")));
  EXPECT_EQ(Call(cat, "Name").ToText(), "Tom");

  // Extend adds a method to Animal after its description, and a Cat finds it too. The result 14 is
  // twice the 7 fed by default above.
  Extend<Animal, +[](TypeBuilder<Animal>& type) {
    type.Method("Twice", [](Weak<Animal> animal) { return animal->fed * 2; });
  }>();
  EXPECT_EQ(Call(cat, "Twice").As<int>(), 14);
  EXPECT_THROW(TypeOf<Cat>().FindProperty("fed")->Get(Spot()), Error);
}

TEST(Members, ContainerFieldsChangeInPlace) {
  const Ref<Cat> cat = New<Cat>();
  const Property& route = *TypeOf<Cat>().FindProperty("route");
  // An index equal to the size appends, so 0 works on the empty route. With one element, index 2
  // would leave a hole: it throws and changes nothing.
  route.slot->container->set(route.Address(cat.Owner()), 0, Spot{1, 2});
  EXPECT_THROW(route.slot->container->set(route.Address(cat.Owner()), 2, Spot()), Error);
  EXPECT_THAT(cat->route, ElementsAre(Spot{1, 2}));

  const Property& labels = *TypeOf<Cat>().FindProperty("labels");
  // The keys come back in the order of insertion, b before a, not sorted.
  labels.Set(cat, OrderedMap<std::string, Label>{{"b", {"1"}}, {"a", {"2"}}});
  EXPECT_THAT(labels.slot->container->keys(&cat->labels), ElementsAre(Value("b"), Value("a")));
}

TEST(Callbacks, ABindingIsEqualByTargetAndEndsWithItsEngineObject) {
  const Ref<Cat> cat = New<Cat>();
  HandlerList<void(int)> list;
  list.Add(Bind(cat.Get(), &Animal::Feed));
  // Feed is inherited, so both spellings bind the same function and the list holds two equal
  // entries. Remove takes out one of them, which leaves a single call of 3. After Kill the next
  // run skips the entry and drops it.
  list.Add(Bind(cat.Get(), &Cat::Feed));
  EXPECT_FALSE(list.Remove(Bind(New<Cat>().Get(), &Cat::Feed)));
  EXPECT_TRUE(list.Remove(Bind(cat.Get(), &Cat::Feed)));
  list(3);
  cat->Kill();
  list(3);
  EXPECT_EQ(cat->fed, 3);
  EXPECT_TRUE(list.IsEmpty());
}

TEST(Callbacks, MayChangeThemselvesAndTheirListWhileRunning) {
  Callback<size_t()> once;
  // The callback clears itself and then still reads its captured text, so the captures have to
  // live until the body returns. Called when empty, it returns 0.
  once = [&once, kept = std::string(100, 'x')] {
    once = nullptr;
    return kept.size();
  };
  EXPECT_EQ(once(), 100u);
  EXPECT_EQ(once(), 0u);

  std::string calls;
  HandlerList<void()> list;
  // A run goes over the handlers it began with: "old" is still called after Clear, and the new one
  // waits for the second run.
  list.Add([&] {
    list.Clear();
    list.Add([&] { calls += "new "; });
  });
  list.Add([&] { calls += "old "; });
  list();
  list();
  EXPECT_EQ(calls, "old new ");
}

TEST(Callbacks, SurviveBoxingAndAreClearedWithTheirObject) {
  const Ref<Cat> cat = New<Cat>();
  // The callback holds a Ref to the object that stores it, a cycle that would keep the cat alive.
  // ClearCallbacks breaks it.
  cat->onCall = [cat](const std::string& text) { return static_cast<int>(text.size()); };
  const Value boxed = TypeOf<Cat>().FindProperty("onCall")->Get(cat);
  EXPECT_TRUE(boxed.As<decltype(cat->onCall)>() == cat->onCall);
  EXPECT_EQ(boxed.As<Callback<double(std::string)>>()("abc"), 3.0);

  cat->onFed.Add(Callback<void(int)>::FromFunction(New<NamedMethod>(cat, "Feed")));
  cat->onFed(4);
  EXPECT_EQ(cat->fed, 4);

  ClearCallbacks(*cat);
  EXPECT_FALSE(cat->onCall);
  EXPECT_TRUE(cat->onFed.IsEmpty());
}

namespace other {
// A different C++ type under the same registered name, Zoo.Cat.
struct Cat {
  OSTREL_STRUCT(Cat, "Zoo")
};
void Cat::Describe(TypeBuilder<Cat>&) {}
}  // namespace other

TEST(Registry, FindsTypesByNameAndRefusesASecondOfOneName) {
  // FindType wants the full name, so "Cat" finds nothing, while FindTypeByAnyName accepts the
  // short "Size".
  Register<Cat, Animal::Size>();
  EXPECT_TRUE(FindType("Zoo.Cat")->Create()->GetType() == TypeOf<Cat>());
  EXPECT_EQ(FindTypeByAnyName("Size"), FindType("Zoo.Animal.Size"));
  EXPECT_TRUE(IsNamespace("Zoo"));
  EXPECT_EQ(FindType("Cat"), nullptr);
  EXPECT_THROW(Register<other::Cat>(), Error);
}

}  // namespace
}  // namespace ostrel::reflect

namespace ostrel::reflect {
namespace {

struct IOpen {
  virtual ~IOpen() = default;
  virtual void Open() {}
};
struct IShut {
  virtual ~IShut() = default;
  virtual void Shut() {}
};
class Door : public Object, public IOpen, public IShut {};

// Where a pointer to a virtual member holds a table slot, Open and Shut have the same slot, each
// in its own base. They differ only in the offset of that base, so a comparison of bindings has to
// include it.
TEST(Callback, VirtualFunctionsOfDifferentBasesAreNotEqual) {
  const Ref<Door> door = New<Door>();
  const Callback<void()> open = Bind(door.Get(), &Door::Open);
  EXPECT_TRUE(open == Callback<void()>(Bind(door.Get(), &Door::Open)));
  EXPECT_FALSE(open == Callback<void()>(Bind(door.Get(), &Door::Shut)));
}

}  // namespace
}  // namespace ostrel::reflect

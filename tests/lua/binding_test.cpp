#include "base/ordered_map.h"
#include "lua/script_test.h"
#include "reflect/registry.h"
#include "reflect/type_builder.h"

namespace ostrel::lua {
namespace {

struct Point {
  OSTREL_STRUCT(Point, "Zoo")
  float x = 0;
  float y = 0;

  bool operator==(const Point&) const = default;
  std::string ToString() const { return fmt::format("({}, {})", x, y); }
};

void Point::Describe(TypeBuilder<Point>& type) {
  type.Constructor<float, float>()
      .Field("x", &Point::x)
      .Field("y", &Point::y)
      .Method("Swap", [](Point& p) { std::swap(p.x, p.y); })
      .StaticMethod("op_Add", [](Point a, Point b) { return Point{a.x + b.x, a.y + b.y}; })
      .StaticMethod("op_Multiply", [](Point a, float k) { return Point{a.x * k, a.y * k}; })
      .StaticMethod("op_Multiply", [](float k, Point a) { return Point{a.x * k, a.y * k}; })
      .StaticMethod("op_Negate", [](Point a) { return Point{-a.x, -a.y}; });
}

struct Tree {
  OSTREL_STRUCT(Tree, "Zoo")
  std::vector<Tree> branches;
};

void Tree::Describe(TypeBuilder<Tree>& type) { type.Field("branches", &Tree::branches); }

class IKeeper {
  OSTREL_INTERFACE(IKeeper, "Zoo")

 public:
  virtual int Feed(int portions) = 0;
};

struct LuaKeeper : TableAdapter, IKeeper {
  using TableAdapter::TableAdapter;
  int Feed(int portions) override { return table->Invoke<int>("Feed", portions); }
};

void IKeeper::Describe(TypeBuilder<IKeeper>& type) {
  type.AdaptedBy<LuaKeeper>().Method("Feed", &IKeeper::Feed);
}

class Animal : public Object {
  OSTREL_CLASS(Animal, Object, "Zoo")

 public:
  enum class Diet : uint32_t { Plants, All = 0xFFFFFFFF };
  OSTREL_NESTED_ENUM(Diet, "Zoo.Animal", Plants, All)

  static inline int population = 0;
  static inline HandlerList<void(int)> onBirth;

  void Destroy() { MarkDestroyed(); }

  std::string name;
  Diet diet = Diet::Plants;
  Point place;
  Ref<Animal> mate;
  Ref<IKeeper> keeper;
  std::vector<int> meals;
  OrderedMap<std::string, int> marks;
  Callback<int(int)> trick;
  HandlerList<void(std::string)> onCall;
};

void Animal::Describe(TypeBuilder<Animal>& type) {
  type.Field("name", &Animal::name)
      .Field("diet", &Animal::diet)
      .Field("place", &Animal::place)
      .Field("mate", &Animal::mate)
      .Field("keeper", &Animal::keeper)
      .Field("meals", &Animal::meals)
      .Field("marks", &Animal::marks)
      .Field("trick", &Animal::trick)
      .Field("onCall", &Animal::onCall)
      .Field("pastMeals", &Animal::meals)
      .ReadOnly()
      .Field("secret", &Animal::name)
      .Hidden()
      .StaticField("population", &population)
      .StaticField("onBirth", &onBirth)
      .Property("gone", [](Animal& self) { return self.IsDestroyed(); })
      .SurvivesDestruction()
      .Property(
          "Item", [](Animal& self, int i) { return At(self.meals, i); },
          [](Animal& self, int i, int meal) { At(self.meals, i) = meal; })
      .Method("Destroy", &Animal::Destroy)
      .Method("Start", [](Animal&) { return "instance"; })
      .StaticMethod("Start", [] { return "static"; })
      .Method("Pick", [](Animal&, int) { return "int"; })
      .Method("Pick", [](Animal&, float) { return "float"; })
      .Method("Pick", [](Animal&, Animal&) { return "animal"; })
      .Method("Pick", [](Animal&, const std::string&) { return "text"; })
      .Method("Pick", [](Animal&, const std::vector<int>&) { return "ints"; })
      .Method("Pick", [](Animal&, const std::vector<std::string>&) { return "texts"; })
      .Method("Pick", [](Animal&, Point) { return "point"; })
      .Method("Pick", [](Animal&, const Callback<void()>&) { return "callback"; })
      .Method("NameAfter",
              [](Animal& self, const Callback<void()>& first) {
                first();
                return self.name;
              })
      .StaticMethod("Divide",
                    [](int a, int& rest, int b) {
                      rest = a % b;
                      return a / b;
                    })
      .Defaults(10)
      .StaticMethod("Rest", [](int, Args rest) { return rest; })
      .StaticMethod("Copy", [](const std::vector<Value>& items) { return items; })
      .StaticMethod("CopyMap", [](const OrderedMap<std::string, Point>& map) { return map; })
      .StaticMethod("Climb", [](const Tree& tree) { return tree.branches.size(); })
      .StaticMethod("Greet", [](Animal& other) { return other.name; })
      .StaticMethod("Employ", [](IKeeper& keeper) { return keeper.Feed(2); })
      .StaticMethod("BaseOf", [](const Type& given) { return given.Base(); });
}

class Cat : public Animal {
  OSTREL_CLASS(Cat, Animal, "Zoo")
};

void Cat::Describe(TypeBuilder<Cat>& type) {
  type.Constructor<>().Method("Pick", [](Cat&, bool) { return "bool"; });
}

class Stray : public Cat {
  OSTREL_CLASS(Stray, Cat, "Zoo")
};

void Stray::Describe(TypeBuilder<Stray>& type) {
  type.Hidden().Constructor<>().Method("Hiss", [](Stray&) {});
}

class BindingTest : public ScriptTest {
 protected:
  BindingTest() {
    Register<Point, Tree, IKeeper, Animal, Animal::Diet, Cat, Stray>();
    lua->Run("Zoo = Host.Zoo Animal, Cat, Point = Zoo.Animal, Zoo.Cat, Zoo.Point cat = Cat()");
    cat = lua->Globals()->Get<Ref<Cat>>("cat");
  }

  Ref<Cat> cat;
};

TEST_F(BindingTest, ClassValues) {
  lua->Globals()->Set("stray", New<Stray>());
  lua->Run(R"(
    same(Host.Nothing, nil) same(Zoo.Nothing, nil) same(Cat.nothing, nil)
    same(Animal.Diet.All, 4294967295) same(Cat.Diet, Animal.Diet)
    same(cat:GetType(), Cat) same(Animal.BaseOf(Cat), Animal)
    same(tostring(Cat), "Zoo.Cat") same(Cat.Name, "Cat") same(Cat.FullName, "Zoo.Cat")
    Cat.population = 3 same(Animal.population, 3)
    same(Cat.Start(), "static") same(cat:Start(), "instance") same(Animal.Start(cat), "instance")
    fails("Zoo.Animal: no such constructor", Animal)
    fails("Zoo.Animal.Diet.All: cannot be written", function() Animal.Diet.All = 1 end)

    same(Zoo.Stray, nil) same(cat.secret, nil) same(stray.Hiss, nil) same(stray:Pick(true), "bool")
    fails("no such constructor", stray:GetType()))");
  EXPECT_TRUE(lua->PrepareType("Zoo.Tree"));
  EXPECT_FALSE(lua->PrepareType("Zoo.Nothing"));
}

TEST_F(BindingTest, ObjectsKeepTheirIdentityUntilLuaLetsGo) {
  lua->Run(R"(
    local other = Cat()
    cat.mate = other
    assert(rawequal(cat.mate, other))
    other = nil collectgarbage()
    same(cat.mate:Pick(true), "bool"))");
  const Weak<Animal> mate = std::exchange(cat->mate, nullptr);
  EXPECT_TRUE(mate);
  lua->CollectGarbage();
  EXPECT_FALSE(mate);
}

TEST_F(BindingTest, WrongUseNamesTheTypeAndTheMember) {
  lua->Run(R"(
    fails("Zoo.Cat.nmae: no such member", function() cat.nmae = 1 end)
    fails("Zoo.Cat.secret: no such member", function() cat.secret = "" end)
    fails("Zoo.Cat.gone: cannot be written", function() cat.gone = true end)
    fails("Zoo.Cat.name: expected String, got 1", function() cat.name = 1 end)
    fails("Zoo.Cat.diet: expected Diet, got -1", function() cat.diet = -1 end)
    fails("Zoo.Animal.Divide: argument 2: expected Int32, got 1.5", Animal.Divide, 1, 1.5)
    fails("Zoo.Animal.Divide: argument 1", Animal.Divide, 1 << 31)
    fails("Zoo.Animal.Divide: expected (Int32, Int32), got", Animal.Divide)
    fails("Zoo.Animal.Greet: expected Animal, got nil", Animal.Greet, nil)
    for _, wrong in ipairs {1, {}, io.stdout, Point(), Cat, cat.meals} do
      fails("Zoo.Cat.Destroy: the receiver is no Animal", cat.Destroy, wrong)
      fails("the receiver", cat.onCall.Clear, wrong)
    end

    local meals = cat.meals
    cat:Destroy()
    same(cat.gone, true) same(cat:GetType(), Cat) same(tostring(cat), 'Zoo.Cat (destroyed)')
    fails("Zoo.Cat.name: the Cat has been destroyed", function() return cat.name end)
    fails("Zoo.Cat.Start: the Cat has been destroyed", cat.Start, cat)
    fails("Zoo.Cat.meals: the Cat has been destroyed", function() return #meals end)
    fails("Zoo.Animal.Greet: the Cat has been destroyed", Animal.Greet, cat))");
}

TEST_F(BindingTest, OverloadsAreChosenAsTheRegistryWould) {
  const std::pair<const char*, const char*> cases[] = {
      {"1", "int"},         {"2.0", "float"},     {"1 << 40", "float"},  {"'1'", "text"},
      {"cat", "animal"},    {"true", "bool"},     {"{1, 2}", "ints"},    {"{'a'}", "texts"},
      {"{x = 1}", "point"}, {"Point()", "point"}, {"print", "callback"}, {"nil", "callback"},
      {"cat.meals", "ints"}};
  for (const auto& [argument, expected] : cases) {
    EXPECT_EQ(Eval<std::string>(fmt::format("return cat:Pick({})", argument)), expected)
        << argument;
    const std::vector<Value> inputs = lua->Run(fmt::format("return {}", argument));
    const Method* chosen = ChooseOverload(cat->GetType().FindMethods("Pick"), inputs);
    EXPECT_EQ(chosen->Invoke(cat, inputs), Value(expected)) << argument;
  }
  lua->Run("fails('Zoo.Cat.Pick: expected', cat.Pick, cat, {z = 1})");
}

TEST_F(BindingTest, DefaultsOutputsAndVariadics) {
  lua->Run(R"(
    same(table.concat({Animal.Divide(47)}, " "), "4 7")
    same(table.concat({Animal.Divide(47, 2.0)}, " "), "23 1")
    local rest = Animal.Rest(0, nil, io.stdout, Point(1, 2), same, nil)
    same(rest.n, 5) same(rest[2], io.stdout) same(rest[3], Point(1, 2)) same(rest[4], same)
    same(Animal.Rest(("x"):rep(300):byte(1, -1)).n, 299))");
}

TEST_F(BindingTest, StructsAreCopiedValues) {
  lua->Run(R"(
    local p = Point(1, 2)
    cat.place = p
    p:Swap() p.x = 5
    same(tostring(p), '(5, 1)') same(cat.place, Point(1, 2))
    same(-(2 * p + p * 1), Point(-15, -3))
    same(Point(), Point(0, 0)) assert(p ~= cat)
    cat.place = {y = 3} same(cat.place, Point(0, 3)))");
}

TEST_F(BindingTest, TablesConvertWithinLimits) {
  lua->Run(R"(
    local copy = Animal.Copy {1, nil, 3, nil, n = 4}
    same(copy.n, 4) same(copy[3], 3)
    same(Animal.CopyMap {a = {x = 1, y = 2}}.a, Point(1, 2))
    same(Animal.Climb {branches = {{}, {branches = {{}}}}}, 2)

    local sparse = {}
    for power = 40, 0, -1 do sparse[1 << power] = 1 end
    pcall(Animal.Copy, sparse)
    for _, bad in ipairs {{n = 1 << 40}, {n = -1}, {key = 1}} do fails("no list", Animal.Copy, bad) end
    local loop = {}
    loop.branches = {loop, loop}
    fails("nested too deeply", Animal.Climb, loop))");
}

TEST_F(BindingTest, ContainerFieldsAreLiveViews) {
  lua->Run("meals, marks = cat.meals, cat.marks");
  cat->meals = {10, 20};
  lua->Run(R"(
    table.insert(meals, 1, 5) same(table.remove(meals), 20)
    same(table.concat(meals, " "), "5 10") same(meals[0], nil) same(meals[3], nil)
    same(meals, cat.meals)
    for i, meal in pairs(meals) do meals[i] = meal + i end
    cat[0] = cat[0] + 1
    fails("Zoo.Cat.meals: index 4", function() meals[4] = 1 end)
    fails("Zoo.Cat.Item", function() return cat[2] end)
    fails("Zoo.Cat.pastMeals: cannot be written", function() cat.pastMeals[1] = 1 end)

    marks.z = 1
    cat.marks = {only = 0}
    marks.b = 1 marks.a = 2 marks.c = 3
    local seen = ""
    for key in pairs(marks) do seen = seen .. key marks.a = nil end
    same(seen, "onlybc") same(#marks, 3) same(marks[1], nil)

    local branches = Zoo.Tree().branches
    collectgarbage()
    branches[1] = {}
    same(#branches, 1))");
  EXPECT_EQ(cat->meals, (std::vector{7, 12}));
}

TEST_F(BindingTest, FunctionsServeAsCallbacksAndHandlers) {
  const Callback<int(int)> twice = [](int x) { return 2 * x; };
  cat->trick = twice;
  lua->Run("local host = cat.trick same(host(4), 8) cat.trick = nil cat.trick = host");
  EXPECT_TRUE(cat->trick == twice);

  lua->Run(R"(
    local function more(x) return x + 1 end
    cat.trick = more same(cat.trick, more)
    heard = ""
    local function hear(word) heard = heard .. word end
    cat.onCall:Add(hear) cat.onCall:Add(hear)
    cat.onCall:Invoke("a")
    same(cat.onCall:Remove(hear), true) same(#cat.onCall, 1)
    Cat.onBirth:Add(hear) Animal.onBirth:Invoke(1) Animal.onBirth:Clear() Animal.onBirth:Invoke(2))");
  EXPECT_EQ(cat->trick(1), 2);
  cat->onCall("b");
  lua->Run("same(heard, 'aa1b')");
  lua->Dispose();
  EXPECT_TRUE(cat->onCall.IsEmpty());
}

TEST_F(BindingTest, AssigningToAHandlerListReplacesItsHandlers) {
  lua->Run(R"(
    heard = ""
    local function hearing(tag) return function(word) heard = heard .. tag .. word end end
    local a, b = hearing("a"), hearing("b")
    cat.onCall:Add(a) cat.onCall:Add(a)
    cat.onCall = b
    cat.onCall:Invoke("1") same(#cat.onCall, 1)
    cat.onCall:Add(a) same(cat.onCall:Remove(b), true)
    cat.onCall:Invoke("2")
    cat.onCall = nil
    cat.onCall:Invoke("3") same(#cat.onCall, 0)

    -- Another list's handlers are copied, and the two go their own ways after.
    local other = Cat()
    other.onCall:Add(a) other.onCall:Add(b)
    cat.onCall = other.onCall
    other.onCall:Clear()
    cat.onCall:Invoke("4") same(#cat.onCall, 2)

    -- What is not a function changes nothing.
    fails("Zoo.Cat.onCall: expected Callback, got 5", function() cat.onCall = 5 end)
    fails("Zoo.Cat.onCall: expected Callback", function() cat.onCall = {a} end)
    same(#cat.onCall, 2)

    -- A run goes on over the handlers it began with.
    cat.onCall = function(word) heard = heard .. "r" .. word cat.onCall = b end
    cat.onCall:Add(a)
    cat.onCall:Invoke("5") cat.onCall:Invoke("6")
    Animal.onBirth = a Cat.onBirth:Invoke(7) same(#Animal.onBirth, 1))");
  EXPECT_EQ(lua->Globals()->Get<std::string>("heard"), "b1a2a4b4r5a5b6a7");
  cat->onCall("8");
  EXPECT_EQ(lua->Globals()->Get<std::string>("heard"), "b1a2a4b4r5a5b6a7b8");
}

TEST_F(BindingTest, TablesServeAsInterfaces) {
  lua->Run(R"(
    keeper = {stock = 10, Feed = function(self, portions) return self.stock - portions end}
    same(Animal.Employ(keeper), 8)
    cat.keeper = keeper same(cat.keeper, keeper)
    keeper.Feed = function() return 0 end
    fails("no such function Feed", Animal.Employ, {}))");
  EXPECT_EQ(cat->keeper->Feed(1), 0);
  EXPECT_EQ(cat->keeper, lua->Globals()->Get<Ref<IKeeper>>("keeper"));
  lua->Dispose();
  EXPECT_FALSE(cat->keeper);
}

TEST_F(BindingTest, ScriptsCannotFreeWhatIsInUse) {
  lua->Run(R"(
    same(getmetatable(cat), false) same(debug.getmetatable(Cat), false)
    same(debug.getupvalue(cat.Start, 1), nil)
    fails("userdata", debug.setmetatable, cat, getmetatable(io.stdout))

    -- A finaliser brings back a box and a view whose own finalisers then run.
    local function bury(onReturn)
      local victim = Cat()
      victim.name = ("x"):rep(100)
      setmetatable({victim, victim.meals}, {__gc = onReturn})
    end
    local back
    bury(function(grave) back = grave end)
    collectgarbage() collectgarbage()
    fails("the receiver", function() return back[1].name end)
    fails("the receiver", function() return #back[2] end)

    -- Here the finaliser of the box is still to come when the call begins.
    collectgarbage("stop")
    do
      local victim = Cat()
      victim.name = "kept"
      for _ = 1, 10000 do setmetatable({}, {__gc = function() end}) end
      setmetatable({victim}, {__gc = function(grave) back = grave[1] end})
    end
    back = nil
    collectgarbage("incremental", 100, 4, 1)
    repeat collectgarbage("step") until back
    same(back:NameAfter(function() collectgarbage() end), "kept")

    last = setmetatable({}, {__gc = function() Cat() end}))");
}

}  // namespace
}  // namespace ostrel::lua

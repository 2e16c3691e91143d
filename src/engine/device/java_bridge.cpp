#include "engine/device/java_bridge.h"

namespace ostrel::engine {
namespace {

class NoJavaSide final : public JavaBridge {
 public:
  bool HasJavaSide() const override { return false; }

  Value CurrentActivity() override { Refuse(); }
  Value NewObject(std::string_view, Args) override { Refuse(); }
  Value CallStatic(std::string_view, std::string_view, Args) override { Refuse(); }
  Value GetStatic(std::string_view, std::string_view) override { Refuse(); }
  Value Call(const Value&, std::string_view, Args) override { Refuse(); }
  Value GetField(const Value&, std::string_view) override { Refuse(); }
  void SetField(const Value&, std::string_view, const Value&) override { Refuse(); }

 private:
  [[noreturn]] static void Refuse() { Throw(ErrorKind::NotSupported, "there is no Java side"); }
};

Ref<JavaBridge>& Installed() {
  static auto& bridge = *new Ref<JavaBridge>(New<NoJavaSide>());
  return bridge;
}

}  // namespace

JavaBridge& JavaBridge::Current() { return *Installed(); }

void JavaBridge::Install(Ref<JavaBridge> bridge) {
  Installed() = bridge ? bridge : Ref<JavaBridge>(New<NoJavaSide>());
}

}  // namespace ostrel::engine

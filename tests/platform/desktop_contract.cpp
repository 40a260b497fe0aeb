#include "tests/platform/desktop_contract.h"

#include "platform/simulated/simulated_desktop.h"

namespace vellumar {

namespace {

class SimulatedContractBackend final : public ContractBackend {
public:
    Desktop& Subject() override { return desktop_; }
    std::string ExpectedName() const override { return "simulated"; }
    DesktopAbilities ExpectedAbilities() const override { return {true, true}; }
    ScreenSize ExpectedScreen() const override { return {1024, 768}; }
    Pixel Lands(Pixel target) const override { return target; }
    bool HasOutsideView() const override { return true; }
    std::optional<Pixel> PointerSeenFromOutside() override { return desktop_.Pointer(); }
    testing::AssertionResult HoldKey(Key key, bool down) override {
        desktop_.SetKey(key, down);
        return testing::AssertionSuccess();
    }

private:
    SimulatedDesktop desktop_{1024, 768};
};

}  // namespace

BackendMaker SimulatedBackend() {
    return {"simulated", [] { return std::make_unique<SimulatedContractBackend>(); }};
}

void DesktopContractTest::SetUp() {
    backend_ = GetParam().make();
    ASSERT_NE(backend_, nullptr);
}

void DesktopContractTest::TearDown() {
    if (backend_ == nullptr) {
        return;
    }
    for (const Key key : std::set<Key>(held_)) {
        EXPECT_TRUE(HoldKey(key, false));
    }
    const InjectionResult released =
        desktop().Inject({std::nullopt, ButtonAction::Release, ButtonAction::Release});
    EXPECT_TRUE(released.ok()) << released.failure;
    const PointerReading reading = desktop().ReadPointer();
    EXPECT_FALSE(reading.left);
    EXPECT_FALSE(reading.right);
    backend_.reset();
}

testing::AssertionResult DesktopContractTest::HoldKey(Key key, bool down) {
    if (down) {
        held_.insert(key);
    } else {
        held_.erase(key);
    }
    return backend_->HoldKey(key, down);
}

}  // namespace vellumar

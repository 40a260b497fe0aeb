#include "tests/platform/desktop_contract.h"

#include <stdexcept>

#include "platform/simulated/simulated_desktop.h"

namespace vellumar::testing {

namespace {

class SimulatedContractBackend final : public ContractBackend {
public:
    Desktop& Subject() override { return desktop_; }
    std::string ExpectedName() const override { return "simulated"; }
    DesktopAbilities ExpectedAbilities() const override {
        return {.reads_keys = true, .watches_escape = true};
    }
    bool ExpectsReader() const override { return true; }
    ScreenSize ExpectedScreen() const override { return {1024, 768}; }
    Pixel Lands(Pixel target) const override { return target; }
    bool HasOutsideView() const override { return true; }
    // The inspection side, which reads the state without the Desktop calls.
    ::testing::AssertionResult SeenFromOutside(const ExpectedPointer& expected) override {
        const Pixel pointer = desktop_.Pointer();
        const bool left = desktop_.ButtonDown(MouseButton::Left);
        const bool right = desktop_.ButtonDown(MouseButton::Right);
        if ((expected.position && pointer != *expected.position) || left != expected.left ||
            right != expected.right) {
            return ::testing::AssertionFailure()
                   << "the inspection side has the pointer at " << pointer.x << "," << pointer.y
                   << (left ? ", left down" : "") << (right ? ", right down" : "");
        }
        return ::testing::AssertionSuccess();
    }
    ::testing::AssertionResult HoldKey(Key key, bool down) override {
        desktop_.SetKey(key, down);
        return ::testing::AssertionSuccess();
    }

private:
    // Must stay the size ExpectedScreen promises.
    SimulatedDesktop desktop_{1024, 768};
};

}  // namespace

BackendMaker SimulatedBackend() {
    return {"simulated", [] { return std::make_unique<SimulatedContractBackend>(); }};
}

void DesktopContractTest::SetUp() {
    backend_ = GetParam().make();
    // A maker returns null when its desktop did not open. This fatal failure skips the test body,
    // but GoogleTest still calls TearDown, hence the null check there.
    ASSERT_NE(backend_, nullptr);
}

void DesktopContractTest::TearDown() {
    if (backend_ == nullptr) {
        return;
    }
    // Loops over a copy because HoldKey erases from held_, which would invalidate the iterator in
    // use.
    for (const Key key : std::set<Key>(held_)) {
        EXPECT_TRUE(HoldKey(key, false));
    }
    // Both buttons are released whether or not the test pressed them, without moving the pointer.
    const InjectionResult released =
        desktop().Inject({std::nullopt, ButtonAction::Release, ButtonAction::Release});
    EXPECT_TRUE(released.ok()) << released.failure;
    ExpectPointer({std::nullopt, false, false});
    backend_.reset();
}

PointerReader& DesktopContractTest::reader() {
    PointerReader* reader = desktop().Reader().reader;
    if (reader == nullptr) {
        throw std::logic_error("asked for the reader of a desktop that has none");
    }
    return *reader;
}

void DesktopContractTest::ExpectPointer(const ExpectedPointer& expected) {
    if (backend().ExpectsReader()) {
        const PointerReading reading = reader().ReadPointer();
        EXPECT_EQ(reading.lost, "");
        if (expected.position) {
            EXPECT_EQ(reading.position, expected.position);
        }
        EXPECT_EQ(reading.left, expected.left);
        EXPECT_EQ(reading.right, expected.right);
    }
    if (backend().HasOutsideView()) {
        EXPECT_TRUE(backend().SeenFromOutside(expected));
    }
}

::testing::AssertionResult DesktopContractTest::HoldKey(Key key, bool down) {
    if (down) {
        // Recorded before the backend is asked, so a key whose press reported failure is still let
        // go in TearDown.
        held_.insert(key);
    } else {
        held_.erase(key);
    }
    return backend_->HoldKey(key, down);
}

}  // namespace vellumar::testing

#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <utility>

#include "platform/desktop.h"
#include "tests/support/desktop_printing.h"

namespace vellumar::testing {

// Where a case expects the pointer and which buttons down.
struct ExpectedPointer {
    // Nothing: anywhere.
    std::optional<Pixel> position;
    bool left = false;
    bool right = false;
};

// One backend as the contract suite drives it: a desktop of its kind on a
// system the test owns, and what the backend promises there. Where the
// backend cannot read the pointer (ExpectedAbilities), the outside view is
// what shows that its moves and buttons landed.
class ContractBackend {
public:
    virtual ~ContractBackend() = default;

    virtual Desktop& Subject() = 0;

    virtual std::string ExpectedName() const = 0;
    virtual DesktopAbilities ExpectedAbilities() const = 0;
    // Whether the desktop has a reader of the pointer on the system the test
    // set up.
    virtual bool ExpectsReader() const = 0;
    // The primary monitor of the system the test set up.
    virtual ScreenSize ExpectedScreen() const = 0;
    // Where the pointer ends when sent to target, as the backend documents it.
    virtual Pixel Lands(Pixel target) const = 0;

    // Whether SeenFromOutside has a second observer to ask.
    virtual bool HasOutsideView() const = 0;
    // Whether something other than the desktop under test (another client
    // of the display server) sees the pointer as expected, as far as it can
    // see it; an observer that sees events waits for them a
    // few seconds at most.
    virtual ::testing::AssertionResult SeenFromOutside(const ExpectedPointer& expected) = 0;

    // Holds a key down or lets it go, as a person at the keyboard would;
    // asked only of a backend that reads the keys (reads_keys).
    virtual ::testing::AssertionResult HoldKey(Key key, bool down) = 0;
};

struct BackendMaker {
    std::string name;
    std::function<std::unique_ptr<ContractBackend>()> make;
};

inline void PrintTo(const BackendMaker& maker, std::ostream* os) { *os << maker.name; }

// The maker of a backend whose constructor reports with ADD_FAILURE why its
// desktop did not open, and whose Opened() then says false.
template <typename Backend>
BackendMaker MakerOf(std::string name) {
    return {std::move(name), []() -> std::unique_ptr<ContractBackend> {
                auto backend = std::make_unique<Backend>();
                if (!backend->Opened()) {
                    return nullptr;
                }
                return backend;
            }};
}

// The in-memory desktop, which keeps every pixel it is given.
BackendMaker SimulatedBackend();

// The cases of desktop_contract_test.cpp over one backend. Every test ends
// with both buttons let go and seen up, and the keys it held let go.
class DesktopContractTest : public ::testing::TestWithParam<BackendMaker> {
public:
    static std::string TestName(const ::testing::TestParamInfo<BackendMaker>& info) {
        return info.param.name;
    }

protected:
    void SetUp() override;
    void TearDown() override;

    Desktop& desktop() { return backend_->Subject(); }
    ContractBackend& backend() { return *backend_; }
    ::testing::AssertionResult HoldKey(Key key, bool down);
    // The desktop's reader, where ExpectsReader.
    PointerReader& reader();
    // Expects the desktop to read the pointer as expected, or, where it
    // cannot read the pointer, nothing and both buttons up; and the outside
    // view, where there is one, to see it as expected.
    void ExpectPointer(const ExpectedPointer& expected);

private:
    std::unique_ptr<ContractBackend> backend_;
    std::set<Key> held_;
};

}  // namespace vellumar::testing

/*
 * Checks how two successive button codes and a position become one pointer event. A code holds the
 * left button in bit 0 and the right in bit 1, so 0 to 3 are valid. One table runs through the
 * sixteen valid pairs and compares the event, turned into bits by EventFlags, with the expected
 * flags; the other takes codes outside the range and expects no event.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <ostream>

#include "engine/button_transition.h"
#include "tests/engine/event_flags.h"

namespace vellumar::testing {
namespace {

struct Transition {
    std::int32_t previous;
    std::int32_t next;
    std::uint32_t flags;

    friend void PrintTo(const Transition& c, std::ostream* out) { *out << c.previous << " -> " << c.next; }
};

class TransitionTableTest : public ::testing::TestWithParam<Transition> {};

// A pair of equal codes still gives an event, the bare move 0x8001. For 1 -> 2 the left goes up
// and the right down in the same event: 0x8001 + 0x04 + 0x08 = 0x800D.
TEST_P(TransitionTableTest, MovesAndChangesExactlyTheButtonsThatDiffer) {
    const Transition& t = GetParam();
    const auto event = TransitionEvent(t.previous, t.next, {7, 9});
    // Ends the test on an empty result, since the lines below dereference it.
    ASSERT_TRUE(event.has_value()) << t.previous << " -> " << t.next;
    EXPECT_EQ(EventFlags(*event), t.flags) << t.previous << " -> " << t.next;
    EXPECT_EQ(event->move_to, (Pixel{7, 9})) << "the buttons change at the sample's position";
}

// Rows: the previous sample's code; each event moves absolutely (0x8001) and
// adds LEFTDOWN 0x02, LEFTUP 0x04, RIGHTDOWN 0x08 or RIGHTUP 0x10 as needed.
INSTANTIATE_TEST_SUITE_P(AllSixteen, TransitionTableTest,
                         ::testing::Values(Transition{0, 0, 0x8001}, Transition{0, 1, 0x8003},
                                           Transition{0, 2, 0x8009}, Transition{0, 3, 0x800B},
                                           Transition{1, 0, 0x8005}, Transition{1, 1, 0x8001},
                                           Transition{1, 2, 0x800D}, Transition{1, 3, 0x8009},
                                           Transition{2, 0, 0x8011}, Transition{2, 1, 0x8013},
                                           Transition{2, 2, 0x8001}, Transition{2, 3, 0x8003},
                                           Transition{3, 0, 0x8015}, Transition{3, 1, 0x8011},
                                           Transition{3, 2, 0x8005}, Transition{3, 3, 0x8001}));

struct OutOfRange {
    std::int32_t previous;
    std::int32_t next;

    friend void PrintTo(const OutOfRange& c, std::ostream* out) { *out << c.previous << " -> " << c.next; }
};

class OutOfRangeCodeTest : public ::testing::TestWithParam<OutOfRange> {};

TEST_P(OutOfRangeCodeTest, GivesNoEvent) {
    const OutOfRange& c = GetParam();
    EXPECT_EQ(TransitionEvent(c.previous, c.next, {7, 9}), std::nullopt) << c.previous << " -> " << c.next;
}

// The low two bits of 7 and of -1 are set and those of 4 are clear, so a check that merely masked
// the code would take them for 3 and 0. The pair 7, 7 shows that equal codes are no exception.
INSTANTIATE_TEST_SUITE_P(EitherSide, OutOfRangeCodeTest,
                         ::testing::Values(OutOfRange{0, 7}, OutOfRange{7, 0}, OutOfRange{7, 7},
                                           OutOfRange{3, 7}, OutOfRange{0, -1}, OutOfRange{-1, 0},
                                           OutOfRange{-1, 3}, OutOfRange{1, 4}, OutOfRange{4, 1},
                                           OutOfRange{2, INT32_MIN}, OutOfRange{INT32_MAX, 2}));

}  // namespace
}  // namespace vellumar::testing

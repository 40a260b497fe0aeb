#pragma once

#include <cstdint>
#include <mutex>
#include <optional>

namespace vellumar {

// What the recorder tick last saw, handed to the window thread. The tick only
// stores plain values here (no text, no allocation); the window thread turns the
// newest of them into label texts, however many ticks came between.
struct RecorderReading {
    std::uint32_t step = 0;
    bool has_position = false;  // false until a pointer read succeeded
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t button_code = 0;
};

class RecorderLabels {
public:
    // Timer thread: keeps the reading for the window thread. True when its
    // position or buttons differ from the reading the window last took, so
    // more than the step count has to be shown.
    bool Store(const RecorderReading& reading);
    // Timer thread: true when the window thread must now be asked to take the
    // reading, false when a request is already on its way.
    bool ClaimRequest();

    // Window thread, before a recording starts: the labels may show anything
    // now, so the first reading taken is shown whole.
    void Begin();

    struct Taken {
        RecorderReading reading;
        // False when only the step count differs from the reading taken
        // before, so the other labels still show this one.
        bool more_than_the_count = true;
    };
    // Window thread. The newest reading not yet taken, if any.
    std::optional<Taken> Take();

private:
    // Under the lock.
    bool MoreThanTheCount() const;

    std::mutex mutex_;
    RecorderReading reading_;
    RecorderReading taken_;
    bool taken_shown_ = false;
    bool fresh_ = false;
    bool request_pending_ = false;
};

}  // namespace vellumar

/*
 * Draws captions by random index from a generator seeded with the system clock's count.
 */
#include "engine/captions.h"

#include <chrono>

namespace vellumar {

CaptionPicker::CaptionPicker()
    : generator_(static_cast<unsigned>(std::chrono::system_clock::now().time_since_epoch().count())) {}

std::string_view CaptionPicker::Next() {
    // Both bounds are inclusive, hence the size less one.
    std::uniform_int_distribution<std::size_t> index(0, kCaptions.size() - 1);
    return kCaptions[index(generator_)];
}

}  // namespace vellumar

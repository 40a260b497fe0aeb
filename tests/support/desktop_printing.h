/*
 * Gives GoogleTest readable failure text: a Pixel prints as 10,20 and a ScreenSize as 1024x768.
 */
#pragma once

#include <ostream>

#include "platform/desktop.h"

namespace vellumar {

inline void PrintTo(const Pixel& p, std::ostream* os) { *os << p.x << "," << p.y; }

inline void PrintTo(const ScreenSize& s, std::ostream* os) { *os << s.width << "x" << s.height; }

}  // namespace vellumar

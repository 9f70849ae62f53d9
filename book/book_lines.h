// The built-in opening lines: moves from the initial position in coordinate
// text, four characters each, separated by single blanks.
#pragma once

#include <array>
#include <string_view>

namespace kestrova {

inline constexpr int BOOK_LINE_COUNT = 386;
extern const std::array<std::string_view, BOOK_LINE_COUNT> OPENING_LINES;

}  // namespace kestrova

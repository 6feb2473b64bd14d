// The Czech and Slovak accented letters in four 8-bit code pages, and the capital-letter test.
#pragma once

#include <array>
#include <cstdint>

namespace speech {

// Rows: 0 Kamenický, 1 code page 852, 2 Windows-1250, 3 ISO 8859-2. Each row holds the same 45 letters
// in the same order: 22 lowercase-uppercase pairs, then the section sign.
constexpr int kCzRows = 4;
constexpr int kCzLetters = 45;
using AccentedLetters = std::array<std::array<std::uint8_t, kCzLetters>, kCzRows>;
const AccentedLetters& accentedLetters();

// A character below 128 is capital in A..Z; above, when it is the second of a pair in the given row.
bool iscapital(unsigned char c, int row);

} // namespace speech

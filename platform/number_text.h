// Decimal text of doubles without <charconv>'s floating-point forms, which
// not every standard library has (the WebAssembly build's libc++ lacks them).
// The output is the one std::to_chars(double) gives: the fewest digits that
// read back to the same double, fixed or scientific, whichever is shorter
// (fixed on a tie). The reader takes the longest leading decimal number, as
// std::from_chars does in its general format.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace mk {

// The shortest round-trip text of a finite double ("0.1", "1e-05", "-2.5").
std::string shortest_double_text(double value);

// The double of the longest prefix of `text` that is a decimal number
// ("-"? digits ["." digits] [("e"|"E") ["+"|"-"] digits]); nothing when the
// text does not start with one or its value is out of range.
std::optional<double> read_double_prefix(std::string_view text);

// The double of `text` when the whole of it is such a decimal number.
std::optional<double> read_double(std::string_view text);

}  // namespace mk

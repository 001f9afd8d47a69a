/*
 * Checks both directions between doubles and decimal text. Writing is held to a table of exact
 * strings and, where the standard library can do the same, to std::to_chars on many random values.
 * Reading is checked for how much of a string it accepts and when it gives no value.
 */
#include "platform/number_text.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>

namespace mk {
namespace {

// The shorter of fixed and exponent form wins, and fixed wins a tie: 0.0001 becomes 1e-04 (five
// characters against six), while 0.001 stays as it is because 1e-03 is just as long.
TEST(NumberText, WritesTheShortestFormThatReadsBack) {
  struct Case {
    double value;
    const char* text;
  } cases[] = {
      {0.1, "0.1"},         {-2.5, "-2.5"},           {12.6, "12.6"},
      {0.9715318, "0.9715318"}, {1e-05, "1e-05"},     {0.0001, "1e-04"},
      {0.001, "0.001"},     {1.5e-07, "1.5e-07"},     {123456.789, "123456.789"},
      {1e21, "1e+21"},      {1.25e16, "1.25e+16"}, {1e15 + 0.5, "1000000000000000.5"}, {5e-324, "5e-324"},
      {1.7976931348623157e308, "1.7976931348623157e+308"}, {1.0 / 3, "0.3333333333333333"},
  };
  for (const auto& c : cases) EXPECT_EQ(shortest_double_text(c.value), c.text) << c.value;
}

#if defined(__cpp_lib_to_chars) || (defined(__GLIBCXX__) && __GNUC__ >= 11)
// Where the standard library has the floating-point to_chars, the two agree
// on doubles from every part of the range.
TEST(NumberText, AgreesWithToChars) {
  // The fixed seed gives the same values on each run, so a failure can be repeated.
  std::mt19937_64 rng(17);
  for (int i = 0; i < 200000; ++i) {
    uint64_t bits = rng();
    double v;
    std::memcpy(&v, &bits, sizeof v);
    if (!std::isfinite(v)) continue;
    // Raw bit patterns are mostly huge or tiny numbers, so odd turns use everyday sizes instead: 0
    // to 99.999 scaled by a power of two from -20 to 19.
    if (i % 2) v = std::ldexp(static_cast<double>(rng() % 100000) / 1000.0, static_cast<int>(rng() % 40) - 20);
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, v);
    ASSERT_EQ(shortest_double_text(v), std::string(buf, res.ptr)) << bits;
  }
}
#endif

// Reading stops at the first character that does not fit: 0x10 gives 0 and 1e gives 1. An empty
// optional means no number at all, which also covers overflow, a leading plus and a leading space.
TEST(NumberText, ReadsTheLeadingDecimalNumber) {
  struct Case {
    const char* text;
    std::optional<double> value;
  } cases[] = {
      {"12.5", 12.5},   {"-3", -3.0},    {".5", 0.5},     {"5.", 5.0},
      {"1e3", 1000.0},  {"1E-2", 0.01},  {"12abc", 12.0}, {"1e", 1.0},
      {"2e+", 2.0},     {"0x10", 0.0},   {"x", {}},       {".", {}},
      {"-", {}},        {"", {}},        {"inf", {}},     {"nan", {}},
      {"1e999", {}},    {"+1", {}},      {" 1", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(read_double_prefix(c.text), c.value) << c.text;
}

}  // namespace
}  // namespace mk

#include "platform/number_text.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace mk {

namespace {

bool digit(char c) { return c >= '0' && c <= '9'; }

// The longest leading decimal number of `s`; empty when there is none.
std::string_view decimal_prefix(std::string_view s) {
  size_t i = 0;
  if (i < s.size() && s[i] == '-') ++i;
  size_t digits = 0;
  while (i < s.size() && digit(s[i])) ++i, ++digits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && digit(s[i])) ++i, ++digits;
  }
  if (digits == 0) return {};
  // An exponent counts only when it has digits ("1e" reads as "1").
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    size_t j = i + 1;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
    if (j < s.size() && digit(s[j])) {
      while (j < s.size() && digit(s[j])) ++j;
      i = j;
    }
  }
  return s.substr(0, i);
}

}  // namespace

std::string shortest_double_text(double value) {
  // The fewest significant digits that read back exactly: printf rounds
  // correctly, so the first precision that round-trips gives the digits
  // to_chars would give.
  char buf[40];
  for (int precision = 0; precision < 17; ++precision) {
    std::snprintf(buf, sizeof buf, "%.*e", precision, value);
    if (std::strtod(buf, nullptr) == value) break;
  }
  std::string sci = buf;  // "-d.ddde+XX"
  std::string sign;
  if (sci.front() == '-') {
    sign = "-";
    sci.erase(0, 1);
  }
  const size_t e = sci.find('e');
  std::string digits = sci.substr(0, e);
  if (digits.size() > 1) digits.erase(1, 1);  // drop the point
  const int exponent = std::atoi(sci.c_str() + e + 1);

  // Scientific as to_chars writes it: at least two exponent digits.
  std::string scientific = digits.substr(0, 1);
  if (digits.size() > 1) scientific += "." + digits.substr(1);
  char exp_text[16];
  std::snprintf(exp_text, sizeof exp_text, "e%c%02d", exponent < 0 ? '-' : '+',
                exponent < 0 ? -exponent : exponent);
  scientific += exp_text;

  std::string fixed;
  const int n = static_cast<int>(digits.size());
  if (exponent >= 0) {
    if (n <= exponent + 1) {
      // A whole number is written with its exact digits, as to_chars does;
      // they are as many as the shortest digits padded with zeros.
      char whole[400];
      std::snprintf(whole, sizeof whole, "%.0f", value < 0 ? -value : value);
      fixed = whole;
    } else {
      fixed = digits.substr(0, static_cast<size_t>(exponent + 1)) + "." +
              digits.substr(static_cast<size_t>(exponent + 1));
    }
  } else {
    fixed = "0." + std::string(static_cast<size_t>(-exponent - 1), '0') + digits;
  }
  return sign + (fixed.size() <= scientific.size() ? fixed : scientific);
}

std::optional<double> read_double_prefix(std::string_view text) {
  std::string number(decimal_prefix(text));
  if (number.empty()) return std::nullopt;
  errno = 0;
  const double v = std::strtod(number.c_str(), nullptr);
  if (errno == ERANGE) return std::nullopt;
  return v;
}

std::optional<double> read_double(std::string_view text) {
  if (text.empty() || decimal_prefix(text).size() != text.size()) return std::nullopt;
  return read_double_prefix(text);
}

}  // namespace mk

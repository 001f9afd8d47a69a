/*
 * Splits a form body at "&" and "=" and decodes each name and value into a list that keeps the
 * order sent. Splitting comes before decoding, so an escaped "%26" or "%3D" stays part of its
 * value.
 */
#include "server/form.h"

namespace mk::server {

namespace {

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string decode_component(std::string_view s, bool plus_is_space) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    if (c == '+' && plus_is_space) {
      out += ' ';
    } else if (c == '%' && i + 2 < s.size() && hex_digit(s[i + 1]) >= 0 && hex_digit(s[i + 2]) >= 0) {
      // "%41" gives 4 * 16 + 1 = 65, the letter "A".
      out += static_cast<char>(hex_digit(s[i + 1]) * 16 + hex_digit(s[i + 2]));
      i += 2;
    } else {
      // An incomplete or malformed escape such as "%4" or "%zz" is kept as written.
      out += c;
    }
  }
  return out;
}

}  // namespace

FormFields parse_form(std::string_view body, std::string_view raw_plus) {
  FormFields out;
  size_t start = 0;
  while (start <= body.size()) {
    size_t end = body.find('&', start);
    if (end == std::string_view::npos) end = body.size();
    std::string_view part = body.substr(start, end - start);
    if (!part.empty()) {
      size_t eq = part.find('=');
      std::string key = decode_component(part.substr(0, eq), true);
      std::string_view value = eq == std::string_view::npos ? std::string_view() : part.substr(eq + 1);
      // The field named by raw_plus keeps "+" as a plus sign; its percent escapes are still
      // decoded.
      bool raw = !raw_plus.empty() && key == raw_plus;
      out.emplace_back(std::move(key), decode_component(value, !raw));
    }
    start = end + 1;
  }
  return out;
}

std::optional<std::string> form_field(const FormFields& fields, std::string_view name) {
  // When a name occurs twice, the first one counts.
  for (const auto& [k, v] : fields)
    if (k == name) return v;
  return std::nullopt;
}

}  // namespace mk::server

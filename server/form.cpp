/*
 * Decodes and checks text that arrives in requests. parse_form splits a form body and decodes each
 * part through decode_component, and form_field then looks a value up. Form decoding is lenient
 * and keeps malformed escapes as they stand, while base64, numbers and UTF-8 are strict and refuse
 * the whole input at the first error. The functions share no changing state.
 */
#include "server/form.h"

#include <openssl/crypto.h>
#include <openssl/sha.h>

#include <array>

namespace mk::server {

namespace {

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// One pass, so decoded text is not decoded again: "%2541" gives "%41". A "%" without two hex
// digits after it stays as it is, as in "%4G".
std::string decode_component(std::string_view s, bool plus_is_space) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    if (c == '+' && plus_is_space) {
      out += ' ';
    } else if (c == '%' && i + 2 < s.size() && hex_digit(s[i + 1]) >= 0 && hex_digit(s[i + 2]) >= 0) {
      out += static_cast<char>(hex_digit(s[i + 1]) * 16 + hex_digit(s[i + 2]));
      i += 2;
    } else {
      out += c;
    }
  }
  return out;
}

// A character's position is its six-bit value; encoding indexes this string and decoding builds
// the reverse table from it.
constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

}  // namespace

// raw_plus names a field whose "+" is data, such as base64 sent without percent-encoding. With
// raw_plus "b", "a=1+2&b=3+4" gives "1 2" and "3+4". Fields keep their order, and repeated names
// are all kept.
FormFields parse_form(std::string_view body, std::string_view raw_plus) {
  FormFields out;
  size_t start = 0;
  // After the last part start becomes size + 1, which ends the loop; an empty body makes one round
  // and adds nothing.
  while (start <= body.size()) {
    size_t end = body.find('&', start);
    if (end == std::string_view::npos) end = body.size();
    std::string_view part = body.substr(start, end - start);
    if (!part.empty()) {
      // Split before decoding, so "%26" and "%3D" inside a value stay data. A part without "="
      // becomes a key with an empty value.
      size_t eq = part.find('=');
      std::string key = decode_component(part.substr(0, eq), true);
      std::string_view value = eq == std::string_view::npos ? std::string_view() : part.substr(eq + 1);
      bool raw = !raw_plus.empty() && key == raw_plus;
      out.emplace_back(std::move(key), decode_component(value, !raw));
    }
    start = end + 1;
  }
  return out;
}

// The first of several fields with the same name wins. An absent field gives nothing, which
// differs from a present but empty one.
std::optional<std::string> form_field(const FormFields& fields, std::string_view name) {
  for (const auto& [k, v] : fields)
    if (k == name) return v;
  return std::nullopt;
}

// Accepts only padded groups of four, without spaces or line breaks; empty text gives empty bytes.
std::optional<std::string> decode_base64(std::string_view text) {
  if (text.size() % 4 != 0) return std::nullopt;
  std::array<int, 256> value;
  value.fill(-1);
  for (size_t i = 0; i < kAlphabet.size(); ++i) value[static_cast<unsigned char>(kAlphabet[i])] = static_cast<int>(i);
  std::string out;
  out.reserve(text.size() / 4 * 3);
  for (size_t i = 0; i < text.size(); i += 4) {
    bool last = i + 4 == text.size();
    int v[4];
    int pad = 0;
    for (int j = 0; j < 4; ++j) {
      char c = text[i + static_cast<size_t>(j)];
      // Padding may stand only in the last two places of the last group.
      if (c == '=' && last && j >= 2) {
        v[j] = 0;
        ++pad;
        continue;
      }
      if (pad > 0) return std::nullopt;  // a digit after padding
      v[j] = value[static_cast<unsigned char>(c)];
      if (v[j] < 0) return std::nullopt;
    }
    // Four six-bit values make 24 bits, or three bytes, less one for each "=". "TQ==" has 19 and
    // 16 in front, so the top byte is 19 * 4 + 1 = 77, "M", and nothing else is written.
    unsigned n = (static_cast<unsigned>(v[0]) << 18) | (static_cast<unsigned>(v[1]) << 12) |
                 (static_cast<unsigned>(v[2]) << 6) | static_cast<unsigned>(v[3]);
    out += static_cast<char>((n >> 16) & 0xFF);
    if (pad < 2) out += static_cast<char>((n >> 8) & 0xFF);
    if (pad < 1) out += static_cast<char>(n & 0xFF);
  }
  return out;
}

std::string encode_base64(std::string_view bytes) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  for (size_t i = 0; i < bytes.size(); i += 3) {
    // A short last group is filled up with zero bits, and "=" marks the bytes that are absent: "M"
    // gives "TQ==".
    unsigned n = static_cast<unsigned char>(bytes[i]) << 16;
    if (i + 1 < bytes.size()) n |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    if (i + 2 < bytes.size()) n |= static_cast<unsigned char>(bytes[i + 2]);
    out += kAlphabet[(n >> 18) & 63];
    out += kAlphabet[(n >> 12) & 63];
    out += i + 1 < bytes.size() ? kAlphabet[(n >> 6) & 63] : '=';
    out += i + 2 < bytes.size() ? kAlphabet[n & 63] : '=';
  }
  return out;
}

std::optional<long long> plain_number(std::string_view text, long long max) {
  // Eighteen digits always fit in a long long, so the sum below cannot overflow before it is
  // compared with max. Signs and spaces are refused; leading zeros pass and count towards the 18.
  if (text.empty() || text.size() > 18) return std::nullopt;
  long long v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + (c - '0');
  }
  if (v > max) return std::nullopt;
  return v;
}

bool same_secret(std::string_view a, std::string_view b) {
  // Digests of equal length are compared, so that neither the place of the
  // first difference nor the length of the secret shows in the time taken.
  unsigned char da[SHA256_DIGEST_LENGTH], db[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(a.data()), a.size(), da);
  SHA256(reinterpret_cast<const unsigned char*>(b.data()), b.size(), db);
  // CRYPTO_memcmp goes through all bytes instead of stopping at the first difference.
  return CRYPTO_memcmp(da, db, sizeof da) == 0;
}

bool valid_utf8(std::string_view s) {
  size_t i = 0;
  while (i < s.size()) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    // The lead byte tells how many bytes follow; -1 marks a stray continuation byte or an
    // impossible lead.
    int extra = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : -1;
    // Refuses a sequence cut off by the end of the text, which also keeps the reads below in
    // bounds.
    if (extra < 0 || i + static_cast<size_t>(extra) >= s.size()) return false;
    // Keeps the lead byte's payload bits; each later byte adds six. C3 A9 gives 3 * 64 + 0x29 =
    // U+00E9, while C0 AF gives 0x2F, which is overlong for two bytes and refused below.
    unsigned cp = extra == 0 ? c : extra == 1 ? (c & 0x1F) : extra == 2 ? (c & 0x0F) : (c & 0x07);
    for (int j = 1; j <= extra; ++j) {
      unsigned char d = static_cast<unsigned char>(s[i + static_cast<size_t>(j)]);
      if ((d >> 6) != 0x2) return false;
      cp = (cp << 6) | (d & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
    if ((extra == 1 && cp < 0x80) || (extra == 2 && cp < 0x800) || (extra == 3 && cp < 0x10000) ||
        (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF)
      return false;
    i += static_cast<size_t>(extra) + 1;
  }
  return true;
}

}  // namespace mk::server

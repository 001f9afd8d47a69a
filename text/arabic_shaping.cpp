#include "text/arabic_shaping.h"

#include <array>
#include <memory>

#include "text/utf8.h"

namespace mk {

namespace {

constexpr char32_t kLam = 0x0644;
constexpr char32_t kSpace = 0x0020;

// The lam-alef ligature for a lam followed by `next`, or 0.
constexpr char32_t lam_alef_ligature(char32_t next) {
  switch (next) {
    case 0x0622: return 0xFEF5;  // alef with madda above
    case 0x0623: return 0xFEF7;  // alef with hamza above
    case 0x0625: return 0xFEF9;  // alef with hamza below
    case 0x0627: return 0xFEFB;  // alef
    default: return 0;
  }
}

bool is_dual_joining(const LetterRow* row) {
  return row != nullptr && row->has_final && row->has_initial;
}
bool joins_to_previous(const LetterRow* row) { return row != nullptr && row->has_final; }

// Working storage for the code points of one text: on the stack for the short
// texts the app shapes (names, titles, sung lines), on the heap beyond that.
class CodePointBuffer {
 public:
  explicit CodePointBuffer(std::size_t capacity) {
    if (capacity > local_.size()) {
      heap_.reset(new char32_t[capacity]);
      data_ = heap_.get();
    }
  }
  CodePointBuffer(const CodePointBuffer&) = delete;
  CodePointBuffer& operator=(const CodePointBuffer&) = delete;

  char32_t* data() { return data_; }

 private:
  std::array<char32_t, 256> local_;
  std::unique_ptr<char32_t[]> heap_;
  char32_t* data_ = local_.data();
};

// Ligature pass, then form pass, over s[0..n) in place; returns the new length.
template <class Find>
std::size_t shape_in_place(char32_t* s, std::size_t n, Find&& find) {
  // Ligature pass. The output never runs ahead of the input, so s[r + 1] is
  // still the input's; the previous input character is kept aside.
  std::size_t w = 0;
  char32_t previous = kNoCharacter;
  for (std::size_t r = 0; r < n; ++r) {
    const char32_t c = s[r];
    if (c == kLam && r + 1 < n) {
      const char32_t ligature = lam_alef_ligature(s[r + 1]);
      s[w++] = ligature != 0 ? ligature : c;
    } else if (previous == kLam && lam_alef_ligature(c) != 0) {
      // Went into the ligature.
    } else {
      s[w++] = c;
    }
    previous = c;
  }
  n = w;

  // Form pass: each character is looked up once; the rows of the previous and
  // next characters of the intermediate text are carried along.
  const LetterRow* prev = nullptr;
  const LetterRow* cur = n > 0 ? find(s[0]) : nullptr;
  for (std::size_t i = 0; i < n; ++i) {
    const LetterRow* next = i + 1 < n ? find(s[i + 1]) : nullptr;
    if (cur != nullptr) {
      const bool backward = joins_to_previous(cur) && is_dual_joining(prev);
      const bool forward = is_dual_joining(cur) && joins_to_previous(next);
      // Isolated + 0, final + 1, initial + 2, medial + 3.
      s[i] = cur->isolated + (backward ? 1 : 0) + (forward ? 2 : 0);
    }
    prev = cur;
    cur = next;
  }
  return n;
}

template <class Sink>
void emit_foreign_run(const char32_t* s, std::size_t n, Sink& out) {
  std::size_t lead = 0;
  while (lead < n && s[lead] == kSpace) ++lead;
  if (lead == n) {
    if (n > 0) out(kSpace);
    return;
  }
  std::size_t tail = n;
  while (s[tail - 1] == kSpace) --tail;
  if (tail < n) out(kSpace);
  bool in_spaces = false;
  for (std::size_t i = lead; i < tail; ++i) {
    if (s[i] == kSpace) {
      if (!in_spaces) out(kSpace);
      in_spaces = true;
    } else {
      out(s[i]);
      in_spaces = false;
    }
  }
  if (lead > 0) out(kSpace);
}

// The runs are taken from the last to the first, which is the order that
// putting each finished run in front of the earlier ones produces.
template <class Sink>
void emit_reordered(const char32_t* s, std::size_t n, Sink& out) {
  std::size_t end = n;
  while (end > 0) {
    const bool arabic = is_arabic_character(s[end - 1]);
    std::size_t start = end - 1;
    while (start > 0 && is_arabic_character(s[start - 1]) == arabic) --start;
    if (arabic) {
      for (std::size_t i = end; i > start; --i) out(s[i - 1]);
    } else {
      emit_foreign_run(s + start, end - start, out);
    }
    end = start;
  }
}

struct U32Sink {
  std::u32string& text;
  void operator()(char32_t c) { text.push_back(c); }
};

struct Utf8Sink {
  char* end;
  void operator()(char32_t c) { end = utf8_write(end, c); }
};

template <class Find>
std::u32string shape_u32(std::u32string_view text, Find&& find) {
  if (text.size() < 2) return std::u32string(text);
  CodePointBuffer buffer(text.size());
  char32_t* s = buffer.data();
  text.copy(s, text.size());
  const std::size_t n = shape_in_place(s, text.size(), find);
  std::u32string out;
  out.reserve(n + 1);
  U32Sink sink{out};
  emit_reordered(s, n, sink);
  return out;
}

template <class Find>
std::string shape_utf8(std::string_view utf8, Find&& find) {
  CodePointBuffer buffer(utf8.size());
  char32_t* s = buffer.data();
  std::size_t n = 0;
  for (std::size_t pos = 0; pos < utf8.size();) s[n++] = utf8_next(utf8, pos);
  // Each code point grows by at most two bytes: a bad byte becomes a
  // three-byte U+FFFD, a two-byte letter a three-byte presentation form.
  std::string out(utf8.size() + 2 * n, '\0');
  Utf8Sink sink{out.data()};
  if (n < 2) {
    for (std::size_t i = 0; i < n; ++i) sink(s[i]);
  } else {
    n = shape_in_place(s, n, find);
    emit_reordered(s, n, sink);
  }
  out.resize(static_cast<std::size_t>(sink.end - out.data()));
  return out;
}

const LetterRow* find_constant(char32_t c) { return find_letter_row(c); }

}  // namespace

std::u32string adjust_arabic_text(std::u32string_view text) {
  return shape_u32(text, find_constant);
}

std::string adjust_arabic_text(std::string_view utf8) { return shape_utf8(utf8, find_constant); }

std::u32string adjust_arabic_text1(LetterTableCache& cache, std::u32string_view text) {
  return shape_u32(text, [&cache](char32_t c) { return cache.find(c); });
}

std::string adjust_arabic_text1(LetterTableCache& cache, std::string_view utf8) {
  return shape_utf8(utf8, [&cache](char32_t c) { return cache.find(c); });
}

std::u32string choose_arabic_forms(std::u32string_view text) {
  if (text.size() < 2) return std::u32string(text);
  std::u32string out(text);
  out.resize(shape_in_place(out.data(), out.size(), find_constant));
  return out;
}

std::u32string adjust_substrings(std::u32string_view shaped) {
  std::u32string out;
  out.reserve(shaped.size() + 1);
  U32Sink sink{out};
  emit_reordered(shaped.data(), shaped.size(), sink);
  return out;
}

std::string adjust_substrings(std::string_view utf8) {
  return utf8_encode(adjust_substrings(utf8_decode(utf8)));
}

std::u32string adjust_foreign_text(std::u32string_view run) {
  std::u32string out;
  out.reserve(run.size() + 1);
  U32Sink sink{out};
  emit_foreign_run(run.data(), run.size(), sink);
  return out;
}

std::string adjust_foreign_text(std::string_view utf8) {
  return utf8_encode(adjust_foreign_text(utf8_decode(utf8)));
}

}  // namespace mk

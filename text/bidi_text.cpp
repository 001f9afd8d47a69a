#include "text/bidi_text.h"

#include <algorithm>
#include <cstdint>

#include "text/arabic_shaping.h"
#include "text/utf8.h"

namespace mk {

namespace {

// The bidirectional classes the algorithm tells apart.
enum Type : uint8_t { L, R, AL, EN, ES, ET, AN, CS, NSM, BN, B, S, WS, ON, LRI, RLI, FSI, PDI };

// Deepest isolate nesting (the algorithm's limit).
constexpr int kMaxDepth = 125;
// Deepest bracket nesting looked at for pairs (the algorithm's limit).
constexpr size_t kMaxBrackets = 63;

bool in(char32_t c, char32_t a, char32_t b) { return c >= a && c <= b; }

// The class of a code point: exact for the scripts and signs the app's texts
// use (Latin, Arabic and its presentation forms, Hebrew, digits, ASCII and
// general punctuation); other letters count as left to right.
Type type_of(char32_t c) {
  if (c < 0x80) {
    if (c >= '0' && c <= '9') return EN;
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return L;
    switch (c) {
      case '+': case '-': return ES;
      case '#': case '$': case '%': return ET;
      case ',': case '.': case '/': case ':': return CS;
      case ' ': case '\f': return WS;
      case '\t': case 0x0B: case 0x1F: return S;
      case '\n': case '\r': case 0x1C: case 0x1D: case 0x1E: return B;
      default: break;
    }
    return c < 0x20 || c == 0x7F ? BN : ON;
  }
  if (c == 0x00A0 || c == 0x060C || c == 0x202F || c == 0x2044 || c == 0xFE50 || c == 0xFE52 || c == 0xFE55 ||
      c == 0xFF0C || c == 0xFF0E || c == 0xFF0F || c == 0xFF1A)
    return CS;
  if (c == 0x00A2 || c == 0x00A3 || c == 0x00A4 || c == 0x00A5 || c == 0x00B0 || c == 0x00B1 || c == 0x066A ||
      in(c, 0x2030, 0x2034) || in(c, 0x20A0, 0x20CF))
    return ET;
  if (c == 0x00B2 || c == 0x00B3 || c == 0x00B9 || in(c, 0x06F0, 0x06F9) || in(c, 0x2070, 0x2079) ||
      in(c, 0x2080, 0x2089) || in(c, 0xFF10, 0xFF19))
    return EN;
  if (in(c, 0x0660, 0x0669) || c == 0x066B || c == 0x066C || in(c, 0x0600, 0x0605) || c == 0x06DD) return AN;
  if (in(c, 0x0300, 0x036F) || in(c, 0x0610, 0x061A) || in(c, 0x064B, 0x065F) || c == 0x0670 ||
      in(c, 0x06D6, 0x06DC) || in(c, 0x06DF, 0x06E4) || c == 0x06E7 || c == 0x06E8 || in(c, 0x06EA, 0x06ED) ||
      in(c, 0xFE00, 0xFE0F) || in(c, 0xFE20, 0xFE2F) || in(c, 0x0591, 0x05BD))
    return NSM;
  if (c == 0x2066) return LRI;
  if (c == 0x2067) return RLI;
  if (c == 0x2068) return FSI;
  if (c == 0x2069) return PDI;
  if (c == 0x200E) return L;
  if (c == 0x200F) return R;
  if (c == 0x061C) return AL;
  if (in(c, 0x200B, 0x200D) || in(c, 0x2060, 0x2064) || c == 0xFEFF || c == 0x00AD) return BN;
  if (c == 0x2029 || c == 0x0085) return B;
  if (in(c, 0x2000, 0x200A) || c == 0x2028 || c == 0x205F || c == 0x3000 || c == 0x1680) return WS;
  if (in(c, 0x0590, 0x05FF) || in(c, 0x07C0, 0x085F) || in(c, 0xFB1D, 0xFB4F)) return R;
  if (in(c, 0x0600, 0x07BF) || in(c, 0x0860, 0x08FF) || in(c, 0xFB50, 0xFDFF) || in(c, 0xFE70, 0xFEFE)) return AL;
  if (in(c, 0x00A1, 0x00BF) || c == 0x00D7 || c == 0x00F7 || in(c, 0x2010, 0x2027) || in(c, 0x2035, 0x205E) ||
      in(c, 0x2190, 0x2BFF) || in(c, 0xFE30, 0xFE4F) || in(c, 0xFD3E, 0xFD3F))
    return ON;
  return L;
}

// The mirrored glyph of a bracket or sign read right to left; 0 for none.
char32_t mirror_of(char32_t c) {
  switch (c) {
    case '(': return ')';
    case ')': return '(';
    case '[': return ']';
    case ']': return '[';
    case '{': return '}';
    case '}': return '{';
    case '<': return '>';
    case '>': return '<';
    case 0x00AB: return 0x00BB;
    case 0x00BB: return 0x00AB;
    default: return 0;
  }
}

// The opening bracket of a closing one (and 0 for other characters); the
// pairs the algorithm matches.
char32_t opening_of(char32_t c) { return c == ')' ? '(' : c == ']' ? '[' : c == '}' ? '{' : 0; }
bool is_opening(char32_t c) { return c == '(' || c == '[' || c == '{'; }

bool is_isolate_initiator(Type t) { return t == LRI || t == RLI || t == FSI; }
bool is_neutral(Type t) { return t == B || t == S || t == WS || t == ON || t == BN || is_isolate_initiator(t) || t == PDI; }
// Strong direction for the neutral and bracket rules: numbers read as R.
Type strong_dir(Type t) { return t == L ? L : (t == R || t == AL || t == EN || t == AN) ? R : ON; }

class Paragraph {
 public:
  Paragraph(const std::u32string& text, int base) : text_(text), base_(base), n_(text.size()) {
    types_.resize(n_);
    for (size_t i = 0; i < n_; ++i) types_[i] = type_of(text_[i]);
    original_ = types_;
    levels_.assign(n_, static_cast<uint8_t>(base_));
    match_.assign(n_, -1);
  }

  std::u32string run() {
    explicit_levels();
    for (const std::vector<size_t>& seq : sequences()) resolve(seq);
    line_levels();
    return reorder();
  }

 private:
  // The first strong direction between `from` and the PDI that closes the
  // isolate it lies in (nested isolates skipped); -1 for none.
  int first_strong(size_t from) const {
    int depth = 0;
    for (size_t i = from; i < n_; ++i) {
      const Type t = original_[i];
      if (is_isolate_initiator(t)) ++depth;
      else if (t == PDI) {
        if (depth == 0) return -1;
        --depth;
      } else if (depth == 0 && (t == L || t == R || t == AL)) {
        return t == L ? 0 : 1;
      }
    }
    return -1;
  }

  // The levels of the isolates (there are no embeddings in the app's texts:
  // their marks count as neutral).
  void explicit_levels() {
    struct Entry {
      int level;
      size_t start;
    };
    std::vector<Entry> stack{{base_, n_}};
    int overflow = 0;
    for (size_t i = 0; i < n_; ++i) {
      const Type t = types_[i];
      levels_[i] = static_cast<uint8_t>(stack.back().level);
      if (is_isolate_initiator(t)) {
        const bool rtl = t == RLI || (t == FSI && first_strong(i + 1) == 1);
        const int cur = stack.back().level;
        const int next = rtl ? (cur + 1) | 1 : (cur + 2) & ~1;
        if (next <= kMaxDepth && overflow == 0) stack.push_back({next, i});
        else ++overflow;
      } else if (t == PDI) {
        if (overflow > 0) {
          --overflow;
        } else if (stack.size() > 1) {
          match_[stack.back().start] = static_cast<int>(i);
          stack.pop_back();
        }
        levels_[i] = static_cast<uint8_t>(stack.back().level);
      }
    }
  }

  // The isolating run sequences: level runs, a run that ends with an isolate
  // initiator continued by the run that starts with its PDI.
  std::vector<std::vector<size_t>> sequences() const {
    std::vector<std::pair<size_t, size_t>> runs;  // [start, end)
    for (size_t i = 0; i < n_;) {
      size_t j = i + 1;
      while (j < n_ && levels_[j] == levels_[i]) ++j;
      runs.push_back({i, j});
      i = j;
    }
    std::vector<int> run_of(n_, -1);
    for (size_t r = 0; r < runs.size(); ++r)
      for (size_t i = runs[r].first; i < runs[r].second; ++i) run_of[i] = static_cast<int>(r);
    std::vector<std::vector<size_t>> out;
    std::vector<bool> used(runs.size(), false);
    for (size_t r = 0; r < runs.size(); ++r) {
      if (used[r]) continue;
      std::vector<size_t> seq;
      size_t cur = r;
      while (true) {
        used[cur] = true;
        for (size_t i = runs[cur].first; i < runs[cur].second; ++i) seq.push_back(i);
        const size_t last = runs[cur].second - 1;
        if (!is_isolate_initiator(original_[last]) || match_[last] < 0) break;
        cur = static_cast<size_t>(run_of[static_cast<size_t>(match_[last])]);
      }
      out.push_back(std::move(seq));
    }
    return out;
  }

  void resolve(const std::vector<size_t>& seq) {
    const size_t m = seq.size();
    const int level = levels_[seq.front()];
    const size_t first = seq.front(), last = seq.back();
    const int before = first == 0 ? base_ : levels_[first - 1];
    const bool open_end = is_isolate_initiator(original_[last]) && match_[last] < 0;
    const int after = (last + 1 >= n_ || open_end) ? base_ : levels_[last + 1];
    const Type sos = (std::max(level, before) & 1) ? R : L;
    const Type eos = (std::max(level, after) & 1) ? R : L;
    auto t = [&](size_t k) -> Type& { return types_[seq[k]]; };

    // W1: a mark takes the class of what it marks.
    for (size_t k = 0; k < m; ++k)
      if (t(k) == NSM || t(k) == BN) {
        const Type prev = k == 0 ? sos : t(k - 1);
        t(k) = (is_isolate_initiator(prev) || prev == PDI) ? ON : prev;
      }
    // W2, W3: numbers after Arabic letters are Arabic numbers; AL is R.
    Type strong = sos;
    for (size_t k = 0; k < m; ++k) {
      if (t(k) == L || t(k) == R || t(k) == AL) strong = t(k);
      if (t(k) == EN && strong == AL) t(k) = AN;
    }
    for (size_t k = 0; k < m; ++k)
      if (t(k) == AL) t(k) = R;
    // W4: one separator between two numbers of a kind joins them.
    for (size_t k = 1; k + 1 < m; ++k) {
      if (t(k) == ES && t(k - 1) == EN && t(k + 1) == EN) t(k) = EN;
      else if (t(k) == CS && t(k - 1) == EN && t(k + 1) == EN) t(k) = EN;
      else if (t(k) == CS && t(k - 1) == AN && t(k + 1) == AN) t(k) = AN;
    }
    // W5: terminators next to European numbers are numbers.
    for (size_t k = 0; k < m; ++k) {
      if (t(k) != ET) continue;
      size_t e = k;
      while (e < m && t(e) == ET) ++e;
      const bool next_en = (k > 0 && t(k - 1) == EN) || (e < m && t(e) == EN);
      if (next_en)
        for (size_t j = k; j < e; ++j) t(j) = EN;
      k = e - 1;
    }
    // W6: the remaining separators and terminators are neutral.
    for (size_t k = 0; k < m; ++k)
      if (t(k) == ES || t(k) == ET || t(k) == CS) t(k) = ON;
    // W7: European numbers after a left-to-right letter are left to right.
    strong = sos;
    for (size_t k = 0; k < m; ++k) {
      if (t(k) == L || t(k) == R) strong = t(k);
      if (t(k) == EN && strong == L) t(k) = L;
    }

    const Type embedding = (level & 1) ? R : L;
    brackets(seq, sos, embedding);

    // N1, N2: neutrals between two of a direction take it, else the
    // embedding's.
    for (size_t k = 0; k < m; ++k) {
      if (!is_neutral(t(k))) continue;
      size_t e = k;
      while (e < m && is_neutral(t(e))) ++e;
      const Type lead = k == 0 ? sos : strong_dir(t(k - 1));
      const Type trail = e == m ? eos : strong_dir(t(e));
      const Type to = lead == trail ? lead : embedding;
      for (size_t j = k; j < e; ++j) t(j) = to;
      k = e - 1;
    }
    // I1, I2: the implicit levels.
    for (size_t k = 0; k < m; ++k) {
      uint8_t& lv = levels_[seq[k]];
      const Type ty = t(k);
      if ((lv & 1) == 0) {
        if (ty == R) lv = static_cast<uint8_t>(lv + 1);
        else if (ty == AN || ty == EN) lv = static_cast<uint8_t>(lv + 2);
      } else if (ty == L || ty == EN || ty == AN) {
        lv = static_cast<uint8_t>(lv + 1);
      }
    }
  }

  // N0: a bracket pair takes the direction of the strong text inside it.
  void brackets(const std::vector<size_t>& seq, Type sos, Type embedding) {
    const size_t m = seq.size();
    auto t = [&](size_t k) -> Type& { return types_[seq[k]]; };
    std::vector<std::pair<size_t, size_t>> pairs;
    std::vector<std::pair<char32_t, size_t>> open;
    for (size_t k = 0; k < m; ++k) {
      if (t(k) != ON) continue;
      const char32_t c = text_[seq[k]];
      if (is_opening(c)) {
        if (open.size() == kMaxBrackets) break;
        open.push_back({c, k});
      } else if (char32_t o = opening_of(c)) {
        for (size_t j = open.size(); j-- > 0;)
          if (open[j].first == o) {
            pairs.push_back({open[j].second, k});
            open.resize(j);
            break;
          }
      }
    }
    std::sort(pairs.begin(), pairs.end());
    const Type opposite = embedding == L ? R : L;
    for (const auto& [a, b] : pairs) {
      bool same = false, other = false;
      for (size_t k = a + 1; k < b; ++k) {
        const Type d = strong_dir(t(k));
        if (d == embedding) same = true;
        else if (d == opposite) other = true;
      }
      Type to = ON;
      if (same) {
        to = embedding;
      } else if (other) {
        Type context = sos;
        for (size_t k = a; k-- > 0;) {
          const Type d = strong_dir(t(k));
          if (d != ON) {
            context = d;
            break;
          }
        }
        to = context == opposite ? opposite : embedding;
      }
      if (to == ON) continue;
      t(a) = to;
      t(b) = to;
      // Marks on a bracket follow it.
      for (size_t k = a + 1; k < m && original_[seq[k]] == NSM; ++k) t(k) = to;
      for (size_t k = b + 1; k < m && original_[seq[k]] == NSM; ++k) t(k) = to;
    }
  }

  // L1: separators, and the spaces and isolate marks before them or at the
  // end of the line, at the paragraph's level.
  void line_levels() {
    bool trailing = true;
    for (size_t i = n_; i-- > 0;) {
      const Type t = original_[i];
      if (t == S || t == B) {
        levels_[i] = static_cast<uint8_t>(base_);
        trailing = true;
      } else if (trailing && (t == WS || t == BN || is_isolate_initiator(t) || t == PDI)) {
        levels_[i] = static_cast<uint8_t>(base_);
      } else {
        trailing = false;
      }
    }
  }

  // L2, L4: reversed from the highest level down to the lowest odd one, right
  // to left brackets mirrored, the isolate marks left out.
  std::u32string reorder() const {
    std::vector<size_t> order(n_);
    for (size_t i = 0; i < n_; ++i) order[i] = i;
    uint8_t high = 0, low_odd = 255;
    for (uint8_t l : levels_) {
      high = std::max(high, l);
      if (l & 1) low_odd = std::min(low_odd, l);
    }
    for (int lv = high; lv >= low_odd && lv > 0; --lv)
      for (size_t i = 0; i < n_;) {
        if (levels_[order[i]] < lv) {
          ++i;
          continue;
        }
        size_t j = i;
        while (j < n_ && levels_[order[j]] >= lv) ++j;
        std::reverse(order.begin() + static_cast<long>(i), order.begin() + static_cast<long>(j));
        i = j;
      }
    std::u32string out;
    out.reserve(n_);
    for (size_t i : order) {
      const Type t = original_[i];
      if (is_isolate_initiator(t) || t == PDI) continue;
      char32_t c = text_[i];
      if (levels_[i] & 1)
        if (char32_t m = mirror_of(c)) c = m;
      out.push_back(c);
    }
    return out;
  }

  const std::u32string& text_;
  int base_;
  size_t n_;
  std::vector<Type> types_, original_;
  std::vector<uint8_t> levels_;
  std::vector<int> match_;
};

// The letters in their joined forms, still in reading order. The letter
// table mirrors parentheses for its own reordering; here the bidirectional
// algorithm mirrors what reads right to left, so they are put back.
std::u32string shaped(std::u32string_view text) {
  std::u32string s = text.size() < 2 ? std::u32string(text) : choose_arabic_forms(text);
  if (text.size() >= 2)
    for (char32_t& c : s) c = c == '(' ? U')' : c == ')' ? U'(' : c;
  return s;
}

}  // namespace

std::string isolate(std::string_view utf8) {
  std::string out;
  utf8_append(out, kFirstStrongIsolate);
  out += utf8_encode(utf8_decode(utf8));
  utf8_append(out, kPopDirectionalIsolate);
  return out;
}

std::u32string bidi_display(std::u32string_view text, bool rtl) {
  const std::u32string s = shaped(text);
  // Each paragraph on its own, the separators kept.
  std::u32string out;
  size_t start = 0;
  for (size_t i = 0; i <= s.size(); ++i) {
    if (i < s.size() && type_of(s[i]) != B) continue;
    const std::u32string para = s.substr(start, i - start);
    out += Paragraph(para, rtl ? 1 : 0).run();
    if (i < s.size()) out.push_back(s[i]);
    start = i + 1;
  }
  return out;
}

std::string bidi_display(std::string_view utf8, bool rtl) { return utf8_encode(bidi_display(utf8_decode(utf8), rtl)); }

std::vector<std::string> bidi_lines(std::string_view utf8, size_t max_chars, bool rtl) {
  const std::u32string text = utf8_decode(utf8);
  std::vector<std::string> lines;
  std::u32string line;
  size_t i = 0;
  while (i < text.size()) {
    size_t j = text.find(U' ', i);
    if (j == std::u32string::npos) j = text.size();
    const std::u32string_view word(text.data() + i, j - i);
    if (!line.empty() && line.size() + 1 + word.size() > max_chars) {
      lines.push_back(utf8_encode(bidi_display(line, rtl)));
      line.clear();
    }
    if (!word.empty()) {
      if (!line.empty()) line.push_back(U' ');
      line += word;
    }
    i = j + 1;
  }
  if (!line.empty()) lines.push_back(utf8_encode(bidi_display(line, rtl)));
  return lines;
}

}  // namespace mk

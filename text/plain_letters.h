// Presentation forms back to letters: a text shaped for the runtime's
// drawing (song names are kept so) turned into plain Unicode letters for
// other programs that shape text themselves (a score's title).
#pragma once

#include <string>
#include <string_view>

namespace mk {

// Every Arabic presentation form of the letter table as its letter (the
// lam-alef ligatures as lam and alef); everything else unchanged. The order
// of the characters is kept: give it a text in reading order.
std::u32string plain_letters(std::u32string_view text);
std::string plain_letters(std::string_view utf8);

}  // namespace mk

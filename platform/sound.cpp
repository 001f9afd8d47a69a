/*
 * Hands out sound ids as indexes into names_ and finds them again through ids_, so the two must
 * grow together.
 */
#include "platform/sound.h"

namespace mk {

SoundId Sound::sound(std::string_view name) {
  auto it = ids_.find(std::string(name));
  if (it != ids_.end()) return it->second;
  SoundId id = static_cast<SoundId>(names_.size());
  names_.emplace_back(name);
  ids_.emplace(names_.back(), id);
  // Comes after both tables are filled, so a backend can already call name(id).
  on_new_sound(id);
  return id;
}

const std::string& Sound::name(SoundId id) const {
  static const std::string none;
  if (id < 0 || id >= static_cast<SoundId>(names_.size())) return none;
  return names_[static_cast<size_t>(id)];
}

}  // namespace mk

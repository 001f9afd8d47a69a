#include "soundbank/wav_unity_note.h"

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace mk {

namespace {

// The bank's files are a few MB; anything far larger is not one of them.
constexpr std::uintmax_t kMaxFile = 256u << 20;

uint32_t get32(const std::vector<char>& b, size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[at + i]);
  return v;
}

void put32(std::vector<char>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>((v >> (8 * i)) & 0xff);
}

bool read_file(const std::string& path, std::vector<char>* bytes) {
  std::error_code ec;
  auto size = std::filesystem::file_size(path, ec);
  if (ec || size > kMaxFile) return false;
  std::ifstream in(path, std::ios::binary);
  bytes->assign(std::istreambuf_iterator<char>(in), {});
  return in.good() || in.eof();
}

// Offset of the `smpl` chunk's data; 0 when there is none; -1 when the
// bytes are not a well-formed RIFF WAVE file.
long find_smpl(const std::vector<char>& b) {
  if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0)
    return -1;
  size_t at = 12;
  while (at + 8 <= b.size()) {
    uint32_t size = get32(b, at + 4);
    if (size > b.size() - at - 8) return -1;
    if (std::memcmp(b.data() + at, "smpl", 4) == 0) return size >= 36 ? static_cast<long>(at + 8) : -1;
    at += 8 + size + (size & 1);
  }
  return 0;
}

}  // namespace

bool set_wav_unity_note(const std::string& path, int note, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = path + ": " + why;
    return false;
  };
  if (note < 0 || note > 127) return fail("no MIDI note " + std::to_string(note));
  std::vector<char> b;
  if (!read_file(path, &b)) return fail("cannot read it");
  long smpl = find_smpl(b);
  if (smpl < 0) return fail("not a WAV file");
  if (smpl == 0) {
    // A chunk of its own: no maker, the sample period, the note, no loops.
    if (b.size() & 1) b.push_back(0);
    size_t at = b.size();
    b.resize(at + 8 + 36, 0);
    std::memcpy(b.data() + at, "smpl", 4);
    put32(b, at + 4, 36);
    smpl = static_cast<long>(at + 8);
    put32(b, 4, static_cast<uint32_t>(b.size() - 8));
  }
  put32(b, static_cast<size_t>(smpl) + 12, static_cast<uint32_t>(note));
  put32(b, static_cast<size_t>(smpl) + 16, 0);  // no fraction of a semitone
  // The sample period in ns, from the format chunk's rate when the writer
  // left it empty.
  if (get32(b, static_cast<size_t>(smpl) + 8) == 0 && b.size() >= 28 &&
      std::memcmp(b.data() + 12, "fmt ", 4) == 0 && get32(b, 24) > 0)
    put32(b, static_cast<size_t>(smpl) + 8, 1000000000u / get32(b, 24));
  const std::string tmp = path + ".note";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out.write(b.data(), static_cast<std::streamsize>(b.size()));
    if (!out) return fail("cannot write it");
  }
  std::error_code ec;
  std::filesystem::rename(tmp, path, ec);
  if (ec) {
    std::filesystem::remove(tmp, ec);
    return fail("cannot replace it");
  }
  return true;
}

int wav_unity_note(const std::string& path) {
  std::vector<char> b;
  if (!read_file(path, &b)) return -1;
  long smpl = find_smpl(b);
  return smpl > 0 ? static_cast<int>(get32(b, static_cast<size_t>(smpl) + 12)) : -1;
}

}  // namespace mk

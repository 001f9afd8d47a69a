/*
 * Packs songs into a zip in memory with libzip, and checks a zip against a list of songs. Building
 * adds the entries, closes the archive, which is when libzip writes it, and then reads the bytes
 * back from the source underneath. Checking compares names, sizes and CRC-32s without unpacking a
 * song. Both get entry names from song_name, where songs[0] is "1.ini".
 */
#include "server/collection_zip.h"

#include <zip.h>
#include <zlib.h>

#include <memory>
#include <set>
#include <stdexcept>

namespace mk::server {

namespace {

constexpr const char* kEmptyNote = "no songs yet\n";

std::string song_name(size_t index) { return "shareFile1/arb/" + std::to_string(index + 1) + ".ini"; }

}  // namespace

std::string build_collection_zip(const std::vector<std::string>& songs) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* out = zip_source_buffer_create(nullptr, 0, 0, &error);
  if (!out) throw std::runtime_error("cannot make the collection: " + std::string(zip_error_strerror(&error)));
  // The source outlives the archive written into it.
  zip_source_keep(out);
  // Closing the archive gives up its own reference to the source; this extra one keeps the written
  // bytes readable afterwards.
  std::unique_ptr<zip_source_t, void (*)(zip_source_t*)> keep(out, zip_source_free);
  zip_t* z = zip_open_from_source(out, ZIP_TRUNCATE, &error);
  if (!z) throw std::runtime_error("cannot make the collection: " + std::string(zip_error_strerror(&error)));
  // Always throws, so code after a call to it does not run; the archive is discarded first because
  // nothing else frees it.
  auto fail = [&](const std::string& what) {
    zip_discard(z);
    throw std::runtime_error("cannot make the collection: " + what);
  };
  auto add = [&](const std::string& name, const std::string& bytes) {
    // libzip does not copy these bytes (the last argument 0 also leaves freeing to the caller) and
    // reads them in zip_close, so they must stay alive and unchanged until then.
    zip_source_t* src = zip_source_buffer(z, bytes.data(), bytes.size(), 0);
    if (!src) fail(name);
    if (zip_file_add(z, name.c_str(), src, ZIP_FL_ENC_UTF_8) < 0) {
      // The archive takes over the source only when the add succeeds.
      zip_source_free(src);
      fail(name);
    }
  };
  if (zip_dir_add(z, "shareFile1", ZIP_FL_ENC_UTF_8) < 0 || zip_dir_add(z, "shareFile1/arb", ZIP_FL_ENC_UTF_8) < 0)
    fail("its folders");
  // Static because a temporary string made for the call would be gone before zip_close reads it.
  static const std::string kNote = kEmptyNote;
  if (songs.empty()) add("shareFile1/arb/empty.txt", kNote);
  for (size_t i = 0; i < songs.size(); ++i) add(song_name(i), songs[i]);
  if (zip_close(z) != 0) {
    // The message belongs to the archive, so it is copied before the discard. A failed zip_close
    // leaves the archive open.
    std::string why = zip_strerror(z);
    zip_discard(z);
    throw std::runtime_error("cannot make the collection: " + why);
  }
  zip_stat_t st;
  if (zip_source_stat(out, &st) != 0 || !(st.valid & ZIP_STAT_SIZE) || zip_source_open(out) != 0)
    throw std::runtime_error("cannot read the collection back");
  std::string bytes(static_cast<size_t>(st.size), '\0');
  zip_int64_t got = zip_source_read(out, bytes.data(), bytes.size());
  zip_source_close(out);
  if (got != static_cast<zip_int64_t>(bytes.size())) throw std::runtime_error("cannot read the collection back");
  return bytes;
}

bool collection_matches(const std::string& zip, const std::vector<std::string>& songs) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* src = zip_source_buffer_create(zip.data(), zip.size(), 0, &error);
  if (!src) return false;
  zip_t* z = zip_open_from_source(src, ZIP_RDONLY | ZIP_CHECKCONS, &error);
  if (!z) {
    zip_source_free(src);
    return false;
  }
  // Discarding closes the archive without writing and also frees the source it took over.
  std::unique_ptr<zip_t, void (*)(zip_t*)> guard(z, [](zip_t* p) { zip_discard(p); });
  std::set<std::string> expected;
  for (size_t i = 0; i < songs.size(); ++i) expected.insert(song_name(i));
  size_t found = 0;
  for (zip_int64_t i = 0, n = zip_get_num_entries(z, 0); i < n; ++i) {
    zip_stat_t st;
    if (zip_stat_index(z, static_cast<zip_uint64_t>(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME)) return false;
    std::string name = st.name;
    if (name == "shareFile1/" || name == "shareFile1/arb/" || (songs.empty() && name == "shareFile1/arb/empty.txt"))
      continue;
    if (!expected.count(name)) return false;  // a song that is not published, or a stray file
    // The folder prefix is 15 characters long and stoul stops at the dot: "shareFile1/arb/12.ini"
    // gives 12, so index 11. The check against `expected` keeps the index within songs.
    size_t index = std::stoul(name.substr(15)) - 1;
    const std::string& song = songs[index];
    uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(song.data()), static_cast<uInt>(song.size()));
    if (st.size != song.size() || st.crc != crc) return false;
    ++found;
  }
  // Catches songs missing from the zip: with only "1.ini" present for two songs, found is 1.
  return found == songs.size();
}

}  // namespace mk::server

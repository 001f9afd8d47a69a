// The packed online collection as the app unpacks it: folders "shareFile1"
// and "shareFile1/arb" and the song files "shareFile1/arb/1.ini" ... in
// number order, built in memory from the published songs.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace mk::server {

// songs: the song files of numbers 1 .. n, in order. An empty collection
// still unpacks into a file, so that the app installs an empty list instead
// of reporting a failed extraction. Throws when libzip fails.
std::string build_collection_zip(const std::vector<std::string>& songs);

// Whether `zip` holds exactly these song files (names, sizes and CRC-32s).
bool collection_matches(const std::string& zip, const std::vector<std::string>& songs);

}  // namespace mk::server

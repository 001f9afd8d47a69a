// The Range header of a GET for a file's bytes: one range of them (206),
// none that the file holds (416), or the whole file (200) for a header that
// names no single range of bytes.
#pragma once

#include <cstdint>
#include <string_view>

namespace mk::server {

struct ByteRange {
  int status = 200;        // 200 whole, 206 partial, 416 not satisfiable
  std::uint64_t first = 0;  // the range's bytes, first to last, for 206
  std::uint64_t last = 0;
};

// `header`: the Range header's value ("" when none); `size`: the body's.
// Several ranges, another unit or a malformed value give the whole body,
// as a server that ignores the header would.
ByteRange byte_range(std::string_view header, std::uint64_t size);

}  // namespace mk::server

// The pixel size of a picture file from its header (PNG, JPEG or WebP): the
// browser build knows a picture's size at once while the browser decodes
// it, and the desktop refuses a picture too large to decode before it does.
#pragma once

#include <filesystem>
#include <string_view>

namespace mk {

// False when the bytes are not the start of a picture of those formats.
// PNG and WebP need the first 30 bytes; JPEG needs the bytes up to its
// frame header.
bool image_size(std::string_view bytes, int& width, int& height);

// The same from the start of a picture file; false also when the file
// cannot be read or a size is 0. A JPEG with larger segments before its
// frame header than this reads has no size.
inline constexpr size_t kImageHeaderBytes = 256 * 1024;
bool image_file_size(const std::filesystem::path& path, int& width, int& height);

}  // namespace mk

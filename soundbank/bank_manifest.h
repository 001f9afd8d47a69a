// The cache's record of a render: the stamp it was rendered for and every
// file's size and checksum (CRC-32 of its bytes). The builder keeps what
// still matches its record, renders again what does not, and compares a new
// render of a recorded file with its record; a later start checks the stamp
// and the sizes alone.
//
//   bank.stamp:  STAMP
//                NAME SIZE CRC      one line a file, CRC in hex
#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace mk {

struct FileRecord {
  uint64_t size = 0;
  uint32_t crc = 0;
  bool operator==(const FileRecord&) const = default;
};

struct BankManifest {
  std::string stamp;
  std::map<std::string, FileRecord> files;  // by sound name
};

// A manifest file is a few lines a sound; anything larger is not one.
constexpr uint64_t kMaxManifestBytes = 1 << 20;

// Reads the manifest at `path`; false when there is none or it is not one
// (too large, or a line that does not read). A stamp file of one line reads
// as a stamp without records.
bool read_manifest(const std::string& path, BankManifest* out);

// Writes the manifest at `path` whole or not at all (a temporary file,
// then renamed over it); false with a message when it cannot.
bool write_manifest(const std::string& path, const BankManifest& manifest,
                    std::string* error = nullptr);

// The record of the file at `path` as it is on disk; false when it cannot
// be read.
bool record_file(const std::string& path, FileRecord* out);

}  // namespace mk

// Zip extraction into the app's storage.
#pragma once

#include <string_view>

#include "platform/storage.h"

namespace mk {

// Unpacks the storage file `zip_path` into the storage folder `dest` ("" for
// the storage root). Entries whose path would leave `dest` (absolute paths,
// "..") and links are skipped. Returns the number of files written; 0 when the
// archive cannot be read.
int extract_zip(Storage& storage, std::string_view zip_path, std::string_view dest);

}  // namespace mk

// Installing a downloaded song collection: the packed file is unpacked into a
// staging folder of its own, and only the page's collection folder is taken
// from there, file by file over the folder in place.
#pragma once

#include <string>
#include <string_view>

#include "platform/storage.h"

namespace mk {

// Unpacks the storage file `zip` into the storage folder `staging` and moves
// the files under `staging`/`page_folder` over the same paths under
// `page_folder`: a song file of the collection replaces the one of that
// number, older song files beyond the new ones stay. Anything else the zip
// holds is dropped with the staging folder. False when no file came out of
// the zip or a file could not be moved into place, with the reason in `why`.
bool install_collection(Storage& storage, std::string_view zip, std::string_view staging,
                        std::string_view page_folder, std::string* why = nullptr);

}  // namespace mk

// Publication in one step: the song's row and file, the packed collection
// of all published songs and the new catalogue stamp that names it are
// written in one transaction, so that after any crash, full disk or two
// approvals at once the stamp the app is told and the collection it
// downloads agree: a publication that fails leaves nothing published.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "server/database.h"

namespace mk::server {

// The channel on which a new collection is announced to the other server
// processes.
inline constexpr const char* kCollectionChannel = "mk_collection";

// Publishes a pending upload as the next song number (its file without the
// uploader's e-mail address); its number, or nothing when it was not
// pending. Throws (and publishes nothing) when the collection cannot be
// built.
std::optional<int> publish_upload(Database& db, std::int64_t upload_id);

// Publishes songs of an imported collection (title, file), in their order,
// after the songs already published; all or none.
void publish_imported(Database& db, const std::vector<std::pair<std::string, std::string>>& songs);

// The check at start: the collection of the published stamp holds exactly
// the published songs; when it does not (or there is none), it is built
// again, under a new stamp once songs are published (a client may have
// installed a wrong one under the old). True when it was rebuilt.
bool check_collection(Database& db);

}  // namespace mk::server

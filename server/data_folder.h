// The server's data folder: the SQLite database "server.db" (when no other
// database is set). Earlier versions kept the library's files beside it,
//
//   uploads/ID.ini  songs/N.ini  sheets/0/N.jpg  sheets/1/N.jpg  texts/N.txt
//
// and the packed collection "update102.zip"; these now live in the
// database. At start the files of such a folder that the database lacks are
// taken into it (the folder is left as it is), and the temporary files that
// an interrupted write left there are removed.
#pragma once

#include <filesystem>
#include <iosfwd>

#include "server/database.h"

namespace mk::server {

// Takes in the files the database lacks and removes temporary files; one
// line on `log` for each thing done.
void adopt_data_folder(Database& db, const std::filesystem::path& root, std::ostream& log);

// Whether a file name is one of a temporary file ("NAME.tmpPID-N").
bool is_temporary_file(const std::string& name);

}  // namespace mk::server

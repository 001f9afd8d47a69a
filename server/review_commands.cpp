/*
 * Runs the command-line commands on the library and turns each outcome into text and an exit code.
 * run_command hands run two string buffers; run picks the command by its first words and exact
 * word count, parses the numbers and calls the Library. What run wrote then goes through
 * terminal_text to the real streams. The word list must not be empty, which is_command tests for
 * the caller.
 */
#include "server/review_commands.h"

#include <cmath>
#include <iomanip>
#include <ostream>
#include <sstream>

#include "platform/storage.h"
#include "server/codecs.h"
#include "server/terminal_text.h"

namespace mk::server {

namespace {

// A missing word and one that plain_number refuses both come back empty, so callers need a single
// test before they print the usage.
std::optional<long long> number_arg(const std::vector<std::string>& a, size_t i, long long max) {
  return i < a.size() ? plain_number(a[i], max) : std::nullopt;
}

void print_upload(std::ostream& out, const Upload& u) {
  out << u.id << "\t" << u.status << "\t" << u.title << "\t" << u.performer << "\t" << u.instruments << "\t" << u.maqam
      << "\t" << std::fixed << std::setprecision(1) << u.seconds << " s\t" << u.presses << " keys\n";
}

}  // namespace

const char* const kCommandsHelp = R"(commands:
  serve                         answer the app's requests (the default)
  review list                   the uploads waiting for review
  review show N                 one upload, with its song file
  review approve N              publish upload N as the next song of the online collection
  review reject N               reject upload N
  sheet add PAGE SONG FILE.jpg  the notation sheet of song SONG of page PAGE (0 built-in, 1 online)
  text add SONG FILE.txt        the sung text of song SONG
  import-collection ZIP         publish the songs of a packed collection (shareFile1/arb/1.ini ...)
)";

// Looks at the first word only, so a lone "review" counts as a command and gets its usage text
// from run.
bool is_command(const std::vector<std::string>& a) {
  return !a.empty() && (a[0] == "review" || a[0] == "sheet" || a[0] == "text" || a[0] == "import-collection");
}

namespace {

// Returns 0 when the command was done, 1 when it was understood but failed, and 2, with the help
// on err, when the words fit no command. Reads a[0] without a check.
int run(Library& library, const std::vector<std::string>& a, std::ostream& out, std::ostream& err) {
  auto usage = [&]() {
    err << kCommandsHelp;
    return 2;
  };
  // An empty sub matches no subcommand, so a lone first word ends at the usage.
  const std::string sub = a.size() > 1 ? a[1] : "";
  if (a[0] == "review") {
    if (sub == "list" && a.size() == 2) {
      auto pending = library.store().uploads("pending");
      if (pending.empty()) out << "nothing waits for review\n";
      for (const auto& u : pending) print_upload(out, u);
      return 0;
    }
    // The other review commands take one number and nothing after it: "review show 5 6" has four
    // words and gets the usage.
    auto id = number_arg(a, 2, 1LL << 53);
    if (!id || a.size() != 3) return usage();
    if (sub == "show") {
      auto u = library.store().upload(*id);
      if (!u) {
        err << "no upload " << *id << "\n";
        return 1;
      }
      print_upload(out, *u);
      out << "name: " << u->name << "\nfrom: " << u->client << "\ne-mail: " << u->mail << "\ncountry: " << u->country
          << "\nbytes: " << u->bytes << "\n";
      // The song is 0 until the upload has been published under a number.
      if (u->song) out << "published as song " << u->song << "\n";
      if (auto file = library.store().file(upload_file(*id))) out << "\n" << *file;
      return 0;
    }
    if (sub == "approve") {
      auto n = library.approve(*id);
      if (!n) {
        err << "upload " << *id << " is not waiting for review\n";
        return 1;
      }
      out << "upload " << *id << " published as song " << *n << "\n";
      return 0;
    }
    if (sub == "reject") {
      if (!library.reject(*id)) {
        err << "upload " << *id << " is not waiting for review\n";
        return 1;
      }
      out << "upload " << *id << " rejected\n";
      return 0;
    }
    // Reached by an unknown subcommand with a valid number, such as "review list 5".
    return usage();
  }
  if (a[0] == "sheet" && sub == "add" && a.size() == 5) {
    auto page = number_arg(a, 2, 1);
    auto song = number_arg(a, 3, kMaxSongNumber);
    // The file is read before the numbers are tested, yet a bad number wins: it gives the usage
    // even when the file cannot be read.
    auto bytes = mk::read_file(a[4], kMaxSheetBytes);
    if (!page || !song) return usage();
    if (!bytes) {
      err << "cannot read " << a[4] << " (or larger than " << kMaxSheetBytes << " bytes)\n";
      return 1;
    }
    // An empty string from add_sheet means success; anything else is the reason, printed after the
    // file name.
    if (auto e = library.add_sheet(static_cast<int>(*page), static_cast<int>(*song), *bytes); !e.empty()) {
      err << a[4] << ": " << e << "\n";
      return 1;
    }
    out << "sheet of song " << *song << " of page " << *page << " added\n";
    return 0;
  }
  if (a[0] == "text" && sub == "add" && a.size() == 4) {
    auto song = number_arg(a, 2, kMaxSongNumber);
    auto bytes = mk::read_file(a[3], kMaxTextBytes);
    if (!song) return usage();
    if (!bytes) {
      err << "cannot read " << a[3] << " (or larger than " << kMaxTextBytes << " bytes)\n";
      return 1;
    }
    if (auto e = library.add_text(static_cast<int>(*song), *bytes); !e.empty()) {
      err << a[3] << ": " << e << "\n";
      return 1;
    }
    out << "text of song " << *song << " added\n";
    return 0;
  }
  if (a[0] == "import-collection" && a.size() == 2) {
    try {
      int n = library.import_collection(a[1]);
      out << n << " songs imported; " << library.store().song_count() << " published\n";
      return 0;
    } catch (const std::exception& e) {
      err << "import-collection: " << e.what() << "\n";
      return 1;
    }
  }
  return usage();
}

}  // namespace

int run_command(Library& library, const std::vector<std::string>& a, std::ostream& out, std::ostream& err) {
  // Everything printed may hold what an upload brought (its file, names,
  // keys): control characters are shown, never sent to the terminal.
  std::ostringstream o, e;
  // Both outputs are held until run returns, so all of out comes before err, and an exception from
  // run leaves nothing printed.
  int code = run(library, a, o, e);
  out << terminal_text(o.str());
  err << terminal_text(e.str());
  return code;
}

}  // namespace mk::server

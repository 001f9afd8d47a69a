/*
 * Fills a Settings from the settings file and then from the command line, so that an option
 * overrides the same key in the file. Both sources go through apply, which finds the key in the
 * one table of keys() and lets its setter check and store the value. Errors travel as strings:
 * empty means success, and the first other one ends the reading and is returned by read_settings.
 * Words that are not known options stay in args for the caller, and the data folder gets its
 * default last.
 */
#include "server/settings.h"

#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>

#include "platform/ini.h"
#include "server/client_address.h"
#include "server/codecs.h"

namespace mk::server {

namespace fs = std::filesystem;

namespace {

// A settings file is a few lines; anything larger is not one.
constexpr size_t kMaxSettingsFileBytes = 64 * 1024;

using Setter = std::function<std::string(Settings&, const std::string&)>;

// Stores the value only when it is within lo and hi, both included; otherwise out keeps what it
// had. The text returned continues a sentence that apply begins with the key.
std::string number_into(double& out, const std::string& v, double lo, double hi) {
  auto n = parse_number(v);
  if (!n || *n < lo || *n > hi) return "must be a number from " + number_text(lo) + " to " + number_text(hi);
  out = *n;
  return "";
}

// plain_number is given the upper bound, so only the lower one is tested here; as hi is an int, a
// number within it fits the cast.
std::string int_into(int& out, const std::string& v, int lo, int hi) {
  auto n = plain_number(v, hi);
  if (!n || *n < lo) return "must be a whole number from " + std::to_string(lo) + " to " + std::to_string(hi);
  out = static_cast<int>(*n);
  return "";
}

// The name is spelled with underscores, as in the settings file; read_settings turns the dashes of
// an option into them. The setter returns an empty string or what is wrong with the value.
struct Key {
  const char* name;
  Setter set;
};

// Built once, on the first call. An entry here makes a setting known to the file and the command
// line alike; kSettingsHelp is separate text and needs its own line.
const std::vector<Key>& keys() {
  static const std::vector<Key> k = {
      {"bind", [](Settings& s, const std::string& v) { s.bind = v; return std::string(); }},
      {"port", [](Settings& s, const std::string& v) { return int_into(s.port, v, 0, 65535); }},
      {"data", [](Settings& s, const std::string& v) { s.data = v; return std::string(); }},
      {"database", [](Settings& s, const std::string& v) { s.database = v; return std::string(); }},
      {"access_value", [](Settings& s, const std::string& v) { s.access_value = v; return std::string(); }},
      {"admin_token",
       [](Settings& s, const std::string& v) {
         // A short token is guessed; the page refuses to run with one.
         if (!v.empty() && v.size() < 12) return std::string("must be at least 12 characters");
         // An empty token gets here too, since it means that the page is off.
         s.admin_token = v;
         return std::string();
       }},
      {"likes_per_minute", [](Settings& s, const std::string& v) { return number_into(s.likes_per_minute, v, 0, 1e9); }},
      {"like_burst", [](Settings& s, const std::string& v) { return number_into(s.like_burst, v, 1, 1e9); }},
      {"uploads_per_hour", [](Settings& s, const std::string& v) { return number_into(s.uploads_per_hour, v, 0, 1e9); }},
      {"upload_burst", [](Settings& s, const std::string& v) { return number_into(s.upload_burst, v, 1, 1e9); }},
      {"threads", [](Settings& s, const std::string& v) { return int_into(s.threads, v, 1, 1024); }},
      {"io_threads", [](Settings& s, const std::string& v) { return int_into(s.io_threads, v, 0, 64); }},
      {"max_connections", [](Settings& s, const std::string& v) { return int_into(s.max_connections, v, 1, 1000000); }},
      {"trusted_proxies",
       [](Settings& s, const std::string& v) {
         // Addresses as the proxy connects from, separated by commas.
         size_t at = 0;
         // The <= lets an empty list or a trailing comma give one last empty piece, which is
         // skipped below; end is then v.size(), and at passes it, ending the loop.
         while (at <= v.size()) {
           size_t end = v.find(',', at);
           if (end == std::string::npos) end = v.size();
           std::string a = v.substr(at, end - at);
           a.erase(0, a.find_first_not_of(' '));
           a.erase(a.find_last_not_of(' ') + 1);
           if (!a.empty() && !looks_like_address(a))
             return std::string("must be addresses such as 127.0.0.1, ::1 (not names or ranges)");
           at = end + 1;
         }
         // Kept as typed, spaces and empty pieces included, and only once every piece has passed.
         s.trusted_proxies = v;
         return std::string();
       }},
      {"port_file", [](Settings& s, const std::string& v) { s.port_file = v; return std::string(); }},
      {"web_root", [](Settings& s, const std::string& v) { s.web_root = v; return std::string(); }},
      {"cors_origin",
       [](Settings& s, const std::string& v) {
         // One origin as the browser sends it, or "*"; never a list.
         if (!v.empty() && v != "*" && (v.find("://") == std::string::npos || v.find_first_of(" ,") != std::string::npos))
           return std::string("must be one origin such as http://127.0.0.1:8080, or *");
         s.cors_origin = v;
         return std::string();
       }},
  };
  return k;
}

// Puts the source and the key before a setter's complaint, as in "option: port must be a whole
// number from 0 to 65535".
std::string apply(Settings& s, const std::string& key, const std::string& value, const std::string& where) {
  for (const auto& k : keys())
    if (key == k.name) {
      std::string e = k.set(s, value);
      return e.empty() ? "" : where + ": " + key + " " + e;
    }
  return where + ": unknown setting " + key;
}

// A missing file is an error only when must_exist is set, so the server can start without the
// default one. Settings applied before a bad line stay in s.
std::string read_file_settings(const fs::path& path, Settings& s, bool must_exist) {
  std::error_code ec;
  if (!fs::exists(path, ec)) return must_exist ? "cannot read " + path.string() : "";
  // A folder or a device has no size to bound its reading by.
  if (!fs::is_regular_file(path, ec)) return path.string() + ": not a settings file";
  // When the size cannot be read, file_size returns the largest value of its type, so that case is
  // refused here as well.
  if (fs::file_size(path, ec) > kMaxSettingsFileBytes) return path.string() + ": too large for a settings file";
  std::ifstream f(path);
  std::stringstream ss;
  ss << f.rdbuf();
  IniDocument doc = IniDocument::parse(ss.str());
  for (const auto& sec : doc.sections()) {
    // Keys of other sections are ignored, even unknown ones; within this section an unknown key is
    // an error.
    if (sec.name != "server") continue;
    for (const auto& [key, value] : sec.keys)
      if (auto e = apply(s, key, value, path.string()); !e.empty()) return e;
  }
  return "";
}

// A variable that is set but empty counts as unset. With neither the XDG variable nor HOME, both
// the data and the settings file land in one folder under the current directory.
fs::path home_folder(const char* xdg, const char* fallback) {
  if (const char* x = std::getenv(xdg); x && *x) return fs::path(x) / "maqamkeys-server";
  if (const char* h = std::getenv("HOME"); h && *h) return fs::path(h) / fallback / "maqamkeys-server";
  return fs::current_path() / "maqamkeys-server-data";
}

}  // namespace

const char* const kSettingsHelp = R"(settings (also in the settings file, section [server], as port = 8377, likes_per_minute = 60 ...):
  --config FILE            the settings file (default: $XDG_CONFIG_HOME/maqamkeys-server/server.ini)
  --bind ADDRESS           the address to listen on (127.0.0.1)
  --port N                 the port (8377; 0 picks a free one)
  --data DIR               the data folder (default: $XDG_DATA_HOME/maqamkeys-server)
  --database URL           postgresql://... (default: the SQLite file server.db in the data folder)
  --access-value TEXT      the access value the app sends (12345)
  --admin-token TEXT       the password of the review page /admin (none: the page is off)
  --likes-per-minute N     likes of one address a minute (60; 0 no limit), --like-burst N (30)
  --uploads-per-hour N     uploads of one address an hour (10; 0 no limit), --upload-burst N (3)
  --threads N              requests handled at once, and the most database connections (16)
  --io-threads N           event loops for the connections (0: one a core, up to 8)
  --max-connections N      connections open at once (10000)
  --trusted-proxies LIST   addresses of reverse proxies whose X-Forwarded-For names the client ("127.0.0.1")
  --port-file FILE         write the port into FILE once listening
  --web-root DIR           serve the web app of DIR (scripts/web.sh builds it) at /web/
  --cors-origin ORIGIN     let a page of ORIGIN (or *) read the replies, for the web app served elsewhere
)";

fs::path default_data_folder() { return home_folder("XDG_DATA_HOME", ".local/share"); }
fs::path default_settings_file() { return home_folder("XDG_CONFIG_HOME", ".config") / "server.ini"; }

// On an error args is left as it was, but s may already hold part of the new values.
std::string read_settings(std::vector<std::string>& args, Settings& s) {
  fs::path config = default_settings_file();
  bool given = false;
  // The file must be known before any option is applied, hence a pass of its own. The last
  // --config wins; one without a value is not seen here and is reported by the second pass.
  for (size_t i = 0; i + 1 < args.size(); ++i)
    if (args[i] == "--config") {
      config = args[i + 1];
      given = true;
    }
  if (auto e = read_file_settings(config, s, given); !e.empty()) return e;
  std::vector<std::string> rest;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // A bare "--" is not an option and stays among the remaining words, as does an unknown option.
    if (a.rfind("--", 0) == 0 && a.size() > 2) {
      std::string key = a.substr(2);
      for (char& c : key)
        if (c == '-') c = '_';
      // config has no entry in keys(), so it works as an option but is an unknown setting inside
      // the file.
      bool known = key == "config";
      for (const auto& k : keys()) known = known || key == k.name;
      if (known) {
        if (i + 1 >= args.size()) return a + " needs a value";
        if (key != "config")
          if (auto e = apply(s, key, args[i + 1], "option"); !e.empty()) return e;
        // Steps over the value, so that it is neither read as an option nor left among the
        // remaining words.
        ++i;
        continue;
      }
    }
    rest.push_back(a);
  }
  args = std::move(rest);
  if (s.data.empty()) s.data = default_data_folder();
  // The access value travels in every app's requests; the page that
  // publishes songs needs a secret of its own.
  if (!s.admin_token.empty() && s.admin_token == s.access_value) return "admin_token must differ from access_value";
  return "";
}

}  // namespace mk::server

// The server's settings: defaults, then the settings file, then the command
// line. The settings file is an INI document, section "server", with the
// keys named below ("port = 8377" ...); --config names it, otherwise
// $XDG_CONFIG_HOME/maqamkeys-server/server.ini is read when it exists.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace mk::server {

struct Settings {
  std::string bind = "127.0.0.1";      // bind: the address to listen on
  int port = 8377;                      // port: 0 picks a free one
  std::filesystem::path data;           // data: the data folder
  std::string database;                 // database: "" the SQLite file in the data folder, or postgresql://...
  std::string access_value = "12345";   // access_value: what the app sends as `hash`
  std::string admin_token;              // admin_token: the review page's password; "" turns the page off
  double likes_per_minute = 60;         // likes_per_minute: likes and unlikes of one address (0: no limit)
  double like_burst = 30;               // like_burst
  double uploads_per_hour = 10;         // uploads_per_hour: uploads of one address (0: no limit)
  double upload_burst = 3;              // upload_burst
  int threads = 16;                     // threads: requests handled at once (and database connections)
  int io_threads = 0;                   // io_threads: event loops for the connections (0: one a core, up to 8)
  int max_connections = 10000;          // max_connections: connections open at once
  std::string trusted_proxies;          // trusted_proxies: proxies whose X-Forwarded-For names the client
  std::filesystem::path port_file;      // port_file: where the port is written once listening
  std::filesystem::path web_root;       // web_root: the web app's folder, served at /web/ ("" none)
  std::string cors_origin;              // cors_origin: a page's origin allowed to read the replies ("" none)
};

// The data folder when none is set: $XDG_DATA_HOME/maqamkeys-server, else
// ~/.local/share/maqamkeys-server.
std::filesystem::path default_data_folder();
std::filesystem::path default_settings_file();

// Reads --config and the settings options out of args (the rest stay, in
// order); "" or a message for the user.
std::string read_settings(std::vector<std::string>& args, Settings& s);

// The option list for --help.
extern const char* const kSettingsHelp;

}  // namespace mk::server

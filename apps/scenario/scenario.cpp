#include "apps/scenario/scenario.h"
#include "apps/scenario/intonation_commands.h"

#include "apps/scenario/real_network.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <random>
#include <sstream>
#include <vector>

#include "core/app.h"
#include "core/json.h"
#include "core/state_registry.h"
#include "midi/midi_keys.h"
#include "midi/mpe_out.h"
#include "performance/grid.h"
#include "platform/computer_keys.h"
#include "platform/headless/host.h"
#include "platform/headless/midi.h"
#include "platform/ini.h"

#if __has_include("text/shape_report.h")
#include "text/shape_report.h"
// The shape command exists only in builds where this header is found.
#define MK_HAVE_SHAPE 1
#endif

namespace mk {

namespace fs = std::filesystem;

namespace {

// Splits a line into words; a word in double quotes may hold spaces and the
// escapes \" \\ \n \t.
bool split_words(const std::string& line, std::vector<std::string>& words, std::string& err) {
  words.clear();
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    // Blanks at the end of the line stop here instead of adding an empty word.
    if (i >= line.size()) break;
    std::string w;
    // A quote counts only at the start of a word: ab"c d" splits into ab"c and d". Text right
    // after a closing quote starts a new word.
    if (line[i] == '"') {
      ++i;
      bool closed = false;
      while (i < line.size()) {
        char c = line[i++];
        if (c == '"') {
          closed = true;
          break;
        }
        // An escape other than n or t yields the character itself, which covers \" and \\. A
        // backslash that ends the line is kept as a plain character, and the line then fails as
        // unclosed.
        if (c == '\\' && i < line.size()) {
          char e = line[i++];
          w += e == 'n' ? '\n' : e == 't' ? '\t' : e;
        } else {
          w += c;
        }
      }
      if (!closed) {
        err = "unclosed quote";
        return false;
      }
    } else {
      while (i < line.size() && line[i] != ' ' && line[i] != '\t') w += line[i++];
    }
    // A quoted "" arrives here as an empty word and is kept, so a command can be given an empty
    // value.
    words.push_back(std::move(w));
  }
  return true;
}

// "NAME", "NAME[i]" or "NAME[i][j]".
bool split_index(const std::string& word, std::string& name, int& i, int& j) {
  // -1 means that no index was given; callers test for it. On a false return both stay -1, though
  // the name may already be set.
  i = j = -1;
  size_t b = word.find('[');
  if (b == std::string::npos) {
    name = word;
    return true;
  }
  name = word.substr(0, b);
  std::string rest = word.substr(b);
  int parsed[2] = {-1, -1};
  int n = 0;
  // For X[2][5] the first pass takes 2 and leaves [5], the second takes 5 and leaves nothing. A
  // third index, a missing bracket, or text between or after the brackets fails.
  while (!rest.empty()) {
    if (rest.front() != '[' || n >= 2) return false;
    size_t e = rest.find(']');
    if (e == std::string::npos) return false;
    auto v = parse_number(rest.substr(1, e - 1));
    if (!v || *v < 0) return false;
    // A fraction is cut off, so [1.9] means index 1.
    parsed[n++] = static_cast<int>(*v);
    rest = rest.substr(e + 1);
  }
  i = parsed[0];
  j = parsed[1];
  return true;
}

// Two lower-case hex digits for each of red, green and blue: 255, 128, 0 gives "#ff8000".
std::string color_json(Color c) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "#%02x%02x%02x", c.r, c.g, c.b);
  return json_string(buf);
}

class Scenario {
 public:
  Scenario(const ScenarioOptions& opt, std::ostream& out) : out_(out) {
    if (opt.storage_dir.empty()) {
      std::random_device rd;
      temp_ = fs::temp_directory_path() / ("maqamkeys-scenario-" + std::to_string(rd()));
      storage_ = temp_;
    } else {
      storage_ = opt.storage_dir;
    }
    fs::path assets = opt.assets_dir.empty() ? fs::path(MAQAMKEYS_ASSET_DIR) : fs::path(opt.assets_dir);
    host_ = std::make_unique<headless::HeadlessHost>(storage_, assets, real_network(opt));
    apply_deployment(opt, host_->platform().deployment);
    real_time_ = !opt.server_url.empty();
    app_ = std::make_unique<App>(host_->platform(), host_->runtime());
    midi_keys_ = std::make_unique<MidiKeys>(*app_);
    app_->start();
  }
  ~Scenario() {
    midi_keys_.reset();
    app_.reset();
    host_.reset();
    std::error_code ec;
    if (!temp_.empty()) fs::remove_all(temp_, ec);
  }

  // Runs one line; "" or an error message.
  std::string run(const std::string& line);

 private:
  std::string cmd_touch(const std::vector<std::string>& w);
  std::string cmd_key(const std::vector<std::string>& w);
  std::string cmd_set(const std::vector<std::string>& w);
  std::string cmd_dump(const std::vector<std::string>& w);
  void cmd_sounds();
  void cmd_drawn();
  void cmd_dialogs();
  std::string cmd_answer(const std::vector<std::string>& w);
  std::string cmd_reply(const std::vector<std::string>& w);
  void cmd_requests();
  std::string cmd_midi(const std::vector<std::string>& w);

  std::ostream& out_;
  fs::path temp_, storage_;
  std::unique_ptr<headless::HeadlessHost> host_;
  std::unique_ptr<App> app_;
  headless::HeadlessMidi midi_;
  std::unique_ptr<MidiKeys> midi_keys_;
  std::unique_ptr<MpeOut> midi_out_;
  // Set when a server address was given; frames and waits then take real time.
  bool real_time_ = false;
};

std::string Scenario::run(const std::string& raw) {
  std::string line = raw;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  std::vector<std::string> w;
  std::string err;
  if (!split_words(line, w, err)) return err;
  if (w.empty() || w[0][0] == '#') return "";
  const std::string& c = w[0];
  auto number = [&](size_t i) -> std::optional<double> {
    return i < w.size() ? parse_number(w[i]) : std::nullopt;
  };

  if (c == "frames") {
    auto n = number(1);
    if (!n || *n < 0 || w.size() != 2) return "frames needs a count";
    for (int i = 0; i < static_cast<int>(*n); ++i) {
      midi_keys_->before_frame();
      run_frames(*host_, 1, real_time_);
      if (midi_out_) midi_out_->update(*app_);
    }
    return "";
  }
  if (c == "wait") {
    auto n = number(1);
    if (!n || *n < 0 || w.size() != 2) return "wait needs milliseconds";
    run_wait(*host_, *n, real_time_);
    return "";
  }
  if (c == "touch") return cmd_touch(w);
  if (c == "midi") return cmd_midi(w);
  if (c == "key") return cmd_key(w);
  if (c == "arrival") {
    // Notes start when a touch or key arrives, as on the desktop, instead of
    // in the next frame step.
    if (w.size() != 2 || (w[1] != "on" && w[1] != "off")) return "arrival needs on or off";
    app_->play_on_arrival = w[1] == "on";
    return "";
  }
  if (c == "goto") {
    if (w.size() != 2 || !host_->runtime().has_screen(w[1])) return "unknown screen";
    app_->goto_screen(w[1]);
    return "";
  }
  if (c == "set") return cmd_set(w);
  if (c == "dump") return cmd_dump(w);
  if (c == "sounds") {
    cmd_sounds();
    return "";
  }
  if (c == "drawn") {
    cmd_drawn();
    return "";
  }
  if (c == "dialogs") {
    cmd_dialogs();
    return "";
  }
  if (c == "answer") return cmd_answer(w);
  if (c == "reply") return cmd_reply(w);
  if (c == "requests") {
    cmd_requests();
    return "";
  }
  if (c == "file") {
    if (w.size() != 2) return "file needs a path";
    auto text = app_->storage().read_text(w[1]);
    out_ << "{\"file\":" << json_string(w[1]) << ",\"exists\":" << (text ? "true" : "false")
         << ",\"text\":" << (text ? json_string(*text) : "null") << "}\n";
    return "";
  }
  if (c == "put") {
    if (w.size() != 3) return "put needs a path and a text";
    if (!app_->storage().write_text(w[1], w[2])) return "cannot write " + w[1];
    return "";
  }
  if (c == "screen") {
    out_ << "{\"screen\":" << json_string(app_->screen()) << ",\"frame\":"
         << host_->runtime().frame() << ",\"clock\":" << json_number(host_->clock.now_ms()) << "}\n";
    return "";
  }
  if (c == "log") {
    for (const auto& l : host_->log_lines) out_ << "{\"log\":" << json_string(l) << "}\n";
    host_->log_lines.clear();
    return "";
  }
  if (auto r = run_intonation_command(*app_, w, out_)) return *r;
#ifdef MK_HAVE_SHAPE
  if (c == "shape") {
    if (w.size() != 2) return "shape needs one text (quote it)";
    out_ << shape_report_json(w[1]) << "\n";
    return "";
  }
#endif
  return "unknown command: " + c;
}

std::string Scenario::cmd_touch(const std::vector<std::string>& w) {
  if (w.size() < 3) return "touch needs a point and down, move or up";
  auto i = parse_number(w[1]);
  if (!i || *i < 0 || *i > 2) return "touch point must be 0, 1 or 2";
  int p = static_cast<int>(*i);
  // The number of words is part of the form: "touch 0 up" has three, "touch 0 down 10 20" has
  // five. Anything else falls through to the usage message.
  if (w[2] == "up" && w.size() == 3) {
    host_->input.up(p);
    return "";
  }
  if ((w[2] == "down" || w[2] == "move") && w.size() == 5) {
    auto x = parse_number(w[3]), y = parse_number(w[4]);
    if (!x || !y) return "touch needs X and Y";
    if (w[2] == "down")
      host_->input.down(p, static_cast<float>(*x), static_cast<float>(*y));
    else
      host_->input.move(p, static_cast<float>(*x), static_cast<float>(*y));
    return "";
  }
  return "touch needs down X Y, move X Y or up";
}

// `key down NAME` / `key up NAME`: a computer key as the desktop reads it.
// A repeated down is ignored; typing goes to an open text dialog.
std::string Scenario::cmd_key(const std::vector<std::string>& w) {
  if (w.size() != 3 || (w[1] != "down" && w[1] != "up")) return "key needs down NAME or up NAME";
  const int k = computer_key_index(w[2]);
  if (k < 0) return "no key named " + w[2] + " (Z S X D C V G B H N J M, Q 2 W 3 E R 5 T 6 Y 7 U I)";
  HeldKeys& keys = host_->input.keys;
  // Releases are handled before the dialog check, so a key held down when a text dialog opens can
  // still be let go.
  if (w[1] == "up") {
    keys.release(KeySource::computer_keyboard, k);
    return "";
  }
  for (const auto& d : host_->dialogs.open())
    if (d.type == "text_input") return "";
  keys.press(KeySource::computer_keyboard, k);
  return "";
}

std::string Scenario::cmd_set(const std::vector<std::string>& w) {
  if (w.size() != 3) return "set needs a name and a value";
  std::string name;
  int i, j;
  if (!split_index(w[1], name, i, j)) return "bad index in " + w[1];
  // PlayArray is handled apart because it takes two indexes; the other names go through
  // write_state, which takes one at most.
  if (name == "PlayArray") {
    auto v = parse_number(w[2]);
    // A missing index is -1 and fails the same tests as one out of range. The row has no upper
    // limit here, while the key must be below kGridWidth.
    if (i < 0 || j < 0 || j >= kGridWidth || !v) return "set PlayArray[row][key] NUMBER";
    // Has to come before the access below, which does not check that the row exists.
    grid_ensure_row(*app_, i);
    app_->PlayArray[static_cast<size_t>(i)][static_cast<size_t>(j)] = *v;
    return "";
  }
  if (j >= 0) return "too many indexes in " + w[1];
  // i is still -1 when the name had no index; any message from write_state becomes this command's
  // error.
  return write_state(*app_, name, i, w[2]);
}

std::string Scenario::cmd_dump(const std::vector<std::string>& w) {
  if (w.size() < 2) return "dump needs names";
  // The object is collected first and printed only once each name has been read, so a failing dump
  // leaves no partial JSON in the output.
  std::string o = "{";
  for (size_t n = 1; n < w.size(); ++n) {
    std::string name;
    int i, j;
    if (!split_index(w[n], name, i, j) || j >= 0) return "bad index in " + w[n];
    auto v = read_state(*app_, name, i);
    // The same empty result covers two mistakes, and is_state_name tells a bad index from a bad
    // name for the message.
    if (!v) return (is_state_name(name) ? "index out of range: " : "unknown variable: ") + w[n];
    // The key is the word as written, index included, and the value goes in unquoted because
    // read_state has to deliver JSON text.
    o += (n > 1 ? "," : "") + json_string(w[n]) + ":" + *v;
  }
  out_ << o << "}\n";
  return "";
}

// Prints one object per log entry, unlike dialogs and requests, so an empty log prints nothing at
// all.
void Scenario::cmd_sounds() {
  for (const auto& c : host_->sound.take_log()) {
    out_ << "{\"op\":" << json_string(c.op) << ",\"sound\":" << json_string(c.name)
         << ",\"loop\":" << (c.loop ? "true" : "false") << ",\"gain\":" << json_number(c.gain)
         << ",\"fade\":" << json_number(c.fade_ms) << ",\"pitch\":" << json_number(c.pitch)
         << ",\"time\":" << json_number(c.time_ms) << "}\n";
  }
}

// Sorts the last frame's items into two lists, each in the order of the frame. A background is
// listed only when it names a picture, and then carries an extra "background" key; other kinds are
// left out.
void Scenario::cmd_drawn() {
  std::string texts, pictures;
  for (const auto& it : host_->draw.last_frame()) {
    using K = headless::DrawItem::Kind;
    if (it.kind == K::text) {
      texts += (texts.empty() ? "" : ",") + std::string("{\"text\":") + json_string(it.name) +
               ",\"x\":" + json_number(it.x) + ",\"y\":" + json_number(it.y) +
               ",\"scale\":" + json_number(it.scale) + ",\"color\":" + color_json(it.color) + "}";
    } else if (it.kind == K::picture || (it.kind == K::background && !it.name.empty())) {
      pictures += (pictures.empty() ? "" : ",") + std::string("{\"picture\":") +
                  json_string(it.name) + ",\"state\":" + json_number(it.state) +
                  ",\"x\":" + json_number(it.x) + ",\"y\":" + json_number(it.y) +
                  ",\"opacity\":" + json_number(it.opacity) +
                  (it.kind == K::background ? ",\"background\":true" : "") + "}";
    }
  }
  out_ << "{\"texts\":[" << texts << "],\"pictures\":[" << pictures << "]}\n";
}

void Scenario::cmd_dialogs() {
  std::string o;
  for (const auto& d : host_->dialogs.open())
    o += (o.empty() ? "" : ",") + std::string("{\"id\":") + std::to_string(d.handle) +
         ",\"type\":" + json_string(d.type) + ",\"text\":" + json_string(d.text) +
         ",\"default\":" + json_string(d.default_text) + "}";
  out_ << "{\"dialogs\":[" << o << "]}\n";
}

std::string Scenario::cmd_answer(const std::vector<std::string>& w) {
  if (w.size() < 2) return "answer needs yes, no, cancel, ok or text \"...\"";
  // Set by each branch that does not return. The word count belongs to each test, so "answer text"
  // without a text ends in the usage message.
  bool ok;
  if (w[1] == "yes" && w.size() == 2) ok = host_->dialogs.answer(DialogAnswer::yes);
  else if (w[1] == "no" && w.size() == 2) ok = host_->dialogs.answer(DialogAnswer::no);
  else if (w[1] == "cancel" && w.size() == 2) ok = host_->dialogs.answer(DialogAnswer::cancel);
  else if (w[1] == "ok" && w.size() == 2) ok = host_->dialogs.answer(DialogAnswer::ok);
  else if (w[1] == "text" && w.size() == 3) ok = host_->dialogs.answer(DialogAnswer::ok, w[2]);
  else return "answer needs yes, no, cancel, ok or text \"...\"";
  return ok ? "" : "no dialog is open";
}

std::string Scenario::cmd_reply(const std::vector<std::string>& w) {
  if (w.size() < 4 || w.size() > 5) return "reply METHOD PATH STATUS [BODY]";
  headless::NetReply r;
  r.method = w[1];
  if (r.method != "GET" && r.method != "POST" && r.method != "DOWNLOAD")
    return "reply method must be GET, POST or DOWNLOAD";
  r.path = w[2];
  // "fail" stands for a request that never completed, as opposed to one answered with an error
  // status such as 500.
  if (w[3] == "fail") {
    r.completed = false;
  } else {
    auto st = parse_number(w[3]);
    if (!st) return "reply status must be a number or fail";
    r.status = static_cast<int>(*st);
  }
  if (w.size() == 5) r.body = w[4];
  host_->net.queue_reply(std::move(r));
  return "";
}

void Scenario::cmd_requests() {
  std::string o;
  for (const auto& r : host_->net.requests())
    o += (o.empty() ? "" : ",") + std::string("{\"method\":") + json_string(r.method) +
         ",\"path\":" + json_string(r.path) + ",\"body\":" + json_string(r.body) +
         ",\"answered\":" + (r.answered ? "true" : "false") + "}";
  out_ << "{\"requests\":[" << o << "]}\n";
}

// MIDI as a controller on channel 1 sends it, through the same code as a
// real port: midi note_on N VEL, note_off N, cc C V, bend V (0..16383);
// midi base N sets the note of key C1; midi out on starts MIDI out; midi
// sent prints what went out since the last time.
std::string Scenario::cmd_midi(const std::vector<std::string>& w) {
  const char* usage = "midi note_on N VEL, note_off N, cc C V, bend V, base N, out on or sent";
  if (w.size() < 2) return usage;
  if (w[1] == "out" && w.size() == 3 && w[2] == "on") {
    if (!midi_out_) {
      midi_.set_output_open(true);
      midi_out_ = std::make_unique<MpeOut>(midi_, midi_keys_->base());
      app_->note_out = midi_out_.get();
      midi_out_->start();
    }
    return "";
  }
  if (w[1] == "sent" && w.size() == 2) {
    for (const MidiMessage& s : midi_.take_sent()) {
      out_ << "{\"midi\":[";
      for (int i = 0; i < s.size; ++i) out_ << (i ? "," : "") << static_cast<int>(s.bytes[static_cast<size_t>(i)]);
      out_ << "]}\n";
    }
    return "";
  }
  std::vector<int> v;
  for (size_t i = 2; i < w.size(); ++i) {
    auto n = parse_number(w[i]);
    if (!n || *n < 0 || *n != static_cast<int>(*n)) return usage;
    v.push_back(static_cast<int>(*n));
  }
  const double now = host_->clock.now_ms();
  const std::string& what = w[1];
  MidiMessage m;
  if (what == "note_on" && v.size() == 2 && v[0] < 128 && v[1] < 128) {
    m = midi::message(midi::kNoteOn, v[0], v[1], now);
  } else if (what == "note_off" && v.size() == 1 && v[0] < 128) {
    m = midi::message(midi::kNoteOff, v[0], 0, now);
  } else if (what == "cc" && v.size() == 2 && v[0] < 128 && v[1] < 128) {
    m = midi::message(midi::kControl, v[0], v[1], now);
  } else if (what == "bend" && v.size() == 1 && v[0] < 16384) {
    m = midi::bend(0, v[0], now);
  } else if (what == "base" && v.size() == 1 && v[0] <= kMaxMidiBase) {
    midi_keys_->set_base(v[0]);
    return "";
  } else {
    return usage;
  }
  midi_.put(m);
  midi_keys_->take(midi_);
  return "";
}

}  // namespace

int run_scenario(const std::string& script, const ScenarioOptions& options, std::ostream& out) {
  Scenario sc(options, out);
  std::istringstream in(script);
  std::string line;
  int n = 0;
  while (std::getline(in, line)) {
    // Counts blank and comment lines too, starting at 1, so the number matches the script in an
    // editor.
    ++n;
    std::string err = sc.run(line);
    if (!err.empty()) {
      out << "{\"error\":" << json_string(err) << ",\"line\":" << n << ",\"text\":" << json_string(line)
          << "}\n";
      // The first error ends the run, since later lines would act on a state the script did not
      // intend. Leaving the function destroys the Scenario and with it a temporary folder.
      return 2;
    }
  }
  return 0;
}

int scenario_main(int argc, char** argv) {
  ScenarioOptions opt;
  std::string script_path;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if ((a == "--storage" || a == "--assets") && i + 1 < argc) {
      (a == "--storage" ? opt.storage_dir : opt.assets_dir) = argv[++i];
    } else if ((a == "--server-url" || a == "--access-value") && i + 1 < argc) {
      (a == "--server-url" ? opt.server_url : opt.access_value) = argv[++i];
    } else if (a == "--headless") {
      // The runner is headless in any case, so the flag is accepted and changes nothing.
      continue;
    } else if (a == "--help" || a == "-h") {
      std::cout << "usage: maqamkeys-scenario [--storage DIR] [--assets DIR] [--server-url URL [--access-value TEXT]] "
                   "SCRIPT|-\n";
      return 0;
    } else if (script_path.empty()) {
      script_path = a;
    } else {
      std::cerr << "unexpected argument: " << a << "\n";
      return 2;
    }
  }
  if (script_path.empty()) {
    std::cerr << "usage: maqamkeys-scenario [--storage DIR] [--assets DIR] SCRIPT|-\n";
    return 2;
  }
  // The script is read whole before an app is created, so an unreadable file fails without
  // starting one. An empty script still starts the app, runs no lines and returns 0.
  std::string script;
  if (script_path == "-") {
    std::ostringstream ss;
    ss << std::cin.rdbuf();
    script = ss.str();
  } else {
    std::ifstream f(script_path);
    if (!f) {
      std::cerr << "cannot read " << script_path << "\n";
      return 2;
    }
    std::ostringstream ss;
    ss << f.rdbuf();
    script = ss.str();
  }
  return run_scenario(script, opt, std::cout);
}

}  // namespace mk

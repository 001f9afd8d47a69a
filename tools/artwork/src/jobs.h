// The list of pictures the generator makes. Each picture is one job: where
// it goes under the asset folder, its size in layout units and how to draw
// it. Jobs are independent, so they can run in any order or in parallel,
// and the list can be read without drawing anything (for tests and docs).
#pragma once

#include <cairo.h>

#include <functional>
#include <string>
#include <vector>

namespace mk::art {

using DrawFn = std::function<void(cairo_t*)>;

struct Job {
  std::string path;  // relative to the asset folder
  std::string name;  // sprite name, or the file name for named files
  int state = -1;    // sprite state; -1 for named files
  int width = 0, height = 0;
  DrawFn draw;
};

// What the drawings read besides their own code.
struct Inputs {
  std::vector<std::string> rhythm_names_ar;  // 120 names, catalogue order
  std::string svg_dir;                       // folder of the SVG sources
};

class Jobs {
 public:
  // A built-in sprite state: sprites/NAME/STATE.png.
  void sprite(const std::string& name, int state, int w, int h, DrawFn fn);
  // A picture file the app loads by name, at the asset folder's root.
  void file(const std::string& name, int w, int h, DrawFn fn);
  const std::vector<Job>& all() const { return jobs_; }

 private:
  std::vector<Job> jobs_;
};

// The whole catalogue, in a stable order.
std::vector<Job> all_jobs(const Inputs& in);

// Each screen's pictures (screens/*.cpp).
void add_keyboard(Jobs& j, const Inputs& in);
void add_controls(Jobs& j, const Inputs& in);
void add_main_screen(Jobs& j, const Inputs& in);
void add_intro(Jobs& j, const Inputs& in);
void add_logo(Jobs& j, const Inputs& in);
void add_instrument_picker(Jobs& j, const Inputs& in);
void add_maqam_picker(Jobs& j, const Inputs& in);
void add_scale_pictures(Jobs& j, const Inputs& in);
void add_rhythm_picker(Jobs& j, const Inputs& in);
void add_song_list(Jobs& j, const Inputs& in);
void add_library(Jobs& j, const Inputs& in);
void add_upload(Jobs& j, const Inputs& in);
void add_notation(Jobs& j, const Inputs& in);
void add_training(Jobs& j, const Inputs& in);
void add_voice(Jobs& j, const Inputs& in);

// Reads a UTF-8 file of one entry per line (a final empty line is dropped).
bool read_lines(const std::string& path, std::vector<std::string>& lines, std::string& error);

}  // namespace mk::art

/*
 * Collects the pictures as jobs, with each screen's function appending its own to one list, and
 * reads the text lists that drawings need. Nothing is drawn here, as a job just stores its draw
 * function.
 */
#include "jobs.h"

#include <fstream>

namespace mk::art {

void Jobs::sprite(const std::string& name, int state, int w, int h, DrawFn fn) {
  jobs_.push_back({"sprites/" + name + "/" + std::to_string(state) + ".png", name, state, w, h, std::move(fn)});
}

void Jobs::file(const std::string& name, int w, int h, DrawFn fn) {
  jobs_.push_back({name, name, -1, w, h, std::move(fn)});
}

std::vector<Job> all_jobs(const Inputs& in) {
  // The order of these calls is the order of the catalogue.
  Jobs j;
  add_keyboard(j, in);
  add_controls(j, in);
  add_main_screen(j, in);
  add_logo(j, in);
  add_intro(j, in);
  add_instrument_picker(j, in);
  add_maqam_picker(j, in);
  add_scale_pictures(j, in);
  add_rhythm_picker(j, in);
  add_song_list(j, in);
  add_library(j, in);
  add_upload(j, in);
  add_notation(j, in);
  add_training(j, in);
  add_voice(j, in);
  return j.all();
}

bool read_lines(const std::string& path, std::vector<std::string>& lines, std::string& error) {
  // Binary mode leaves line endings as they are, so the CR of a CRLF file is removed below. Empty
  // lines inside the file are kept and count.
  std::ifstream f(path, std::ios::binary);
  if (!f) {
    error = "cannot open " + path;
    return false;
  }
  lines.clear();
  std::string line;
  while (std::getline(f, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return true;
}

}  // namespace mk::art

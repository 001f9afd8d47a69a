// Runs the scenario runner on a script and checks its output: every line of
// the expectation file (blank lines and lines starting with "#" aside) must
// occur in the output, in order, each as a part of one output line (several
// may be parts of the same line).
//   usage: scenario_check RUNNER SCRIPT EXPECT
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  if (argc < 4) {
    std::cerr << "usage: scenario_check RUNNER SCRIPT EXPECT [RUNNER-ARGS...]\n";
    return 2;
  }
  std::vector<std::string> expected;
  {
    std::ifstream f(argv[3]);
    if (!f) {
      std::cerr << "cannot read " << argv[3] << "\n";
      return 2;
    }
    for (std::string line; std::getline(f, line);)
      if (!line.empty() && line[0] != '#') expected.push_back(line);
  }
  // Arguments after the expectations go to the runner, before the script.
  std::string command = std::string("\"") + argv[1] + "\"";
  for (int i = 4; i < argc; ++i) command += std::string(" \"") + argv[i] + "\"";
  command += std::string(" \"") + argv[2] + "\"";
  FILE* p = popen(command.c_str(), "r");
  if (!p) {
    std::cerr << "cannot run " << command << "\n";
    return 2;
  }
  std::vector<std::string> output;
  std::string line;
  for (int c; (c = std::fgetc(p)) != EOF;) {
    if (c == '\n') {
      output.push_back(line);
      line.clear();
    } else {
      line += static_cast<char>(c);
    }
  }
  if (!line.empty()) output.push_back(line);
  const int status = pclose(p);
  if (status != 0) {
    std::cerr << "the runner failed (status " << status << ")\n";
    for (const auto& l : output) std::cerr << l << "\n";
    return 1;
  }
  // Where the search goes on: a line, and a place in it (two expectations
  // may be parts of one line).
  size_t at = 0, from = 0;
  for (const auto& want : expected) {
    size_t found = std::string::npos;
    while (at < output.size() && (found = output[at].find(want, from)) == std::string::npos) {
      ++at;
      from = 0;
    }
    if (at == output.size()) {
      std::cerr << "not found (in order): " << want << "\n--- output ---\n";
      for (const auto& l : output) std::cerr << l << "\n";
      return 1;
    }
    from = found + want.size();
  }
  std::cout << expected.size() << " expectations met\n";
  return 0;
}

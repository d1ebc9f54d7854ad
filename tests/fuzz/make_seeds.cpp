// Writes the fuzz targets' starting inputs, one file per input, from the tests' data and from
// the hand seeds: `make_seeds OUT_DIR DATA_DIR SEEDS_DIR`. OUT_DIR/<target>/ gets the files.
//
// A hand-seed file holds one input per line, with "\n", "\t", "\0", "\\" and "\xHH" escapes.
// The URL targets also get every input of urltestdata.json (with its base after a NUL), and the
// pattern target those addresses behind a few patterns.

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace fs = std::filesystem;

namespace {

std::string unescape(const std::string& line) {
  std::string out;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] != '\\' || i + 1 == line.size()) {
      out += line[i];
      continue;
    }
    const char next = line[++i];
    if (next == 'n') out += '\n';
    else if (next == 't') out += '\t';
    else if (next == '0') out += '\0';
    else if (next == 'x' && i + 2 < line.size() + 1) {
      out += static_cast<char>(std::stoi(line.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else out += next;
  }
  return out;
}

void write_seeds(const fs::path& folder, const std::string& tag, const std::vector<std::string>& seeds) {
  fs::create_directories(folder);
  for (std::size_t i = 0; i < seeds.size(); ++i) {
    std::ofstream(folder / (tag + "-" + std::to_string(i)), std::ios::binary) << seeds[i];
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: make_seeds OUT_DIR DATA_DIR SEEDS_DIR\n";
    return 2;
  }
  const fs::path out = argv[1];
  const fs::path data = argv[2];
  const fs::path hand = argv[3];

  for (const auto& entry : fs::directory_iterator(hand)) {
    if (entry.path().extension() != ".txt") continue;
    std::ifstream file(entry.path(), std::ios::binary);
    std::vector<std::string> seeds;
    for (std::string line; std::getline(file, line);) {
      if (!line.empty()) seeds.push_back(unescape(line));
    }
    write_seeds(out / entry.path().stem(), "hand", seeds);
  }

  std::ifstream url_file(data / "urltestdata.json", std::ios::binary);
  const auto tests = nlohmann::json::parse(url_file, nullptr, /*allow_exceptions=*/false);
  if (!tests.is_array()) {
    std::cerr << "make_seeds: urltestdata.json is not a JSON array\n";
    return 1;
  }
  std::vector<std::string> urls, pattern_inputs;
  const char* patterns[] = {"https://brenvohq.com/*", "https://*.brenvo.app/*", "*://:user@*:8080/:p*/x?q=*#h"};
  std::size_t n = 0;
  for (const auto& test : tests) {
    if (!test.is_object() || !test.contains("input") || !test["input"].is_string()) continue;
    std::string input = test["input"].get<std::string>();
    if (test.contains("base") && test["base"].is_string()) {
      urls.push_back(input + '\0' + test["base"].get<std::string>());
    } else {
      urls.push_back(input);
    }
    pattern_inputs.push_back(std::string(patterns[n++ % 3]) + '\0' + input);
  }
  write_seeds(out / "fuzz_url_parser", "wpt", urls);
  write_seeds(out / "fuzz_url_pattern", "wpt", pattern_inputs);
  return 0;
}

#pragma once
// The real game run on a driver script, on a copy of the shipped assets whose house-ad addresses
// point at a loopback port that refuses, so nothing leaves the machine.
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "support/test_support.h"

namespace qf::test {

// Copies the assets into `dir`/assets and answers the ad document there, already rewritten.
inline nlohmann::json CopyHermeticAssets(const TempDir& dir, const nlohmann::json& changes = nlohmann::json::object()) {
  std::filesystem::copy(SourceDir() + "/assets", dir.file("assets"), std::filesystem::copy_options::recursive);
  const std::string path = dir.file("assets") + "/config/androidJson.json";
  std::ifstream in(path);
  nlohmann::json document = nlohmann::json::parse(in);
  document["crossPromoArray"][0] = document["crossPromoArray"][4] = "http://127.0.0.1:9/p.png";
  document["crossPromoVideoAd"][0] = "http://127.0.0.1:9/v.mp4";
  document.merge_patch(changes);
  std::ofstream(path, std::ios::trunc) << document.dump(2);
  return document;
}

// Runs `script` with the shipped document (no configuration request); answers what it printed.
inline std::string RunDrivenGame(const TempDir& dir, const std::string& script) {
  std::ofstream(dir.file("driven.qfs")) << script;
  const std::string command = GameBinary() + " --script " + dir.file("driven.qfs") + " --assets " + dir.file("assets") +
                              " --data-dir " + dir.file("data") + " --local-config --fresh-data 2>&1";
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return output;
  char buffer[4096];
  while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
  pclose(pipe);
  return output;
}

}  // namespace qf::test

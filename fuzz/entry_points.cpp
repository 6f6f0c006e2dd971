/*
 * Turns raw bytes into calls on the program's readers and loaders, then uses whatever was accepted
 * a little further. Scene and animator inputs share one JSON step and stop early when it yields
 * nothing. The log is cleared around each input so that messages do not pile up over a long run.
 * Most entry points build what they need anew, but the driver's game and the applied ad state live
 * on in the process, so a result there can depend on earlier inputs.
 */
#include "entry_points.h"

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>

#include <unistd.h>

#include "adconfig/ad_constants.h"
#include "adconfig/ads.h"
#include "adconfig/config_check.h"
#include "app/driver.h"
#include "app/program.h"
#include "engine/anim/animator.h"
#include "engine/anim/data_file.h"
#include "engine/anim/timeline.h"
#include "engine/core/scene.h"
#include "engine/core/world.h"
#include "engine/platform/assets.h"
#include "engine/platform/log.h"
#include "engine/prefs/prefs.h"

namespace qf::fuzz {
namespace {

// A view, not a copy: it is valid only as long as the caller's buffer, and it may hold zero bytes.
std::string_view Text(const uint8_t* data, size_t size) { return {reinterpret_cast<const char*>(data), size}; }

// A folder of this process's own, for the files an entry point must write.
const std::filesystem::path& Scratch() {
  // Made on first use and kept; the process id in the name keeps parallel runs out of each other's
  // files.
  static const std::filesystem::path dir = [] {
    auto path = std::filesystem::temp_directory_path() / ("qf-fuzz-" + std::to_string(::getpid()));
    std::filesystem::create_directories(path);
    return path;
  }();
  return dir;
}

void Quiet() {
  // The static initialiser runs once, so echo is switched off on the first call only, while the
  // log is cleared on every call.
  static const bool once = [] {
    Log::SetEcho(false);
    return true;
  }();
  (void)once;
  Log::Clear();
}

// The input as a data file's text, parsed as every data file is.
std::optional<nlohmann::json> DataFile(const uint8_t* data, size_t size) {
  Quiet();
  return Assets::ParseJson(Text(data, size), "fuzz.json");
}

}  // namespace

void AdDocument(const uint8_t* data, size_t size) {
  Quiet();
  auto reading = ReadAds(Text(data, size));
  // ApplyToAdConstants checks the record again and may refuse it; either outcome is fine here, so
  // its result is dropped.
  if (reading.ok()) ApplyToAdConstants(reading.record);
}

void SceneFile(const uint8_t* data, size_t size) {
  auto document = DataFile(data, size);
  if (!document) return;
  World world;
  BuiltObjects built = BuildObjects(*document, "fuzz.json");
  // Objects join the world only after a build without errors; the frame below runs either way,
  // over an empty world if need be.
  if (built.ok()) world.Adopt(std::move(built.objects));
  world.Frame(1.0 / 60);
}

void AnimatorFile(const uint8_t* data, size_t size) {
  auto document = DataFile(data, size);
  if (!document) return;
  // The same document is tried as a timeline and then as a controller. A DataError is the expected
  // refusal and must not stop the second try; any other exception escapes and counts as a failure.
  try {
    TimelineAsset::Parse(*document, "fuzz");
  } catch (const anim::DataError&) {
  }
  std::shared_ptr<const AnimatorController> controller;
  try {
    controller = AnimatorController::Parse(*document, "fuzz");
  } catch (const anim::DataError&) {
    return;
  }
  World world;
  GameObject* object = world.CreateObject("Fuzzed");
  auto* animator = object->AddComponent<Animator>();
  animator->controller = controller;
  // Sets every parameter as a trigger whatever its declared kind, then plays four steps of 0.25,
  // one second in all, so that transitions get a chance to fire.
  for (const auto& parameter : controller->parameters) animator->SetTrigger(parameter.name);
  for (int frame = 0; frame < 4; ++frame) animator->Advance(0.25);
  world.Frame(1.0 / 60);
}

void DriverLine(const uint8_t* data, size_t size) {
  // One game for the whole run, as a driver session has (never torn down: the process ends).
  static Driver* driver = [] {
    Log::SetEcho(false);
    Options options;
    options.headless = true;
    options.localConfig = true;
    options.dataDir = (Scratch() / "driver-data").string();
    options.freshData = true;
    auto* program = new Program(options);
    // Without a started game no line could be run, so the process ends at once.
    if (!program->Start()) std::abort();
    return new Driver(*program);
  }();
  // Only the verbs that read and write values: waits, loads and quits would measure time, not
  // the parser.
  const std::string line(Text(data, size));
  // Matches anywhere in the line, not just the verb: a line with "monkey" in it is skipped because
  // of "key".
  for (const char* slow : {"wait", "frames", "load", "quit", "app", "net", "prefs", "sdk", "screenshot", "key", "type"})
    if (line.find(slow) != std::string::npos) return;
  driver->Execute(line);
  Log::Clear();
}

void AdsCheck(const uint8_t* data, size_t size) {
  Quiet();
  CheckDocument(std::string(Text(data, size)));
}

void PrefsFile(const uint8_t* data, size_t size) {
  Quiet();
  const auto file = Scratch() / "prefs.db";
  // SQLite keeps its write-ahead log and shared memory beside the database; left over from the
  // previous input, they could be applied to the new file.
  for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(file.string() + suffix);
  // The temporary stream is destroyed at the end of this statement, so the bytes are flushed and
  // the file closed before Open reads it.
  std::ofstream(file, std::ios::binary) << Text(data, size);
  Prefs::Open(file.string());
  Prefs::Store().Dump();
  Prefs::SetInt("TotalCoins", Prefs::GetInt("TotalCoins") + 1);
  Prefs::GetString("PlayerName");
  Prefs::Save();
  // Lets go of the file, so the next input can delete and replace it.
  Prefs::Close();
}

}  // namespace qf::fuzz

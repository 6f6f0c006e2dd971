/*
 * The level shorthands all go through Write, which appends the line to a bounded capture and then
 * echoes it to stderr if the level passes. One mutex guards the capture, the TakeNew position and
 * the echo settings, so threads may log at the same time.
 */
#include "engine/platform/log.h"

#include <cstdio>
#include <mutex>

namespace qf {
namespace {
// The capture is bounded so a long headless run cannot grow without limit.
constexpr size_t kMaxLines = 20000;

std::mutex mutex;
std::vector<LogLine> lines;
// Index in lines of the first line TakeNew has not returned; it never exceeds lines.size().
size_t taken = 0;
bool echo = true;
LogLevel echoLevel = LogLevel::Info;

// The caller must already hold the mutex. It is not recursive, so Write calls this and not Echoes.
bool EchoesLocked(LogLevel level) { return echo && int(level) >= int(echoLevel); }
}  // namespace

const char* LogLevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
    case LogLevel::Debug: return "debug";
  }
  return "info";
}

std::optional<LogLevel> ParseLogLevel(std::string_view name) {
  for (LogLevel level : {LogLevel::Debug, LogLevel::Info, LogLevel::Warning, LogLevel::Error})
    if (name == LogLevelName(level)) return level;
  return std::nullopt;
}

void Log::Info(std::string_view text) { Write(LogLevel::Info, text); }
void Log::Warning(std::string_view text) { Write(LogLevel::Warning, text); }
void Log::Error(std::string_view text) { Write(LogLevel::Error, text); }
void Log::Debug(std::string_view text) { Write(LogLevel::Debug, text); }

void Log::Write(LogLevel level, std::string_view text) {
  std::lock_guard lock(mutex);
  if (lines.size() >= kMaxLines) {
    size_t drop = kMaxLines / 2;
    lines.erase(lines.begin(), lines.begin() + drop);
    // The position moves with the dropped lines: 15000 becomes 5000, while 4000 becomes 0 and the
    // 6000 untaken lines among those dropped are lost to TakeNew.
    taken = taken > drop ? taken - drop : 0;
  }
  lines.push_back({level, std::string(text)});
  // A string_view need not end in a null, so its length is passed along.
  if (EchoesLocked(level)) std::fprintf(stderr, "[%s] %.*s\n", LogLevelName(level), int(text.size()), text.data());
}

std::vector<LogLine> Log::Lines() {
  std::lock_guard lock(mutex);
  return lines;
}

std::vector<LogLine> Log::TakeNew() {
  std::lock_guard lock(mutex);
  std::vector<LogLine> fresh(lines.begin() + taken, lines.end());
  taken = lines.size();
  return fresh;
}

bool Log::Contains(std::string_view fragment) {
  std::lock_guard lock(mutex);
  for (auto& line : lines)
    if (line.text.find(fragment) != std::string::npos) return true;
  return false;
}

void Log::Clear() {
  std::lock_guard lock(mutex);
  lines.clear();
  taken = 0;
}

void Log::SetEcho(bool on) {
  std::lock_guard lock(mutex);
  echo = on;
}

void Log::SetEchoLevel(LogLevel level) {
  std::lock_guard lock(mutex);
  echoLevel = level;
}

bool Log::Echoes(LogLevel level) {
  std::lock_guard lock(mutex);
  return EchoesLocked(level);
}

}  // namespace qf

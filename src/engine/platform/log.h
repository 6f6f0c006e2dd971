#pragma once
// The game's log: four levels, echoed to stderr and kept in a capture that tests and the
// driver read. The capture keeps every level, debug included; only the echo is filtered by
// level (debug lines are off stderr unless asked for). Log lines are part of the game's
// observable behaviour, so texts are exact.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qf {

// Ordered: an echo level lets through its own level and those above it.
enum class LogLevel { Debug, Info, Warning, Error };

struct LogLine {
  LogLevel level;
  std::string text;
};

const char* LogLevelName(LogLevel level);  // "debug", "info", "warning", "error"
std::optional<LogLevel> ParseLogLevel(std::string_view name);  // the names above

class Log {
 public:
  static void Info(std::string_view text);
  static void Warning(std::string_view text);
  static void Error(std::string_view text);
  static void Debug(std::string_view text);
  static void Write(LogLevel level, std::string_view text);

  // Every line since start (or the last Clear), oldest first.
  static std::vector<LogLine> Lines();
  // Lines written since the previous call of TakeNew; the driver's `log` command.
  static std::vector<LogLine> TakeNew();
  // True when some captured line contains `fragment`.
  static bool Contains(std::string_view fragment);
  static void Clear();
  // stderr echo; tests and the driver switch it off to keep their output clean.
  static void SetEcho(bool echo);
  // The least level echoed to stderr (info until set).
  static void SetEchoLevel(LogLevel level);
  // Whether a line of `level` is echoed now.
  static bool Echoes(LogLevel level);
};

}  // namespace qf

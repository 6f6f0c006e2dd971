#pragma once
// The driver: one command a line, one JSON answer a line. Tests, scripts and people use it to
// drive the real game headless. docs/driver.md lists the commands.
#include <istream>
#include <stdexcept>
#include <ostream>
#include <string>

#include <nlohmann/json.hpp>

#include "app/program.h"

namespace qf {

class Driver;

// A command's failure; its message is the answer's "error".
struct DriverError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Commands are registered by name; the files app/driver_*.cpp add those of each subsystem.
using DriverCommand = nlohmann::json (*)(Driver& driver, const std::string& args);
bool RegisterDriverCommand(const std::string& verb, DriverCommand command);

class Driver {
 public:
  explicit Driver(Program& program) : program_(program) {}

  // Runs one command line; the answer is {"ok":true,"value":...} or {"ok":false,"error":...}.
  // A blank line or a comment (first non-blank character '#') answers {"ok":true,"value":null}.
  nlohmann::json Execute(const std::string& line);
  static bool IsBlankOrComment(const std::string& line);
  bool quitRequested() const { return quit_; }
  bool lastExpectFailed() const { return expectFailed_; }
  Program& program() { return program_; }
  World& world() { return program_.world(); }
  void RequestQuit() { quit_ = true; }
  // Advances game time by frames of 1/60 s (paced with --realtime).
  void RunFrames(int64_t frames);

  // Reads commands until end of input or `quit`; answers every line on `out`.
  int RunInteractive(std::istream& in, std::ostream& out);
  // Runs a script, skipping blank and comment lines; stops at the first failed expect. Non-zero when an expect failed or any
  // command was refused.
  int RunScript(const std::string& path, std::ostream& out);

 private:
  static constexpr int kMaxExpectNesting = 4;  // `expect error expect ...`

  nlohmann::json Expect(const std::string& args);
  Program& program_;
  int expectNesting_ = 0;
  bool nestedTooDeep_ = false;  // this line nests too deep: fails at every level
  bool quit_ = false;
  bool expectFailed_ = false;
};

}  // namespace qf

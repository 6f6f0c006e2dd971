#include <iostream>

#include "app/driver.h"
#include "app/options.h"
#include "app/program.h"
#include "engine/platform/log.h"

int main(int argc, char** argv) {
  std::string error;
  auto options = qf::ParseOptions(argc, argv, error);
  if (!options) {
    std::cerr << error;
    return 2;
  }
  // Driven sessions answer on stdout; the log stays readable through the driver's `log`.
  if (options->driver || !options->script.empty()) qf::Log::SetEcho(false);
  qf::Program program(*options);
  if (!program.Start()) {
    // The log may be silenced for a driven session; a failed start is always told.
    for (auto& line : qf::Log::Lines())
      if (line.level == qf::LogLevel::Error) std::cerr << "quorbek: " << line.text << "\n";
    return 1;
  }
  int status = 0;
  if (options->driver) {
    qf::Driver driver(program);
    status = driver.RunInteractive(std::cin, std::cout);
  } else if (!options->script.empty()) {
    qf::Driver driver(program);
    status = driver.RunScript(options->script, std::cout);
  } else {
    status = qf::RunHeadless(program);
  }
  program.Shutdown();
  return status;
}

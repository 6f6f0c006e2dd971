#include <iostream>

#include "tools/ads_editor/tool.h"

int main(int argc, char** argv) {
  return RunAdsTool(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
}

/*
 * Sets the product identity before RunAdsTool gets the arguments without the program name.
 */
#include <iostream>

#include "state/product.h"
#include "tools/ads_editor/tool.h"

int main(int argc, char** argv) {
  qf::Application::SetIdentity(qf::ProductIdentity());
  return RunAdsTool(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
}

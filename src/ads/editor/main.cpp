/*
 * Sets the product identity before the tool runs and leaves out argv[0].
 */
#include <iostream>

#include "ads/editor/tool.h"
#include "app/product.h"

int main(int argc, char** argv) {
  qf::Application::SetIdentity(qf::ProductIdentity());
  return RunAdsTool(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
}

#pragma once
// quorbek-ads, the makers' ad-settings tool: the asset's commands (load, show, set, save, mail)
// on a project folder, and validate, schema and simulate on any configuration document.
#include <iostream>
#include <string>
#include <vector>

// Runs one command line (without the program's name); answers the exit status: 0 done, 1 the
// input or the work failed, 2 the command line itself is wrong.
// `in` is what "-" reads (validate).
int RunAdsTool(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
               std::istream& in = std::cin);

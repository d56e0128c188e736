#include "compare/output/sweep_script.h"

std::string sweep_script(const comparison&, const output_options&, const std::string&) { return ""; }

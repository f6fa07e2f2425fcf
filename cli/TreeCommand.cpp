#include "Commands.h"

namespace corvale::cli {

int runTree(const std::vector<std::string>&) { return exitFailure; }

}  // namespace corvale::cli

#include "Commands.h"

namespace corvale::cli {

int runList(const std::vector<std::string>&) { return exitFailure; }

}  // namespace corvale::cli

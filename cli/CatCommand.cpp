#include "Commands.h"

namespace corvale::cli {

int runCat(const std::vector<std::string>&) { return exitFailure; }

}  // namespace corvale::cli

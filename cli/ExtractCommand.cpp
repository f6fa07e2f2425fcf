#include "Commands.h"

#include <iostream>

namespace corvale::cli {

int runExtract(const std::vector<std::string>&)
{
    std::cerr << "corvale-cli: extract is not available yet\n";
    return exitFailure;
}

}  // namespace corvale::cli

#pragma once

#include <optional>
#include <string>
#include <vector>

namespace corvale::cli {

// "[--json] ARCHIVE", shared by list and tree; list also takes --password-stdin.
struct ListingArguments {
    bool json = false;
    bool passwordFromStandardInput = false;
    bool help = false;  // --help given: nothing else counts
    std::string archive;
};

// None when the arguments do not fit; `problem` then says why.
std::optional<ListingArguments> parseListingArguments(const std::vector<std::string>& arguments, std::string& problem,
                                                      bool takesPassword = false);

}  // namespace corvale::cli

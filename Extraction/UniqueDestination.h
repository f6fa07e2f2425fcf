#pragma once

#include <filesystem>
#include <functional>
#include <string>

namespace corvale {

using NameTakenTest = std::function<bool(const std::filesystem::path&)>;

// Whether anything at all (a dangling symbolic link included) is at the path.
bool somethingExistsAt(const std::filesystem::path& path);

// folder/name, or the first of "stem 2.ext", "stem 3.ext", … that nothing occupies.
// Directories have no extension. The check and the later creation are not atomic.
std::filesystem::path uniqueDestination(const std::string& name, const std::filesystem::path& folder, bool isDirectory,
                                        const NameTakenTest& isTaken = somethingExistsAt);

// Creates a new folder under a unique name and returns it. Creation itself decides: a name
// someone else took since the check moves on to the next number, so the folder returned is
// always one this call made, and deleting it later never deletes anything of theirs.
std::filesystem::path createFreshFolder(const std::string& name, const std::filesystem::path& folder,
                                        const NameTakenTest& isTaken = somethingExistsAt);

}  // namespace corvale

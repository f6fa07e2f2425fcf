#pragma once

#include "tests/support/ZipBuilder.h"

#include <cstddef>

namespace corvale::test {

// A ZIP with enough members to be listed and built on many threads, whose names take every
// shape that could make a parallel result differ from an ordered one: the same path several
// times (as a file, then as a folder), names out of byte order (file10 before file2), paths
// hundreds of folders deep, top-level files that later entries put children under, folder
// entries, "./" and "\" in paths, names that are not UTF-8, and macOS metadata to be left
// out; all interleaved in a fixed pseudo-random order.
ZipBuilder shapedZip(std::size_t members);

}  // namespace corvale::test

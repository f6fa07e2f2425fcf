#include "ZipDirectoryReader.h"

// Being written.

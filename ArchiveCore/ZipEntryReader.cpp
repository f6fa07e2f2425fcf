#include "ZipEntryReader.h"

// Being written.

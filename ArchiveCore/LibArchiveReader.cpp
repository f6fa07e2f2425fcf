#include "LibArchiveReader.h"

// Being written.

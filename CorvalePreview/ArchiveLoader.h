#pragma once

#include "ArchiveCore/ArchiveNode.h"
#include "ArchiveCore/CancellationFlag.h"

#include <QObject>

#include <exception>
#include <filesystem>
#include <functional>
#include <variant>

namespace corvale {

// The background read of an archive: the listing by the reader its name calls for, then the
// tree. Only the path and the flag go in, only the tree or the error comes out.
class ArchiveLoader {
public:
    using Result = std::variant<NodeRef, std::exception_ptr>;
    using Apply = std::function<void(const Result& result)>;

    // The body that runs on the pool: the listing by the reader the archive's format calls
    // for (the ZIP directory read is short and does not consult the flag), then the tree.
    static NodeRef loadArchive(const std::filesystem::path& archive, const CancellationFlag* flag);

    // Starts loadArchive on the global thread pool and returns at once. `apply` runs on the
    // thread of `context` once the read ends, and never after `context` is destroyed.
    static void start(QObject* context, const std::filesystem::path& archive, CancellationFlagRef flag, Apply apply);
};

}  // namespace corvale

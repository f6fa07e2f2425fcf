#pragma once

#include "ArchiveCore/ArchiveNode.h"
#include "ArchiveCore/CancellationFlag.h"
#include "ArchiveCore/NestedArchive.h"
#include "CorvalePreview/ChildSorter.h"

#include <QObject>

#include <exception>
#include <filesystem>
#include <functional>
#include <variant>

class QThreadPool;

namespace corvale {

// The background read of an archive: the listing by the reader its name calls for, then the
// tree, and beside it the collation keys of the top level's names, the first folder shown.
// Only the path, the flag and the locale go in, only the tree or the error comes out.
class ArchiveLoader {
public:
    struct LoadedArchive {
        NodeRef root;
        bool rootRisesByNumbers = false;   // ChildSorter::risesByNumbersAlone of the top level
        ChildSorter::NameKeys rootNameKeys;  // made only when that is false
        NestedArchive archive;  // what was read: the file, or the member opened inside another archive
    };
    using Result = std::variant<LoadedArchive, std::exception_ptr>;
    using Apply = std::function<void(const Result& result)>;

    // The body that runs on the pool: the listing by the reader the archive's format calls
    // for (the ZIP directory read is short and does not consult the flag), then the tree.
    static NodeRef loadArchive(const std::filesystem::path& archive, const CancellationFlag* flag);

    // Starts loadArchive on a thread kept for archive reads and returns at once. `apply` runs
    // on the thread of `context` once the read ends, and never after `context` is destroyed.
    static void start(QObject* context, const std::filesystem::path& archive, CancellationFlagRef flag, const QLocale& collationLocale, Apply apply);
    // The same for a member of the chain's last archive, opened as an archive of its own
    // (openNestedArchive, a copy in `privateFolder` when it cannot be read in place), then
    // read like a file. The chain and the member's tree are held until the read ends.
    static void startInside(QObject* context, std::vector<NestedArchive> chain, NodeRef member, std::filesystem::path privateFolder,
                            CancellationFlagRef flag, const QLocale& collationLocale, Apply apply);

    // The threads those reads run on.
    static QThreadPool* readerPool();
};

}  // namespace corvale

#pragma once

#include "ArchiveCore/ArchiveNode.h"
#include "Extraction/ExtractionProgress.h"
#include "Extraction/OrderedTaskPool.h"
#include "Extraction/OutputFile.h"

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace corvale {

// Our own writer for selected items of a password-less ZIP archive. The walk over the tree
// (folders, names, the skipped count) is done in order on the calling thread; the files'
// data is written on a pool, since members are independent and inflating them is the cost.
// What the user sees is what writing them one after another gives: the first failure in
// item order is the one thrown, a failed file leaves nothing, whatever finished stays, and
// a folder gets its date once everything in it is written.
class ZipWriter {
public:
    ZipWriter(std::filesystem::path archive, unsigned threads, ExtractionProgress* progress = nullptr);

    // Reads the directory, then writes each item that names a node under a fresh top-level
    // name in the folder. Returns the number of entries left out; throws the first failure.
    std::int64_t writeItems(const std::vector<std::string>& items, const std::filesystem::path& folder);

    // One node at its target, adding the entries it leaves out to `skipped`. Call finish
    // afterwards; the node's tree must live until then.
    void writeNode(const ArchiveNode& node, const std::filesystem::path& target, std::int64_t& skipped,
                   OutputFile::Existing existing = OutputFile::Existing::replace);
    // Waits for the files, dates the folders and throws the first failure, if any.
    void finish();

private:
    struct FolderDate {
        std::filesystem::path folder;
        std::int64_t seconds;
        std::uint64_t endIndex;  // every step inside the folder has a lower number
    };
    void writeFolder(const ArchiveNode& node, const std::filesystem::path& target, std::int64_t& skipped);
    void writeFile(const ArchiveNode& node, const std::filesystem::path& target, std::int64_t& skipped, OutputFile::Existing existing);
    void writeItem(const ArchiveNode& node, const std::filesystem::path& folder, std::int64_t& skipped);
    std::uint64_t nextStep();

    std::filesystem::path archive_;
    ExtractionProgress* progress_;
    OrderedTaskPool pool_;
    std::uint64_t steps_ = 0;
    std::vector<FolderDate> folderDates_;
    std::set<std::filesystem::path> reservedFiles_;  // top-level names handed out, not yet on disk
};

// writeZipNode of the engine: one node, written one file after another.
void writeZipNode(const ArchiveNode& node, const std::filesystem::path& archive, const std::filesystem::path& target,
                  std::int64_t& skipped);

}  // namespace corvale

#pragma once

#include "ArchiveCore/ArchiveNode.h"
#include "Extraction/ExtractionProgress.h"
#include "Extraction/OrderedTaskPool.h"
#include "Extraction/OutputFile.h"
#include "Extraction/WrittenSteps.h"

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace corvale {

// Our own writer for a password-less ZIP archive: selected items get the stored and deflated
// files and the folders; a whole archive also gets its links and the members of every other
// method we decode, as bsdtar writes them. The walk over the tree
// (folders, names, the skipped count) is done in order on the calling thread; the files'
// data is written on a pool, since members are independent and inflating them is the cost.
// What the user sees is what writing them one after another gives: the first failure in
// item order is the one thrown, a failed file leaves nothing, what comes before it stays,
// nothing after it is left (files other threads finished meanwhile are removed again), and a
// folder gets its date once everything in it is written.
class ZipWriter {
public:
    ZipWriter(std::filesystem::path archive, unsigned threads, ExtractionProgress* progress = nullptr);

    // Reads the directory, then writes each item that names a node under a fresh top-level
    // name in the folder. Returns the number of entries left out; throws the first failure.
    std::int64_t writeItems(const std::vector<std::string>& items, const std::filesystem::path& folder);

    // The whole archive into `target`, an existing folder, each top-level node under its own
    // name. Returns the number of entries left out; throws the first failure.
    std::int64_t writeArchive(const std::filesystem::path& target);

    // One node at its target, adding the entries it leaves out to `skipped`. Call finish
    // afterwards; the node's tree must live until then.
    void writeNode(const ArchiveNode& node, const std::filesystem::path& target, std::int64_t& skipped,
                   OutputFile::Existing existing = OutputFile::Existing::replace);
    // Waits for the files, dates the folders and throws the first failure, if any.
    void finish();

private:
    // What a folder gets once everything inside it is written.
    struct FolderFinish {
        std::filesystem::path folder;
        OptionalArchiveTime modified;
        unsigned permissions;    // 0: none recorded
        std::uint64_t endIndex;  // every step inside the folder has a lower number
    };
    void writeFolder(const ArchiveNode& node, const std::filesystem::path& target, std::int64_t& skipped);
    void writeFile(const ArchiveNode& node, const std::filesystem::path& target, std::int64_t& skipped, OutputFile::Existing existing);
    void writeItem(const ArchiveNode& node, const std::filesystem::path& folder, std::int64_t& skipped);
    std::uint64_t nextStep();

    std::filesystem::path archive_;
    ExtractionProgress* progress_;
    bool wholeArchive_ = false;
    OrderedTaskPool pool_;
    std::uint64_t steps_ = 0;
    std::vector<FolderFinish> folderFinishes_;
    std::set<std::filesystem::path> reservedFiles_;  // top-level names handed out, not yet on disk
    WrittenSteps written_;  // what this writer put on disk
};

// writeZipNode of the engine: one node, written one file after another.
void writeZipNode(const ArchiveNode& node, const std::filesystem::path& archive, const std::filesystem::path& target,
                  std::int64_t& skipped);

}  // namespace corvale

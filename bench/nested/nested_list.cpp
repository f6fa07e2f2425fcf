// Lists an archive as the preview does when it opens one (the listing, then the tree), either
// a file on its own or an archive inside another one, opened as "Open Inside" opens it:
//   nested_list ARCHIVE
//   nested_list OUTER MEMBER [PRIVATE_FOLDER]
// Prints the number of entries and whether the member was read in place, so that a run that
// did something else shows.
#include "ArchiveCore/ArchiveLister.h"
#include "ArchiveCore/NestedArchive.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <vector>

using namespace corvale;

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 4) {
        std::fprintf(stderr, "usage: nested_list ARCHIVE | nested_list OUTER MEMBER [PRIVATE_FOLDER]\n");
        return 2;
    }
    try {
        std::vector<NestedArchive> chain{NestedArchive::ofFile(argv[1])};
        NodeRef root = buildTree(listArchiveEntries(chain.back().bytes));
        if (argc >= 3) {
            const ArchiveNode* member = root->descendant(argv[2]);
            if (!member) {
                std::fprintf(stderr, "no member %s\n", argv[2]);
                return 1;
            }
            const std::filesystem::path privateFolder = argc == 4 ? std::filesystem::path(argv[3]) : std::filesystem::temp_directory_path();
            chain.push_back(openNestedArchive(chain, *member, privateFolder));
            root = buildTree(listArchiveEntries(chain.back().bytes));
        }
        std::printf("%lld entries%s\n", static_cast<long long>(root->fileCount() + root->folderCount()),
                    chain.back().isReadInPlace() ? ", read in place" : "");
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}

// open_member_bench PARENT ARCHIVE ITEM [COPY] — what the preview's "Open" does before it hands the
// file to the desktop: a private folder under PARENT, the member written whole into it by the
// engine, the folder gone at the end. One run per process, so that farm-bench times it whole
// beside `bsdtar -xOf ARCHIVE ITEM > FILE`. COPY, when given, gets a copy of the written file,
// so that the run can be checked against bsdtar's.
#include "CorvalePreview/ScratchExtraction.h"
#include "Extraction/ScratchFolder.h"

#include <cstdio>
#include <filesystem>
#include <memory>

int main(int argc, char** argv)
{
    if (argc != 4 && argc != 5) {
        std::fprintf(stderr, "usage: open_member_bench PARENT ARCHIVE ITEM [COPY]\n");
        return 2;
    }
    corvale::ScratchFolder folder(argv[1], "preview-");
    const corvale::ScratchExtraction::Result result =
        corvale::ScratchExtraction::run(argv[2], {argv[3]}, folder.path(), std::make_shared<corvale::CancellationFlag>());
    if (result.outcome != corvale::ScratchExtraction::Outcome::written) {
        std::fprintf(stderr, "open_member_bench: %s %s\n", result.report.messageText.c_str(), result.report.informativeText.c_str());
        return 1;
    }
    if (argc == 5)
        std::filesystem::copy_file(result.written.front(), argv[4], std::filesystem::copy_options::overwrite_existing);
    return 0;
}

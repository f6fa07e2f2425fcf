#include "ArchiveCore/ArchiveLister.h"
#include "cli/Commands.h"
#include "cli/FailureReport.h"
#include "cli/ListingArguments.h"
#include "cli/ProtectedListing.h"
#include "cli/OutputBuffer.h"
#include "cli/Timestamp.h"
#include "cli/Usage.h"

#include <cstdio>

namespace corvale::cli {

namespace {

void writeJsonEntry(OutputBuffer& out, const ArchiveEntry& entry)
{
    out << "{\"path\":";
    out.jsonString(entry.path);
    out << ",\"isDirectory\":" << (entry.isDirectory ? "true" : "false");
    out << ",\"isSymlink\":" << (entry.isSymlink ? "true" : "false");
    out << ",\"isEncrypted\":" << (entry.isEncrypted ? "true" : "false");
    out << ",\"compressedSize\":";
    out.number(entry.compressedSize);
    out << ",\"uncompressedSize\":";
    out.number(entry.uncompressedSize);
    out << ",\"method\":";
    out.number(static_cast<std::uint64_t>(entry.method));
    out << ",\"localHeaderOffset\":";
    out.number(entry.localHeaderOffset);
    out << ",\"modified\":";
    if (entry.modified)
        out << '"' << recentUtcTimestamp(*entry.modified) << '"';
    else
        out << "null";
    out << '}';
}


// flags  size  compressed  modified  path — one line a member, like a long tar listing.
void writeTextEntry(OutputBuffer& out, const ArchiveEntry& entry)
{
    out << (entry.isDirectory ? 'd' : '-') << (entry.isSymlink ? 'l' : '-') << (entry.isEncrypted ? 'e' : '-');
    out.paddedNumber(entry.uncompressedSize, 13).paddedNumber(entry.compressedSize, 13);
    out << "  " << (entry.modified ? recentUtcTimestamp(*entry.modified) : std::string_view("-                   ")) << "  ";
    out.visibleText(entry.path) << '\n';
}

}  // namespace

int runList(const std::vector<std::string>& arguments)
{
    std::string problem;
    auto parsed = parseListingArguments(arguments, problem, true);
    if (!parsed)
        return usageError(problem);
    if (parsed->help)
        return printHelp("list");

    std::vector<ArchiveEntry> entries;
    try {
        std::optional<std::vector<ArchiveEntry>> listed =
            parsed->passwordFromStandardInput ? listWithPassword(parsed->archive) : listArchiveEntries(parsed->archive);
        if (!listed)
            return exitPasswordNotGiven;
        entries = std::move(*listed);
    } catch (...) {
        return reportFailure(std::current_exception());
    }

    OutputBuffer out(stdout);
    if (parsed->json) {
        out << '[';
        for (std::size_t i = 0; i < entries.size(); ++i) {
            if (i > 0)
                out << ',';
            out << '\n';
            writeJsonEntry(out, entries[i]);
        }
        out << "\n]\n";
    } else {
        for (const ArchiveEntry& entry : entries)
            writeTextEntry(out, entry);
    }
    out.flush();
    return out.good() ? exitSuccess : exitFailure;
}

}  // namespace corvale::cli

#include "ArchiveCore/ArchiveLister.h"
#include "ArchiveCore/ParallelWork.h"
#include "cli/Commands.h"
#include "cli/FailureReport.h"
#include "cli/KeptUntilExit.h"
#include "cli/ListingArguments.h"
#include "cli/ProtectedListing.h"
#include "cli/OutputBuffer.h"
#include "cli/Timestamp.h"
#include "cli/Usage.h"

#include <algorithm>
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

// Lines are formatted in parallel chunks and written in entry order: for a large archive the
// formatting is most of the command's work.
template <typename WriteEntry>
void writeInOrder(OutputBuffer& out, const std::vector<ArchiveEntry>& entries, WriteEntry writeEntry)
{
    constexpr std::size_t entriesPerChunk = 8192;
    const std::size_t chunks = (entries.size() + entriesPerChunk - 1) / entriesPerChunk;
    forEachChunkInOrder(
        chunks,
        [&](std::size_t chunk, std::string& text) {
            OutputBuffer part(text);
            const std::size_t end = std::min(entries.size(), (chunk + 1) * entriesPerChunk);
            for (std::size_t i = chunk * entriesPerChunk; i < end; ++i)
                writeEntry(part, entries[i], i);
        },
        [&](std::string& text) { out.write(text); });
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
        writeInOrder(out, entries, [](OutputBuffer& part, const ArchiveEntry& entry, std::size_t index) {
            if (index > 0)
                part << ',';
            part << '\n';
            writeJsonEntry(part, entry);
        });
        out << "\n]\n";
    } else {
        writeInOrder(out, entries, [](OutputBuffer& part, const ArchiveEntry& entry, std::size_t) { writeTextEntry(part, entry); });
    }
    out.flush();
    keepUntilExit(std::move(entries));
    return out.good() ? exitSuccess : exitFailure;
}

}  // namespace corvale::cli

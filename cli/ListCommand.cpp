#include "ArchiveCore/ArchiveFormat.h"
#include "ArchiveCore/ArchiveLister.h"
#include "ArchiveCore/ZipDirectoryReader.h"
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
#include <span>
#include <utility>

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
// formatting is most of the command's work. entriesOf(chunk) gives a chunk's entries and the
// place of its first one in the whole listing.
template <typename EntriesOf>
void writeListing(OutputBuffer& out, bool json, std::size_t chunks, const EntriesOf& entriesOf)
{
    if (json)
        out << '[';
    forEachChunkInOrder(
        chunks,
        [&](std::size_t chunk, std::string& text) {
            OutputBuffer part(text);
            const auto [first, entries] = entriesOf(chunk);
            for (std::size_t i = 0; i < entries.size(); ++i) {
                if (!json) {
                    writeTextEntry(part, entries[i]);
                    continue;
                }
                if (first + i > 0)
                    part << ',';
                part << '\n';
                writeJsonEntry(part, entries[i]);
            }
        },
        [&](std::string& text) { out.write(text); });
    if (json)
        out << "\n]\n";
}

using EntryChunk = std::pair<std::size_t, std::span<const ArchiveEntry>>;

void writeListing(OutputBuffer& out, bool json, const std::vector<ArchiveEntry>& entries)
{
    constexpr std::size_t entriesPerChunk = 8192;
    writeListing(out, json, (entries.size() + entriesPerChunk - 1) / entriesPerChunk, [&](std::size_t chunk) {
        const std::size_t first = chunk * entriesPerChunk;
        return EntryChunk(first, std::span(entries).subspan(first, std::min(entriesPerChunk, entries.size() - first)));
    });
}

// A ZIP listing is written as its directory is decoded, chunk by chunk into a few entries
// per thread: the whole list is never held, so a million entries cost no more memory than a
// thousand.
void writeListing(OutputBuffer& out, bool json, const ZipDirectoryReader& directory)
{
    writeListing(out, json, directory.chunkCount(), [&](std::size_t chunk) {
        thread_local std::vector<ArchiveEntry> entries;
        directory.decodeChunk(chunk, entries);
        return EntryChunk(directory.firstEntryOf(chunk), std::span<const ArchiveEntry>(entries));
    });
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

    OutputBuffer out(stdout);
    try {
        if (!parsed->passwordFromStandardInput && ArchiveFormat::of(parsed->archive).isZip()) {
            const ZipDirectoryReader directory(std::filesystem::path(parsed->archive));
            writeListing(out, parsed->json, directory);
        } else {
            std::optional<std::vector<ArchiveEntry>> listed =
                parsed->passwordFromStandardInput ? listWithPassword(parsed->archive) : listArchiveEntries(parsed->archive);
            if (!listed)
                return exitPasswordNotGiven;
            writeListing(out, parsed->json, *listed);
            keepUntilExit(std::move(*listed));
        }
    } catch (...) {
        // What was written stays written; the status says the listing is not whole.
        out.flush();
        return reportFailure(std::current_exception());
    }
    out.flush();
    return out.good() ? exitSuccess : exitFailure;
}

}  // namespace corvale::cli

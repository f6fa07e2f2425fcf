#pragma once

#include <filesystem>
#include <string>

namespace corvale {

// What an archive's file name says about how to read it, and, for a name that says nothing
// a reader of our own knows, whether its first bytes are a ZIP file's. This is the one place
// that looks at archive names: a request (a listing, a preview, an extraction) works it out
// once and hands it down to the readers and engines it calls.
struct ArchiveFormat {
    enum class Kind {
        zip,            // our own directory and member readers
        indexed,        // libarchive with every format (7z, rar, tar, iso …): a listing reads headers only
        compressedTar,  // a tar inside a compression stream: no index to read
        rawStream       // one compressed file (.gz, .xz …): one member, named after the file
    };

    Kind kind = Kind::indexed;
    // The file name without the suffix that names its format ("notes.txt" for "notes.txt.gz",
    // "data" for "data.tar.gz"): the member of a raw stream, the folder of a whole extraction.
    std::string memberName;
    // The suffix that names the format, lower-case (".tar.gz", ".tgz", ".gz", ".zip", ".7z");
    // "" for a name without an extension.
    std::string suffix;

    static ArchiveFormat of(const std::filesystem::path& archive);
    // What a file name alone says, without looking at any file: for a member, whose bytes are
    // not a file of their own.
    static ArchiveFormat ofName(const std::string& fileName);
    // Whether a file name says that the file is an archive we read: what "Open Inside" is
    // offered for.
    static bool isArchiveName(const std::string& fileName);

    bool isZip() const { return kind == Kind::zip; }
    bool isRawStream() const { return kind == Kind::rawStream; }
    // Nothing can be shown before the whole file has been read: there is no index.
    bool needsFullRead() const { return kind == Kind::compressedTar || kind == Kind::rawStream; }
    // Only ZIP, 7z and RAR encrypt members, so only they are worth a look for a password.
    bool canHoldEncryptedEntries() const;

    friend bool operator==(const ArchiveFormat&, const ArchiveFormat&) = default;
};

}  // namespace corvale

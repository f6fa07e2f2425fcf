#include "ArchiveCore/ArchiveFormat.h"

#include "ArchiveCore/ZipRecords.h"

#include <algorithm>
#include <array>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <string_view>

namespace corvale {

namespace {

// Zstandard's (".tar.zst", ".tzst", ".zst") come last: the older names keep their order.
constexpr std::array<std::string_view, 19> streamSuffixes = {
    ".tar.gz", ".tgz", ".tar.bz2", ".tbz", ".tbz2", ".tar.xz", ".txz", ".tar.z", ".taz", ".tar.lzma",
    ".tlz", ".gz", ".bz2", ".xz", ".lzma", ".z", ".tar.zst", ".tzst", ".zst",
};
constexpr std::array<std::string_view, 7> shortTarSuffixes = {".tgz", ".tbz", ".tbz2", ".txz", ".taz", ".tlz", ".tzst"};
constexpr std::array<std::string_view, 6> twoPartTarSuffixes = {".tar.gz", ".tar.bz2", ".tar.xz", ".tar.z", ".tar.lzma", ".tar.zst"};

// ASCII only: the suffixes are ASCII, and a byte-for-byte lower-casing keeps the lengths of the
// stored name and of its lower-cased form equal, which the member name relies on.
std::string lowerAscii(std::string text)
{
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

template <std::size_t N>
const std::string_view* findSuffix(std::string_view name, const std::array<std::string_view, N>& suffixes)
{
    for (const std::string_view& suffix : suffixes) {
        if (name.ends_with(suffix))
            return &suffix;
    }
    return nullptr;
}

ArchiveFormat::Kind kindOf(const std::string& lowerName, const std::string& extension)
{
    // "data.tar.gz" contains ".tar." and becomes compressedTar; "notes.txt.gz" becomes rawStream.
    // A plain "data.tar" ends in no stream suffix and falls through to indexed.
    if (findSuffix(lowerName, streamSuffixes)) {
        const bool tar = lowerName.find(".tar.") != std::string::npos || findSuffix(lowerName, shortTarSuffixes);
        return tar ? ArchiveFormat::Kind::compressedTar : ArchiveFormat::Kind::rawStream;
    }
    return extension == ".zip" ? ArchiveFormat::Kind::zip : ArchiveFormat::Kind::indexed;
}

// A ZIP file under another name (.jar, .apk, .docx, .odt, .epub, or none at all) starts with
// a local header, or, when empty, with the end record. Only regular files are opened, and
// without waiting: a FIFO would block the open for ever.
bool startsLikeZip(const std::filesystem::path& archive)
{
    const int descriptor = ::open(archive.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (descriptor < 0)
        return false;
    struct stat info;
    std::uint8_t head[4] = {};
    const bool zip = ::fstat(descriptor, &info) == 0 && S_ISREG(info.st_mode) && ::pread(descriptor, head, sizeof head, 0) == sizeof head &&
                     (le32(head) == zipLocalHeaderSignature || le32(head) == zipEndSignature);
    ::close(descriptor);
    return zip;
}

}  // namespace

ArchiveFormat ArchiveFormat::of(const std::filesystem::path& archive)
{
    ArchiveFormat format = ofName(archive.filename().string());
    if (format.kind == Kind::indexed && startsLikeZip(archive))
        format.kind = Kind::zip;
    return format;
}

ArchiveFormat ArchiveFormat::ofName(const std::string& name)
{
    const std::filesystem::path fileName(name);
    const std::string lowerName = lowerAscii(name);
    ArchiveFormat format;
    format.suffix = lowerAscii(fileName.extension().string());
    format.kind = kindOf(lowerName, format.suffix);
    if (const std::string_view* twoPart = findSuffix(lowerName, twoPartTarSuffixes)) {
        format.suffix = std::string(*twoPart);
        format.memberName = name.substr(0, name.size() - twoPart->size());
    } else {
        format.memberName = fileName.stem().string();
    }
    return format;
}

bool ArchiveFormat::isArchiveName(const std::string& fileName)
{
    // ZIP files under their own names, and the containers libarchive reads; compressed
    // streams are all in the suffix table already.
    static constexpr std::array<std::string_view, 15> containers = {".zip", ".jar", ".war", ".ear", ".apk", ".xpi", ".7z", ".rar", ".tar",
                                                                    ".iso", ".cpio", ".xar", ".cab", ".lha", ".lzh"};
    const std::string lowerName = lowerAscii(fileName);
    if (findSuffix(lowerName, streamSuffixes))
        return true;
    const std::string extension = lowerAscii(std::filesystem::path(fileName).extension().string());
    return std::find(containers.begin(), containers.end(), extension) != containers.end();
}

bool ArchiveFormat::canHoldEncryptedEntries() const
{
    return kind == Kind::zip || suffix == ".7z" || suffix == ".rar";
}

}  // namespace corvale

/*
 * Works out from the file name alone how an archive is to be read; the file itself is not opened.
 * of() lower-cases the name, has kindOf() choose the kind, then splits the name into member name
 * and suffix. Matching uses the lower-cased copy, while the member name is cut from the original
 * and keeps its case.
 */
#include "ArchiveCore/ArchiveFormat.h"

#include <array>
#include <string_view>

namespace corvale {

namespace {

constexpr std::array<std::string_view, 16> streamSuffixes = {
    ".tar.gz", ".tgz", ".tar.bz2", ".tbz", ".tbz2", ".tar.xz", ".txz", ".tar.z",
    ".taz", ".tar.lzma", ".tlz", ".gz", ".bz2", ".xz", ".lzma", ".z",
};
// These mean a tar without containing ".tar.", so kindOf() needs them listed separately.
constexpr std::array<std::string_view, 6> shortTarSuffixes = {".tgz", ".tbz", ".tbz2", ".txz", ".taz", ".tlz"};
constexpr std::array<std::string_view, 5> twoPartTarSuffixes = {".tar.gz", ".tar.bz2", ".tar.xz", ".tar.z", ".tar.lzma"};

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

}  // namespace

ArchiveFormat ArchiveFormat::of(const std::filesystem::path& archive)
{
    const std::filesystem::path fileName = archive.filename();
    const std::string name = fileName.string();
    const std::string lowerName = lowerAscii(name);
    ArchiveFormat format;
    format.suffix = lowerAscii(fileName.extension().string());
    format.kind = kindOf(lowerName, format.suffix);
    // "Data.TAR.GZ" has 11 characters and its suffix 7, so "Data" remains. extension() and stem()
    // split only at the last dot and would give ".gz" and "Data.TAR".
    if (const std::string_view* twoPart = findSuffix(lowerName, twoPartTarSuffixes)) {
        format.suffix = std::string(*twoPart);
        format.memberName = name.substr(0, name.size() - twoPart->size());
    } else {
        format.memberName = fileName.stem().string();
    }
    return format;
}

bool ArchiveFormat::canHoldEncryptedEntries() const
{
    // The kind cannot answer this, because 7z and rar share indexed with tar.
    return suffix == ".zip" || suffix == ".7z" || suffix == ".rar";
}

}  // namespace corvale

#include "ArchiveCore/NestedArchive.h"

#include "ArchiveCore/ArchiveErrors.h"
#include "ArchiveCore/FileHandle.h"
#include "ArchiveCore/LibArchiveReader.h"
#include "ArchiveCore/ZipEntryReader.h"

#include <zlib.h>

#include <array>
#include <cerrno>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace corvale {

namespace {

// The folder of one written copy, removed with the copy when its last holder lets go.
class CopyFolder {
public:
    explicit CopyFolder(std::filesystem::path folder) : folder_(std::move(folder)) {}
    const std::filesystem::path& path() const { return folder_; }
    ~CopyFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    CopyFolder(const CopyFolder&) = delete;
    CopyFolder& operator=(const CopyFolder&) = delete;

private:
    std::filesystem::path folder_;
};

std::shared_ptr<CopyFolder> makeCopyFolder(const std::filesystem::path& privateFolder)
{
    std::string pattern = (privateFolder / (std::string(copyFolderPrefix) + "XXXXXX")).string();
    if (!::mkdtemp(pattern.data()))
        throw std::system_error(errno, std::generic_category(), "mkdtemp");
    return std::make_shared<CopyFolder>(pattern);
}

// A member's name as a file name of its own: the tree's names are single components already,
// but a name the file system would read as a step (".", "..") or nothing is no file name.
std::string copyNameFor(std::string_view name)
{
    if (name.empty() || name == "." || name == "..")
        return "archive";
    return std::string(name);
}

std::uint64_t freeSpaceIn(const std::filesystem::path& folder)
{
    struct statvfs info {};
    if (::statvfs(folder.c_str(), &info) != 0)
        throw std::system_error(errno, std::generic_category(), "statvfs");
    return static_cast<std::uint64_t>(info.f_bavail) * info.f_frsize;
}

// Writes a member's bytes into a new file, counting them and their CRC-32 as they go, and
// stopping at the free space that was there when it began: a member whose size was not told
// beforehand must not fill the disk. The file is closed on every way out.
class CopyWriter {
public:
    CopyWriter(const std::filesystem::path& file, std::string member, std::uint64_t room, const CancellationFlag* flag)
        : member_(std::move(member)), room_(room), flag_(flag)
    {
        descriptor_ = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (descriptor_ < 0)
            throw std::system_error(errno, std::generic_category(), "open");
    }
    ~CopyWriter()
    {
        if (descriptor_ >= 0)
            ::close(descriptor_);
    }
    CopyWriter(const CopyWriter&) = delete;
    CopyWriter& operator=(const CopyWriter&) = delete;

    void operator()(std::span<const std::uint8_t> chunk)
    {
        if (isCancelled(flag_))
            throw LibArchiveError::cancelled();
        if (chunk.size() > room_ - size_)
            throw NestedArchiveError(NestedArchiveError::Code::noSpace, member_);
        if (const int error = writeAll(descriptor_, chunk)) {
            if (error == ENOSPC || error == EDQUOT)
                throw NestedArchiveError(NestedArchiveError::Code::noSpace, member_);
            throw std::system_error(error, std::generic_category(), "write");
        }
        size_ += chunk.size();
        crc_ = ::crc32_z(crc_, chunk.data(), chunk.size());
    }

    void finish()
    {
        const int descriptor = std::exchange(descriptor_, -1);
        if (::close(descriptor) != 0 && errno != EINTR)
            throw std::system_error(errno, std::generic_category(), "close");
    }

    std::uint64_t size() const { return size_; }
    std::uint32_t crc32() const { return static_cast<std::uint32_t>(crc_); }

private:
    std::string member_;
    std::uint64_t room_;
    const CancellationFlag* flag_;
    int descriptor_ = -1;
    std::uint64_t size_ = 0;
    uLong crc_ = ::crc32_z(0, nullptr, 0);
};

std::uint32_t crc32Of(const FileWindow& bytes, const CancellationFlag* flag)
{
    FileHandle file = FileHandle::openOrThrow(bytes);
    std::vector<std::uint8_t> buffer(zipChunkSize);
    uLong crc = ::crc32_z(0, nullptr, 0);
    while (const std::size_t got = file.read(buffer.data(), buffer.size())) {
        if (isCancelled(flag))
            throw LibArchiveError::cancelled();
        crc = ::crc32_z(crc, buffer.data(), got);
    }
    return static_cast<std::uint32_t>(crc);
}

bool startsLikeZip(const FileWindow& bytes)
{
    std::optional<FileHandle> file = FileHandle::open(bytes);
    std::array<char, 4> head {};
    if (!file || file->read(head.data(), head.size()) != head.size())
        return false;
    const std::string_view start(head.data(), head.size());
    return start == std::string_view("PK\x03\x04", 4) || start == std::string_view("PK\x05\x06", 4);
}

// The format of a ZIP read in place, which has no file name of its own to be judged by.
ArchiveFormat zipFormatNamed(const std::string& name)
{
    ArchiveFormat format = ArchiveFormat::ofName(name);
    format.kind = ArchiveFormat::Kind::zip;
    return format;
}

// A stored ZIP member of a ZIP, as a window of the outer file; none when the member must be
// copied out to be read.
std::optional<NestedArchive> inPlace(const NestedArchive& outer, const ArchiveNode& member)
{
    const ArchiveEntry* entry = member.entry();
    if (!outer.format.isZip() || !entry || entry->method != 0 || entry->isEncrypted || entry->isSymlink)
        return std::nullopt;
    FileWindow window = storedEntryWindow(*entry, outer.bytes);
    // Its name decides as a file's would; a ZIP under another name (.jar, .docx) shows by its
    // first bytes, as ArchiveFormat looks at a file's.
    const std::string name(member.name());
    if (!ArchiveFormat::ofName(name).isZip() && !startsLikeZip(window))
        return std::nullopt;
    NestedArchive inner;
    inner.name = name;
    inner.format = zipFormatNamed(inner.name);
    inner.size = window.length;
    inner.crc32 = entry->crc32;
    inner.bytes = std::move(window);
    // A copy that the outer archive reads from must outlive the windows into it.
    inner.copy = outer.copy;
    return inner;
}

void streamMember(const NestedArchive& outer, const ArchiveNode& member, const ByteSink& sink, const CancellationFlag* flag)
{
    if (outer.format.isZip() && member.entry())
        streamZipEntry(*member.entry(), outer.bytes, sink);
    else
        streamArchiveEntry(member.itemPath(), outer.bytes.file, sink, flag);
}

// Streams bytes into a copy of their own in a new folder of `privateFolder`: what the copy
// reads as, or an exception with the folder gone.
template <typename Stream>
NestedArchive copiedOut(const std::string& name, std::optional<std::uint64_t> declaredSize, const std::filesystem::path& privateFolder,
                        const CancellationFlag* flag, Stream stream)
{
    const std::uint64_t room = freeSpaceIn(privateFolder);
    if (declaredSize && *declaredSize > room)
        throw NestedArchiveError(NestedArchiveError::Code::noSpace, name);
    std::shared_ptr<CopyFolder> folder = makeCopyFolder(privateFolder);
    const std::filesystem::path file = folder->path() / copyNameFor(name);
    CopyWriter writer(file, name, room, flag);
    stream([&writer](std::span<const std::uint8_t> chunk) { writer(chunk); });
    writer.finish();
    if (isCancelled(flag))
        throw LibArchiveError::cancelled();

    NestedArchive copy;
    copy.bytes = FileWindow(file);
    copy.name = name;
    copy.format = ArchiveFormat::of(file);
    copy.size = writer.size();
    copy.crc32 = writer.crc32();
    copy.copy = std::move(folder);
    return copy;
}

// Whether the candidate has the bytes of an archive of the chain. The file's own CRC-32 is
// read only when its length matches, which a genuine member practically never does.
bool repeatsChain(std::span<const NestedArchive> chain, const NestedArchive& candidate, const CancellationFlag* flag)
{
    for (const NestedArchive& archive : chain) {
        if (archive.size != candidate.size || !candidate.crc32)
            continue;
        const std::uint32_t crc = archive.crc32 ? *archive.crc32 : crc32Of(archive.bytes, flag);
        if (crc == *candidate.crc32)
            return true;
    }
    return false;
}

}  // namespace

LocalizableText NestedArchiveError::localizableDescription() const
{
    switch (code_) {
    case Code::tooDeep:
        return {"ArchiveCore", QT_TRANSLATE_NOOP("ArchiveCore", "“%1” lies more than %2 archives deep. Extract it to look inside."),
                {TextArgument::of(member_), TextArgument::count(std::int64_t(nestingLimit))}};
    case Code::containsItself:
        return {"ArchiveCore", QT_TRANSLATE_NOOP("ArchiveCore", "“%1” holds a copy of an archive it lies in; opening it would never end."),
                {TextArgument::of(member_)}};
    case Code::noSpace: break;
    }
    return {"ArchiveCore", QT_TRANSLATE_NOOP("ArchiveCore", "There isn’t enough free space to open “%1”."), {TextArgument::of(member_)}};
}

NestedArchive openNestedArchive(std::span<const NestedArchive> chain, const ArchiveNode& member, const std::filesystem::path& privateFolder,
                                const CancellationFlag* flag)
{
    const std::string name(member.name());
    if (chain.empty() || chain.size() > nestingLimit)
        throw NestedArchiveError(NestedArchiveError::Code::tooDeep, name);
    const NestedArchive& outer = chain.back();
    std::optional<NestedArchive> inner = inPlace(outer, member);
    if (!inner) {
        std::optional<std::uint64_t> declared;
        if (const ArchiveEntry* entry = member.entry())
            declared = entry->uncompressedSize;
        inner = copiedOut(name, declared, privateFolder, flag,
                          [&](const ByteSink& sink) { streamMember(outer, member, sink, flag); });
    }
    if (repeatsChain(chain, *inner, flag))
        throw NestedArchiveError(NestedArchiveError::Code::containsItself, name);
    return std::move(*inner);
}

NestedArchive writtenOut(const NestedArchive& archive, const std::filesystem::path& privateFolder, const CancellationFlag* flag)
{
    if (const std::filesystem::path written = archive.writtenFile(); !written.empty()) {
        std::shared_ptr<CopyFolder> folder = makeCopyFolder(privateFolder);
        NestedArchive linked = archive;
        linked.bytes = FileWindow(folder->path() / written.filename());
        if (::link(written.c_str(), linked.bytes.file.c_str()) == 0) {
            linked.copy = std::move(folder);
            return linked;
        }
    }
    NestedArchive copy = copiedOut(archive.name, archive.size, privateFolder, flag, [&](const ByteSink& sink) {
        FileHandle file = FileHandle::openOrThrow(archive.bytes);
        std::vector<std::uint8_t> buffer(zipChunkSize);
        while (const std::size_t got = file.read(buffer.data(), buffer.size()))
            sink(std::span<const std::uint8_t>(buffer.data(), got));
    });
    copy.format = archive.format;
    return copy;
}

NestedArchive NestedArchive::ofFile(const std::filesystem::path& file)
{
    NestedArchive archive;
    archive.bytes = FileWindow(file);
    archive.name = file.filename().string();
    archive.format = ArchiveFormat::of(file);
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(file, error);
    archive.size = error ? 0 : size;
    return archive;
}

}  // namespace corvale

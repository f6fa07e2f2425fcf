#pragma once

// Shared by the fuzz targets: the input as a file the readers can open, a guarded scratch
// folder for the writers, and a hard stop for anything that breaks a promise.

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <sys/mman.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace corvale::fuzz {

// A broken promise is a finding like any crash: abort so that libFuzzer keeps the input.
[[noreturn]] inline void fail(const char* what)
{
    std::fprintf(stderr, "corvale fuzz check failed: %s\n", what);
    std::abort();
}

// A machine that cannot give us a scratch folder or a file says nothing about the input, so
// this is no finding: _Exit leaves before libFuzzer's exit and crash handlers could keep the
// input as a crash.
[[noreturn]] inline void setupFailed(const char* what, int error)
{
    std::fprintf(stderr, "corvale fuzz setup failed: %s: %s\n", what, std::strerror(error));
    std::_Exit(75);
}

inline void check(bool condition, const char* what)
{
    if (!condition)
        fail(what);
}

// The input as an anonymous in-memory file, reachable by path through /proc. Nothing of it
// ever touches the disk, and it goes when the process does.
class MemoryFile {
public:
    MemoryFile() : descriptor_(::memfd_create("corvale-fuzz-input", MFD_CLOEXEC))
    {
        if (descriptor_ < 0)
            setupFailed("memfd_create", errno);
        path_ = "/proc/self/fd/" + std::to_string(descriptor_);
    }

    const std::filesystem::path& write(const std::uint8_t* data, std::size_t size)
    {
        if (::ftruncate(descriptor_, 0) != 0 || ::pwrite(descriptor_, data, size, 0) != static_cast<ssize_t>(size))
            setupFailed("writing the input", errno);
        return path_;
    }

private:
    int descriptor_;
    std::filesystem::path path_;
};

// A smoke run must give the same verdict every time (fuzz/run-fuzzers.sh --smoke sets
// CORVALE_FUZZ_REPEATABLE=1); targets then leave out what changes from one start to the next.
inline bool repeatableRun()
{
    const char* value = std::getenv("CORVALE_FUZZ_REPEATABLE");
    return value && std::string_view(value) == "1";
}

// This process's own scratch folder, removed when the process ends. libarchive picks raw
// mode and member names by the file's name, so inputs for it need real names.
// fuzz/run-fuzzers.sh runs each target in a folder of its own and names the scratch folder
// relative to it (CORVALE_FUZZ_WORK): every run then sees the same paths, which a repeatable
// smoke run needs, since paths reach hash tables and comparisons. Started any other way, a
// target makes a fresh folder under CORVALE_FUZZ_TMP or the temporary folder.
inline std::filesystem::path makeWorkFolder()
{
    std::error_code error;
    if (const char* own = std::getenv("CORVALE_FUZZ_WORK"); own && *own) {
        // Whatever is there was left by an earlier process that did not end normally.
        std::filesystem::remove_all(own, error);
        if (error || !std::filesystem::create_directories(own, error))
            setupFailed("making CORVALE_FUZZ_WORK", error ? error.value() : EEXIST);
        return own;
    }
    const char* base = std::getenv("CORVALE_FUZZ_TMP");
    const std::filesystem::path root = base && *base ? std::filesystem::path(base) : std::filesystem::temp_directory_path(error);
    std::string pattern = (root / "corvale-fuzz-XXXXXX").string();
    if (error || !::mkdtemp(pattern.data()))
        setupFailed("making the scratch folder", error ? error.value() : errno);
    return pattern;
}

inline const std::filesystem::path& workFolder()
{
    static const std::filesystem::path folder = [] {
        std::filesystem::path made = makeWorkFolder();
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(workFolder(), ignored);
        });
        return made;
    }();
    return folder;
}

inline std::filesystem::path writeNamedInput(const std::string& name, const std::uint8_t* data, std::size_t size)
{
    const std::filesystem::path path = workFolder() / "input" / name;
    std::error_code error;
    std::filesystem::remove_all(path.parent_path(), error);
    if (!error)
        std::filesystem::create_directories(path.parent_path(), error);
    if (error)
        setupFailed("making the input folder", error.value());
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out || (size > 0 && std::fwrite(data, 1, size, out) != size) || std::fclose(out) != 0)
        setupFailed("writing the named input", errno ? errno : EIO);
    return path;
}

// Names that steer libarchive: raw streams, compressed tars, and formats it detects itself.
inline const std::vector<std::string>& archiveNames()
{
    static const std::vector<std::string> names = {
        "input.tar", "input.tar.gz", "notes.txt.gz", "input.tgz", "input.zip", "input.7z",
        "input.rar", "data.xz", "data.bz2", "input.iso", "input.cpio", "input.lzma", "input.Z",
    };
    return names;
}

// Everything under a folder, by relative path, kind and size; links are never followed.
inline std::vector<std::string> inventory(const std::filesystem::path& folder)
{
    std::vector<std::string> items;
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, error); !error && it != std::filesystem::recursive_directory_iterator();
         it.increment(error)) {
        struct stat info {};
        ::lstat(it->path().c_str(), &info);
        // Lexically: std::filesystem::relative would resolve a link inside to where it points.
        items.push_back(it->path().lexically_relative(folder).string() + "\t" + std::to_string(info.st_mode) + " " + std::to_string(info.st_size));
    }
    std::sort(items.begin(), items.end());
    return items;
}

// A destination folder inside a sentinel folder whose other contents are known: after each
// run the sentinel must hold exactly what it held before, apart from the destination.
class GuardedDestination {
public:
    GuardedDestination()
    {
        sentinel_ = workFolder() / "sentinel";
        std::error_code error;
        if (!std::filesystem::create_directories(sentinel_ / "neighbour", error) && error)
            setupFailed("making the sentinel", error.value());
        std::FILE* file = std::fopen((sentinel_ / "neighbour" / "keep.txt").c_str(), "wb");
        if (!file || std::fputs("keep", file) < 0 || std::fclose(file) != 0)
            setupFailed("making the sentinel", errno ? errno : EIO);
        before_ = outsideInventory();
    }

    // A fresh, empty destination.
    const std::filesystem::path& reset()
    {
        clear();
        destination_ = sentinel_ / "destination";
        std::error_code error;
        if (!std::filesystem::create_directories(destination_, error) && error)
            setupFailed("making the destination", error.value());
        return destination_;
    }

    // Nothing outside the destination changed, and our writers made no links inside it unless
    // `symbolicLinks` allows them (a whole archive gets its links, never written through).
    // (Half-written files are not looked for by name: the fuzzer learns any name we compare
    // with and puts it in an archive. Output files here have no name until they are whole.)
    void verify(bool symbolicLinks = false) const
    {
        check(outsideInventory() == before_, "something outside the destination changed");
        std::error_code error;
        for (auto it = std::filesystem::recursive_directory_iterator(destination_, error); !error && it != std::filesystem::recursive_directory_iterator();
             it.increment(error)) {
            struct stat info {};
            if (::lstat(it->path().c_str(), &info) != 0)
                fail("lstat inside the destination");
            check(S_ISDIR(info.st_mode) || S_ISREG(info.st_mode) || (symbolicLinks && S_ISLNK(info.st_mode)),
                  "a writer made something other than a file, folder or allowed link");
        }
    }

    void clear()
    {
        if (destination_.empty())
            return;
        // Archives can mark folders read-only; make them removable again.
        std::error_code error;
        for (auto it = std::filesystem::recursive_directory_iterator(destination_, error); !error && it != std::filesystem::recursive_directory_iterator();
             it.increment(error)) {
            if (it->is_directory(error) && !it->is_symlink(error))
                ::chmod(it->path().c_str(), 0700);
        }
        ::chmod(destination_.c_str(), 0700);
        std::filesystem::remove_all(destination_, error);
    }

private:
    std::vector<std::string> outsideInventory() const
    {
        std::vector<std::string> items = inventory(sentinel_);
        std::erase_if(items, [](const std::string& item) { return item.rfind("destination\t", 0) == 0 || item.rfind("destination/", 0) == 0; });
        return items;
    }

    std::filesystem::path sentinel_;
    std::filesystem::path destination_;
    std::vector<std::string> before_;
};

}  // namespace corvale::fuzz

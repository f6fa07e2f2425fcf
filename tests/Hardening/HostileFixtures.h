#pragma once

#include "ArchiveCore/ArchiveErrors.h"
#include "Extraction/ExtractionInteraction.h"
#include "Extraction/Extractor.h"
#include "Extraction/ExtractorError.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/TreeWalk.h"

#include <gtest/gtest.h>

#include <exception>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <vector>

namespace corvale::test {

// An extraction nobody watches: the destination is given, no password is ever offered.
class SilentInteraction : public ExtractionInteraction {
public:
    std::optional<std::filesystem::path> chooseDestination(const std::filesystem::path&, bool) override { return std::nullopt; }
    std::optional<std::string> askPassword(const std::filesystem::path&, bool) override { return std::nullopt; }
    void showProgress(const LocalizableText&, const ExtractionProgress&) override {}
    void closeProgress() override {}
    void report(const ExtractionReport&) override {}
};

// The three ways an archive reaches the disk.
enum class Engine { whole, zipWriter, libArchiveWriter };

inline std::string engineName(Engine engine)
{
    switch (engine) {
    case Engine::whole: return "whole";
    case Engine::zipWriter: return "zipWriter";
    case Engine::libArchiveWriter: return "libArchiveWriter";
    }
    return "?";
}

// Everything under a folder with its kind, size and, for links, target; nothing is followed.
inline std::map<std::string, std::string> treeState(const std::filesystem::path& folder, const std::filesystem::path& excluded = {})
{
    std::map<std::string, std::string> state;
    const std::string skipped = excluded.empty() ? std::string() : excluded.lexically_relative(folder).string();
    walkTree(folder, [&](const TreeItem& item) {
        if (!skipped.empty() && item.relative == skipped)
            return false;
        const struct stat& info = item.info;
        std::string value = std::to_string(info.st_mode) + " " + std::to_string(info.st_size) + " " + std::to_string(info.st_mtime);
        if (S_ISLNK(info.st_mode))
            value += " -> " + item.linkTarget();
        if (S_ISREG(info.st_mode))
            value += " " + item.contents();
        state[std::string(item.relative)] = value;
        return true;
    });
    return state;
}

// A chosen folder with something of the user's in it, beside a folder that is not the
// user's choice at all. Extraction may add to the chosen folder; it may change nothing else.
class GuardedFolders {
public:
    GuardedFolders()
    {
        std::filesystem::create_directories(outside());
        std::filesystem::create_directories(chosen() / "mine");
        writeFile(outside() / "keep.txt", "outside");
        writeFile(chosen() / "mine" / "notes.txt", "the user's own");
        writeFile(chosen() / "existing.txt", "already here");
        before_ = treeState(scratch_.path(), chosen());
        mine_ = treeState(chosen());
    }

    std::filesystem::path outside() const { return scratch_ / "outside"; }
    std::filesystem::path chosen() const { return scratch_ / "chosen"; }
    const std::filesystem::path& root() const { return scratch_.path(); }

    // Nothing outside the chosen folder changed, and what was in it is still as it was.
    void expectNothingElseTouched() const
    {
        EXPECT_EQ(treeState(scratch_.path(), chosen()), before_) << "something outside the chosen folder changed";
        const std::map<std::string, std::string> now = treeState(chosen());
        for (const auto& [name, value] : mine_) {
            const auto found = now.find(name);
            EXPECT_TRUE(found != now.end() && found->second == value) << name << " of the user's was changed or removed";
        }
    }

    // What extraction added to the chosen folder.
    std::map<std::string, std::string> added() const
    {
        std::map<std::string, std::string> now = treeState(chosen());
        for (const auto& [name, value] : mine_)
            now.erase(name);
        return now;
    }

    // Our own writers make folders and regular files only, and leave no temporary files.
    void expectOnlyFilesAndFolders() const
    {
        walkTree(chosen(), [](const TreeItem& item) {
            EXPECT_TRUE(S_ISREG(item.info.st_mode) || item.isFolder()) << item.relative << " is neither a file nor a folder";
            EXPECT_NE(item.name.rfind(".corvale-", 0), 0u) << item.relative << " is a temporary file left behind";
            return true;
        });
    }

    // A whole archive also gets its symbolic links; never a device, a pipe or a temporary file.
    void expectNoSpecialFiles() const
    {
        walkTree(chosen(), [](const TreeItem& item) {
            EXPECT_TRUE(S_ISREG(item.info.st_mode) || S_ISLNK(item.info.st_mode) || item.isFolder()) << item.relative << " is a special file";
            EXPECT_NE(item.name.rfind(".corvale-", 0), 0u) << item.relative << " is a temporary file left behind";
            return S_ISDIR(item.info.st_mode);
        });
    }

private:
    ScratchFolder scratch_;
    std::map<std::string, std::string> before_;
    std::map<std::string, std::string> mine_;
};

// Extracts with the given engine through the engine's front door: the whole archive, selected items of a ZIP archive by our ZIP writer, and selected items with a
// password (which a password-less archive never asks for) by the libarchive writer.
inline std::exception_ptr extractWith(Engine engine, const std::filesystem::path& archive, const std::filesystem::path& folder,
                                      const std::vector<std::string>& items, const ExtractorSettings& settings = {})
{
    SilentInteraction interaction;
    Extractor extractor(interaction, settings);
    try {
        switch (engine) {
        case Engine::whole: extractor.extractArchive(archive, folder, std::nullopt); break;
        case Engine::zipWriter: extractor.extractItems(items, archive, folder, std::nullopt); break;
        case Engine::libArchiveWriter: extractor.extractItems(items, archive, folder, std::string("unused")); break;
        }
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}

// "none", or the kind of failure, for messages.
inline std::string describe(const std::exception_ptr& error)
{
    if (!error)
        return "none";
    try {
        std::rethrow_exception(error);
    } catch (const ExtractorError& e) {
        return std::string("ExtractorError: ") + e.what();
    } catch (const LibArchiveError& e) {
        return std::string("LibArchiveError: ") + e.raw();
    } catch (const ZipEntryError& e) {
        return std::string("ZipEntryError: ") + e.what();
    } catch (const ZipError& e) {
        return std::string("ZipError: ") + e.what();
    } catch (const std::system_error& e) {
        return std::string("system_error: ") + e.what();
    } catch (const std::exception& e) {
        return std::string("other: ") + e.what();
    }
}

// Failures an extraction may end with; anything else is a fault of its own.
inline bool isExpectedFailure(const std::exception_ptr& error)
{
    return describe(error).rfind("other: ", 0) != 0;
}

}  // namespace corvale::test

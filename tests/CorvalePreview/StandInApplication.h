#pragma once

#include "tests/support/ScratchFolder.h"

#include <QByteArray>
#include <QString>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace corvale::test {

// The desktop's default application for plain text, PNG pictures and unknown data, as
// xdg-open finds it: a desktop entry in a private XDG_DATA_HOME and the default in a private
// mimeapps.list. The program records each file it is given, and a copy of what it held then
// (the file itself goes with the preview's private folder).
class StandInApplication {
public:
    explicit StandInApplication(const std::filesystem::path& home) : home_(home)
    {
        std::filesystem::create_directories(home / "data/applications");
        std::filesystem::create_directories(home / "config");
        std::filesystem::create_directories(home / "opened");
        const std::filesystem::path program = home / "stand-in.sh";
        writeFile(program, "#!/bin/sh\n"
                           "n=$(ls '" + (home / "opened").string() + "' | grep -c '[.]name$')\n"
                           "cp \"$1\" '" + (home / "opened").string() + "'/$n.data\n"
                           "printf '%s' \"$1\" > '" + (home / "opened").string() + "'/$n.name.tmp\n"
                           "mv '" + (home / "opened").string() + "'/$n.name.tmp '" + (home / "opened").string() + "'/$n.name\n");
        std::filesystem::permissions(program, std::filesystem::perms(0755));
        writeFile(home / "data/applications/corvale-stand-in.desktop",
                  "[Desktop Entry]\nType=Application\nName=Stand-in\nExec=" + program.string() + " %f\n"
                  "MimeType=text/plain;image/png;application/octet-stream;\n");
        writeFile(home / "config/mimeapps.list", "[Default Applications]\ntext/plain=corvale-stand-in.desktop\n"
                                                 "image/png=corvale-stand-in.desktop\napplication/octet-stream=corvale-stand-in.desktop\n");
        set("XDG_DATA_HOME", (home / "data").string());
        set("XDG_CONFIG_HOME", (home / "config").string());
        // The generic route: xdg-open asks xdg-mime, which reads the files above.
        set("XDG_CURRENT_DESKTOP", std::nullopt);
        set("DE", std::nullopt);
        set("DESKTOP_SESSION", std::nullopt);
        // xdg-open only opens files for a graphical session.
        if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
            set("DISPLAY", ":corvale-test");
    }
    ~StandInApplication()
    {
        for (const auto& [name, value] : saved_)
            value ? ::setenv(name.c_str(), value->c_str(), 1) : ::unsetenv(name.c_str());
    }
    StandInApplication(const StandInApplication&) = delete;
    StandInApplication& operator=(const StandInApplication&) = delete;

    static bool available() { return toolAvailable("xdg-open") && toolAvailable("xdg-mime") && toolAvailable("file"); }

    struct Opened {
        std::string path;
        std::string data;
    };
    // What the program was given so far, in order.
    std::vector<Opened> opened() const
    {
        std::vector<Opened> result;
        for (int n = 0;; ++n) {
            const std::filesystem::path name = home_ / "opened" / (std::to_string(n) + ".name");
            if (!std::filesystem::exists(name))
                return result;
            result.push_back({readFile(name), readFile(home_ / "opened" / (std::to_string(n) + ".data"))});
        }
    }

private:
    void set(const std::string& name, const std::optional<std::string>& value)
    {
        if (!saved_.count(name)) {
            const char* old = std::getenv(name.c_str());
            saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        value ? ::setenv(name.c_str(), value->c_str(), 1) : ::unsetenv(name.c_str());
    }

    std::filesystem::path home_;
    std::map<std::string, std::optional<std::string>> saved_;
};

}  // namespace corvale::test

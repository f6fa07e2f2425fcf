#include "tests/support/ShapedZip.h"

#include <random>
#include <string>

namespace corvale::test {

ZipBuilder shapedZip(std::size_t members)
{
    std::mt19937 random(20261221);
    const auto pick = [&](std::size_t count) { return static_cast<std::size_t>(random() % count); };
    std::string deep;
    for (int level = 0; level < 300; ++level)
        deep += "level" + std::to_string(level) + "/";

    ZipBuilder zip;
    for (std::size_t i = 0; i < members; ++i) {
        const std::string top = "top" + std::to_string(pick(400));
        const std::string file = "file" + std::to_string(pick(300)) + ".txt";
        std::string name;
        switch (pick(14)) {
        case 12: name = top + "/sub/./" + file; break;                   // the same folder, written
        case 13: name = pick(2) ? top + "//sub\\" + file : "__MACOSX"; break; // otherwise; metadata as a name
        case 0: name = top; break;                                     // a file at the top, maybe a folder later
        case 1: name = top + "/"; break;                               // a folder entry
        case 2: name = "./" + top + "\\win\\" + file; break;           // other separators
        case 3: name = deep.substr(0, pick(deep.size())) + file; break; // deep, cut anywhere
        case 4: name = "__MACOSX/" + top + "/._" + file; break;          // left out
        case 5: name = top + "/sub/.DS_Store"; break;                    // left out
        case 6: name = top + "/caf\x82/" + file; break;                  // not UTF-8
        case 7: name = top + "/same/" + file + (pick(2) ? "/" : ""); break; // file, then folder
        default: name = top + "/" + std::string(1, static_cast<char>('a' + pick(6))) + "/" + file; break;
        }
        zip.add(name, std::string(pick(4), 'x'));
    }
    return zip;
}

}  // namespace corvale::test

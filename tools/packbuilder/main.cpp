// packbuilder [-p KEY=VALUE]... <folder> <output.dat>
//
// Packs every file and folder below <folder> into a data pack. Entry names are the paths
// relative to the folder with "\" between folders, as the game looks them up. The output
// depends only on the folder's contents and the properties: entries are sorted, no time
// is stored. The pack is scrambled for the file name part of <output.dat>, so it must be
// installed under that name.
#include "core/packformat.h"
#include "core/safefile.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

int Usage() {
    std::fprintf(stderr, "usage: packbuilder [-p KEY=VALUE]... <folder> <output.dat>\n");
    return 2;
}

bool ReadWholeFile(const fs::path& path, std::vector<uint8_t>& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// "sub/dir/file.lev" -> "sub\dir\file.lev". Empty for a name that has a backslash of
// its own, which the game would read as a folder separator.
std::string EntryName(const fs::path& relative) {
    std::string name;
    for (const fs::path& part : relative) {
        const std::string component = part.string();
        if (component.find('\\') != std::string::npos)
            return std::string();
        if (!name.empty())
            name += '\\';
        name += component;
    }
    return name;
}

} // namespace

int main(int argc, char** argv) {
    CPackWriter writer;
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-p") == 0) {
            if (++i >= argc)
                return Usage();
            const char* equals = std::strchr(argv[i], '=');
            if (!equals) {
                std::fprintf(stderr, "packbuilder: property \"%s\" has no '='\n", argv[i]);
                return 2;
            }
            std::string key(argv[i], static_cast<size_t>(equals - argv[i]));
            if (!writer.AddProperty(key, equals + 1)) {
                std::fprintf(stderr,
                             "packbuilder: property \"%s\" does not fit (key 1..63, "
                             "value up to 255 bytes)\n",
                             argv[i]);
                return 2;
            }
        } else {
            positional.push_back(argv[i]);
        }
    }
    if (positional.size() != 2)
        return Usage();
    const fs::path folder = positional[0];
    const fs::path output = positional[1];

    std::error_code error;
    if (!fs::is_directory(folder, error)) {
        std::fprintf(stderr, "packbuilder: %s is not a folder\n", folder.string().c_str());
        return 1;
    }
    const fs::path outputAbsolute = fs::weakly_canonical(fs::absolute(output), error);

    fs::recursive_directory_iterator walk(folder, fs::directory_options::follow_directory_symlink,
                                          error);
    if (error) {
        std::fprintf(stderr, "packbuilder: cannot read %s\n", folder.string().c_str());
        return 1;
    }
    for (const fs::directory_entry& item : walk) {
        const fs::path relative = fs::relative(item.path(), folder);
        const std::string name = EntryName(relative);
        if (item.is_directory()) {
            if (!writer.AddFolder(name)) {
                std::fprintf(stderr, "packbuilder: unusable folder name \"%s\"\n", name.c_str());
                return 1;
            }
            continue;
        }
        if (!item.is_regular_file())
            continue;
        if (fs::weakly_canonical(item.path(), error) == outputAbsolute)
            continue; // the pack being rebuilt inside its own folder
        std::vector<uint8_t> bytes;
        if (!ReadWholeFile(item.path(), bytes)) {
            std::fprintf(stderr, "packbuilder: cannot read %s\n", item.path().string().c_str());
            return 1;
        }
        if (!writer.AddFile(name, bytes)) {
            std::fprintf(stderr, "packbuilder: unusable file name \"%s\"\n", name.c_str());
            return 1;
        }
    }

    std::vector<uint8_t> pack;
    const std::string namePart = output.filename().string();
    if (!writer.Build(namePart.c_str(), pack)) {
        std::fprintf(stderr, "packbuilder: the pack would exceed 4 GiB\n");
        return 1;
    }
    if (!SafeFile_Write(output.string().c_str(), pack.data(), pack.size())) {
        std::fprintf(stderr, "packbuilder: cannot write %s\n", output.string().c_str());
        return 1;
    }
    return 0;
}

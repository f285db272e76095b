// kvpack: makes, lists and unpacks the game's data packs.
//   kvpack create OUT.dat NAME=FILE ...   entries in the order given
//   kvpack create OUT.dat --dir DIR       one entry per file, named after the file without its
//                                         extension, sorted by name
//   kvpack list PACK                      "name size offset" per directory entry, in file order
//   kvpack extract PACK NAME OUTFILE      one entry, unscrambled
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "graphics/data_pack.h"
#include "graphics/pack_writer.h"

namespace fs = std::filesystem;

namespace {

int Usage() {
    std::fprintf(stderr,
                 "usage: kvpack create OUT.dat NAME=FILE ...\n"
                 "       kvpack create OUT.dat --dir DIR\n"
                 "       kvpack list PACK\n"
                 "       kvpack extract PACK NAME OUTFILE\n");
    return 2;
}

int Fail(const std::string& reason) {
    std::fprintf(stderr, "kvpack: %s\n", reason.c_str());
    return 1;
}

// Reads the file to its end as raw bytes; an empty file gives empty data and true, and only a
// failed open or a bad stream gives false.
bool ReadWholeFile(const fs::path& path, std::vector<uint8_t>& data) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

int Create(const std::string& out, const std::vector<std::string>& args) {
    std::vector<PackEntry> entries;
    // The folder form applies only with exactly two arguments; "--dir" followed by anything else
    // is parsed as NAME=FILE and fails for lack of '='.
    if (args.size() == 2 && args[0] == "--dir") {
        std::map<std::string, fs::path> files;  // sorted by entry name, so the pack is reproducible
        std::error_code ec;
        // A folder that cannot be opened sets ec and yields no items, so the error is reported
        // after the loop.
        for (const fs::directory_entry& item : fs::directory_iterator(args[1], ec)) {
            if (!item.is_regular_file()) continue;
            std::string file = item.path().filename().string();
            if (file.empty() || file[0] == '.') continue;
            // The stem drops only the last extension: "title.png" gives "title" and "a.b.png"
            // gives "a.b", so "title.png" and "title.wav" clash.
            std::string name = item.path().stem().string();
            if (!files.emplace(name, item.path()).second)
                return Fail("two files in " + args[1] + " give the entry name " + name);
        }
        if (ec) return Fail("cannot read folder " + args[1] + ": " + ec.message());
        // Entries are created first and then filled in the same map order, so index i always
        // matches the file being read.
        for (const auto& [name, path] : files) entries.push_back({name, {}});
        size_t i = 0;
        for (const auto& [name, path] : files)
            if (!ReadWholeFile(path, entries[i++].data)) return Fail("cannot read " + path.string());
    } else {
        for (const std::string& arg : args) {
            // Splits at the first '=', so an entry name cannot contain '=' but a file path can.
            size_t eq = arg.find('=');
            if (eq == std::string::npos) return Fail("expected NAME=FILE, got " + arg);
            PackEntry entry{arg.substr(0, eq), {}};
            if (!ReadWholeFile(arg.substr(eq + 1), entry.data)) return Fail("cannot read " + arg.substr(eq + 1));
            entries.push_back(std::move(entry));
        }
    }
    std::string error;
    // Entries are handed to WritePack in order; any error text it sets is printed as the reason.
    if (!WritePack(out, entries, &error)) return Fail(error);
    return 0;
}

int List(const std::string& pack) {
    std::vector<PackDirectoryEntry> entries;
    if (!ReadPackDirectory(pack.c_str(), entries)) return Fail(pack + " is not a readable data pack");
    for (const PackDirectoryEntry& entry : entries)
        std::printf("%s %u %u\n", entry.name.c_str(), entry.size, entry.offset);
    return 0;
}

int Extract(const std::string& pack, const std::string& name, const std::string& out) {
    std::unique_ptr<uint8_t[]> data;
    uint32_t size = 0;
    if (!ReadPackEntry(pack.c_str(), name.c_str(), data, size))
        return Fail("cannot read entry " + name + " from " + pack);
    // Checking the stream after close catches both a failed open and a failed write; a zero-size
    // entry gives an empty file.
    std::ofstream file(out, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(data.get()), size);
    file.close();
    if (!file) return Fail("cannot write " + out);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    // create needs at least one argument after OUT.dat, while list and extract require exact
    // argument counts.
    if (args.size() >= 3 && args[0] == "create") return Create(args[1], {args.begin() + 2, args.end()});
    if (args.size() == 2 && args[0] == "list") return List(args[1]);
    if (args.size() == 4 && args[0] == "extract") return Extract(args[1], args[2], args[3]);
    return Usage();
}

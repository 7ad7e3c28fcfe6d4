// assetpack: writes the files that go into the asset package, as the package holds them, into a
// staging folder the build then zips: JSON with its layout compacted (jsonlayout.h), every other file
// as it is. Each file gets the same fixed time, so the same assets make the same package.
//
//   assetpack SOURCE_DIR STAGING_DIR NAME...     (NAME relative to SOURCE_DIR)

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tools/assetpack/jsonlayout.h"

namespace fs = std::filesystem;

namespace {

bool read_file(const fs::path& path, std::string* out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    *out = ss.str();
    return static_cast<bool>(in) || in.eof();
}

bool write_file(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out << bytes;
    return static_cast<bool>(out);
}

// 2020-01-01 00:00:00 UTC: the time every packaged file carries.
constexpr std::chrono::seconds kFixedTime{1577836800};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: assetpack SOURCE_DIR STAGING_DIR NAME...\n");
        return 2;
    }
    const fs::path source = argv[1];
    const fs::path staging = argv[2];
    std::error_code ec;
    fs::remove_all(staging, ec);
    const auto fixed = fs::file_time_type::clock::from_sys(std::chrono::sys_seconds(kFixedTime));
    for (int i = 3; i < argc; ++i) {
        const fs::path name = argv[i];
        std::string bytes;
        if (!read_file(source / name, &bytes)) {
            std::fprintf(stderr, "assetpack: %s: cannot be read\n", (source / name).c_str());
            return 1;
        }
        if (name.extension() == ".json") bytes = assetpack::compact_json_layout(bytes);
        const fs::path to = staging / name;
        if (!write_file(to, bytes)) {
            std::fprintf(stderr, "assetpack: %s: cannot be written\n", to.c_str());
            return 1;
        }
        fs::last_write_time(to, fixed, ec);
    }
    return 0;
}

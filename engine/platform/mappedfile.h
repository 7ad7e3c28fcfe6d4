#pragma once
// A file's bytes, read-only. Where the system can, the file is mapped into memory: its pages are
// read as they are touched and the system may drop them again, so a large file of which little is
// used (a font) costs little. Elsewhere it is read in whole.

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/status.h"

namespace engine {

class MappedFile {
public:
    // Fails, naming the file, when it cannot be read or is empty.
    static Result<std::unique_ptr<MappedFile>> open(const std::filesystem::path& file);
    // Bytes already read (a file inside an archive); null when empty.
    static std::unique_ptr<MappedFile> hold(const std::string& bytes);
    ~MappedFile();
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    const unsigned char* data() const { return data_; }
    size_t size() const { return size_; }
    bool mapped() const { return mapped_; }

private:
    MappedFile() = default;
    const unsigned char* data_ = nullptr;
    size_t size_ = 0;
    bool mapped_ = false;
    std::vector<unsigned char> read_;  // the bytes, when not mapped
};

}  // namespace engine

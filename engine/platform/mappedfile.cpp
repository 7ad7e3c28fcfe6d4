/*
 * Gives read access to a file's bytes, from a memory map where the system offers one and otherwise
 * from a copy in memory. Either way data_ and size_ describe the bytes, and mapped_ tells the
 * destructor whether there is a map to undo.
 */
#include "engine/platform/mappedfile.h"

#include <fstream>
#include <iterator>

#if defined(__unix__) || defined(__APPLE__)
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#define NS_CAN_MAP 1
#endif

namespace engine {

Result<std::unique_ptr<MappedFile>> MappedFile::open(const std::filesystem::path& file) {
    std::unique_ptr<MappedFile> f(new MappedFile());
#ifdef NS_CAN_MAP
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        struct stat st {};
        // mmap refuses a length of zero, so an empty file falls through to the reading path, which
        // reports it as empty.
        if (::fstat(fd, &st) == 0 && st.st_size > 0) {
            void* p = ::mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
            if (p != MAP_FAILED) {
                f->data_ = static_cast<const unsigned char*>(p);
                f->size_ = static_cast<size_t>(st.st_size);
                f->mapped_ = true;
            }
        }
        ::close(fd);
        // The map outlives the closed descriptor. If mapping failed, the file is read below
        // instead.
        if (f->mapped_) return {std::move(f)};
    }
#endif
    std::ifstream in(file, std::ios::binary);
    if (!in) return Status::fail(file.string() + ": cannot be read");
    f->read_.assign(std::istreambuf_iterator<char>(in), {});
    if (f->read_.empty()) return Status::fail(file.string() + ": is empty");
    f->data_ = f->read_.data();
    f->size_ = f->read_.size();
    return {std::move(f)};
}

// Copies the bytes, so the caller's string may go away; null when there are none.
std::unique_ptr<MappedFile> MappedFile::hold(const std::string& bytes) {
    if (bytes.empty()) return nullptr;
    std::unique_ptr<MappedFile> f(new MappedFile());
    f->read_.assign(bytes.begin(), bytes.end());
    f->data_ = f->read_.data();
    f->size_ = f->read_.size();
    return f;
}

MappedFile::~MappedFile() {
#ifdef NS_CAN_MAP
    if (mapped_) ::munmap(const_cast<unsigned char*>(data_), size_);
#endif
}

}  // namespace engine

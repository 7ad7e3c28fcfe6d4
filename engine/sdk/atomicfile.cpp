/*
 * Reads files and package assets under a size limit, and replaces files by way of a temporary one.
 * Both readers touch the caller's string only once the size has passed, so a failure leaves it as
 * it was. The writer depends on its order: write, fsync, rename, then fsync of the folder.
 */
#include "engine/sdk/atomicfile.h"

#include "engine/platform/assetfiles.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <system_error>

namespace engine {

namespace {
std::string errno_text(int err) {
    return std::strerror(err);
}

// write may take only part of the data, so the loop goes on with the rest; a call interrupted by a
// signal is repeated.
bool write_all(int fd, std::string_view data) {
    while (!data.empty()) {
        ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}
}  // namespace

Status read_asset_bounded(std::string_view name, size_t max_bytes, std::string* out) {
    std::string data;
    if (Status s = AssetFiles::read(name, &data); !s) return s;
    if (data.size() > max_bytes) return Status::fail("larger than " + std::to_string(max_bytes) + " bytes");
    *out = std::move(data);
    return Status::ok();
}

Status read_file_bounded(const std::filesystem::path& file, size_t max_bytes, std::string* out) {
    std::error_code ec;
    auto st = std::filesystem::status(file, ec);
    if (ec || !std::filesystem::exists(st)) return Status::fail("no such file");
    if (!std::filesystem::is_regular_file(st)) return Status::fail("not a regular file");
    std::ifstream in(file, std::ios::binary);
    if (!in) return Status::fail("cannot be read");
    std::string data;
    // One byte more than the limit tells a full file from one that is too big: with a limit of 10,
    // a 10-byte file reads 10 and passes, a longer one reads 11 and is refused. A short read sets
    // eof and fail but not bad, hence the test for bad alone.
    data.resize(max_bytes + 1);
    in.read(data.data(), static_cast<std::streamsize>(data.size()));
    if (in.bad()) return Status::fail("cannot be read");
    data.resize(static_cast<size_t>(in.gcount()));
    if (data.size() > max_bytes) return Status::fail("larger than " + std::to_string(max_bytes) + " bytes");
    *out = std::move(data);
    return Status::ok();
}

Status write_file_atomically(const std::filesystem::path& file, std::string_view data) {
    std::error_code ec;
    auto folder = file.parent_path();
    // A bare file name has no parent path, and the folder is opened again at the end.
    if (folder.empty()) folder = ".";
    std::filesystem::create_directories(folder, ec);
    if (ec) return Status::fail(folder.string() + ": " + ec.message());
    auto tmp = file;
    // Kept beside the target because rename cannot cross file systems; the process id keeps two
    // processes from sharing one temporary file.
    tmp += ".tmp" + std::to_string(::getpid());
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return Status::fail(tmp.string() + ": " + errno_text(errno));
    // Synced before the rename, or a crash could leave the final name on a file whose data never
    // reached the disk.
    bool ok = write_all(fd, data) && ::fsync(fd) == 0;
    // Saved now because close can overwrite errno.
    int err = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (!ok || std::rename(tmp.c_str(), file.c_str()) != 0) {
        if (ok) err = errno;
        ::unlink(tmp.c_str());
        return Status::fail(file.string() + ": " + errno_text(err));
    }
    // The rename itself is durable once the folder is.
    int dfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A folder that cannot be opened is not reported, as the new file is already in place.
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return Status::ok();
}

}  // namespace engine

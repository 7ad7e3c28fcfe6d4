#include "engine/platform/assetfiles.h"

#include "engine/core/log.h"

#include <physfs.h>
#include "engine/platform/sdllibrary.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace engine {

namespace fs = std::filesystem;

namespace {

std::mutex g_mutex;
fs::path g_source;
bool g_archive = false;
bool g_chosen = false;  // mount was called: no default source is mounted behind its back

const char* physfs_error() {
    return PHYSFS_getErrorByCode(PHYSFS_getLastErrorCode());
}

void init_once() {
    static std::once_flag once;
    std::call_once(once, [] {
        PHYSFS_init(nullptr);
        // A folder of assets may link to others (a test's folder shares the bundled templates);
        // names still cannot leave the source (check_name).
        PHYSFS_permitSymbolicLinks(1);
        std::atexit([] { PHYSFS_deinit(); });
    });
}

fs::path executable_dir() {
#if defined(__linux__) && !defined(__ANDROID__)
    // What SDL reads for it, without loading SDL (a headless run needs no window library).
    std::error_code ec;
    if (fs::path exe = fs::read_symlink("/proc/self/exe", ec); !ec && exe.is_absolute())
        return exe.parent_path();
#endif
    if (!SdlLibrary::get()) return {};
    char* base = SDL_GetBasePath();
    if (!base) return {};
    fs::path dir(base);
    SDL_free(base);
    // SDL ends the folder with a separator: "/usr/bin/" has no file name and its parent is itself.
    if (!dir.has_filename()) dir = dir.parent_path();
    return dir;
}

bool same_folder(const fs::path& a, const fs::path& b) {
    std::error_code ec;
    return !a.empty() && !b.empty() && fs::equivalent(a, b, ec);
}

// Mounts without taking the lock; the caller holds it.
Status mount_locked(const fs::path& source) {
    init_once();
    if (!g_source.empty()) PHYSFS_unmount(g_source.c_str());
    g_source.clear();
    std::error_code ec;
    if (!fs::exists(source, ec)) return Status::fail(source.string() + ": no assets there");
    if (!PHYSFS_mount(source.c_str(), nullptr, 0))
        return Status::fail(source.string() + ": the assets cannot be opened (" + physfs_error() + ")");
    g_source = source;
    g_archive = !fs::is_directory(source, ec);
    return Status::ok();
}

void ensure_mounted() {
    std::lock_guard lock(g_mutex);
    if (!g_source.empty() || g_chosen) return;
    Result<fs::path> found = AssetFiles::find_default();
    if (!found) return;
    // Each read that follows fails naming its file; the source's own fault is said once.
    static bool told = false;
    if (Status s = mount_locked(*found); !s && !told) {
        told = true;
        Log::error("assets: " + s.message());
    }
}

void list_into(const std::string& folder, std::string_view extension, std::vector<std::string>* out) {
    char** names = PHYSFS_enumerateFiles(folder.c_str());
    if (!names) return;
    for (char** n = names; *n; ++n) {
        const std::string name = folder.empty() ? std::string(*n) : folder + "/" + *n;
        PHYSFS_Stat st{};
        if (!PHYSFS_stat(name.c_str(), &st)) continue;
        if (st.filetype == PHYSFS_FILETYPE_DIRECTORY) {
            list_into(name, extension, out);
        } else if (extension.empty() ||
                   (name.size() >= extension.size() &&
                    name.compare(name.size() - extension.size(), extension.size(), extension) == 0)) {
            out->push_back(name);
        }
    }
    PHYSFS_freeList(names);
}

// A folder's files straight from its directory entries, which carry each file's type: PhysFS
// stats every entry it lists (and asks whether it can be written), most of the start's listing.
// Links are followed, as PhysFS does with them permitted; a link to nothing is left out.
void list_folder(const fs::path& root, const std::string& folder, std::string_view extension,
                 std::vector<std::string>* out) {
    std::error_code ec;
    fs::directory_iterator it(folder.empty() ? root : root / folder, ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        const std::string file = it->path().filename().string();
        const std::string name = folder.empty() ? file : folder + "/" + file;
        std::error_code type_ec;
        if (it->is_directory(type_ec)) {
            list_folder(root, name, extension, out);
        } else if (it->exists(type_ec) &&
                   (extension.empty() ||
                    (name.size() >= extension.size() &&
                     name.compare(name.size() - extension.size(), extension.size(), extension) == 0))) {
            out->push_back(name);
        }
    }
}

// A folder's file read whole: one open, one size and the reads, without PhysFS's lock that every
// worker thread reading ahead waits on. 0 when it is read, else -1 when it cannot be opened as a
// file, or the error of the read that failed.
int read_folder_file(const fs::path& path, std::string* bytes) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    bytes->resize(static_cast<size_t>(st.st_size));
    size_t done = 0;
    int error = 0;
    while (done < bytes->size()) {
        const ssize_t n = ::read(fd, bytes->data() + done, bytes->size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error = n < 0 ? errno : EIO;  // cut short while being read
            break;
        }
        done += static_cast<size_t>(n);
    }
    ::close(fd);
    return error;
}

// The folder the assets are read from, or empty when they come from an archive (or nowhere).
fs::path mounted_folder() {
    return g_archive ? fs::path() : g_source;
}

}  // namespace

Status AssetFiles::mount(const fs::path& source) {
    std::lock_guard lock(g_mutex);
    g_chosen = true;
    return mount_locked(source);
}

const fs::path& AssetFiles::source() {
    ensure_mounted();
    return g_source;
}

bool AssetFiles::archive() {
    ensure_mounted();
    return g_archive;
}

Result<fs::path> AssetFiles::find_default() {
    if (const char* env = std::getenv("NS_ASSETS"); env && *env) return fs::path(env);
    const fs::path exe = executable_dir();
    std::error_code ec;
#if defined(NS_SOURCE_DIR) && defined(NS_BUILD_DIR)
    // A development build reads the source tree, so an edited asset shows at the next run.
    if (same_folder(exe, NS_BUILD_DIR) && fs::is_directory(fs::path(NS_SOURCE_DIR) / "assets", ec))
        return fs::path(NS_SOURCE_DIR) / "assets";
#endif
    const fs::path candidates[] = {exe / "nightshore.pak",
                                   exe.parent_path() / "share/nightshore/nightshore.pak"};
    for (const fs::path& c : candidates)
        if (!exe.empty() && fs::is_regular_file(c, ec)) return fs::path(c);
    return Status::fail("no nightshore.pak beside the executable or in " +
                        (exe.parent_path() / "share/nightshore").string() + ", and NS_ASSETS is not set");
}

Status AssetFiles::check_name(std::string_view name) {
    auto refuse = [&](const char* what) {
        return Status::fail("asset name '" + std::string(name) + "' " + what);
    };
    if (name.empty()) return refuse("is empty");
    if (name.front() == '/') return refuse("is an absolute path");
    if (name.find('\\') != std::string_view::npos) return refuse("contains '\\'");
    if (name.find(':') != std::string_view::npos) return refuse("contains ':'");
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string_view::npos) end = name.size();
        std::string_view part = name.substr(start, end - start);
        if (part.empty()) return refuse("has an empty part");
        if (part == "." || part == "..") return refuse("leaves its folder ('.' or '..')");
        start = end + 1;
    }
    return Status::ok();
}

Status AssetFiles::read(std::string_view name, std::string* bytes) {
    if (Status s = check_name(name); !s) return s;
    ensure_mounted();
    if (const fs::path folder = mounted_folder(); !folder.empty()) {
        const int error = read_folder_file(folder / std::string(name), bytes);
        if (error < 0) return Status::fail(label(name) + ": cannot be read");
        if (error > 0) return Status::fail(label(name) + ": cannot be read (" + std::strerror(error) + ")");
        return Status::ok();
    }
    const std::string n(name);
    PHYSFS_File* f = PHYSFS_openRead(n.c_str());
    if (!f) return Status::fail(label(name) + ": cannot be read");
    const PHYSFS_sint64 len = PHYSFS_fileLength(f);
    bool ok = len >= 0;
    if (ok) {
        bytes->resize(static_cast<size_t>(len));
        ok = PHYSFS_readBytes(f, bytes->data(), static_cast<PHYSFS_uint64>(len)) == len;
    }
    PHYSFS_close(f);
    if (!ok) return Status::fail(label(name) + ": cannot be read (" + physfs_error() + ")");
    return Status::ok();
}

bool AssetFiles::exists(std::string_view name) {
    if (!check_name(name)) return false;
    ensure_mounted();
    if (const fs::path folder = mounted_folder(); !folder.empty()) {
        std::error_code ec;
        return fs::is_regular_file(folder / std::string(name), ec);
    }
    PHYSFS_Stat st{};
    return PHYSFS_stat(std::string(name).c_str(), &st) && st.filetype == PHYSFS_FILETYPE_REGULAR;
}

std::vector<std::string> AssetFiles::list(std::string_view folder, std::string_view extension) {
    std::vector<std::string> out;
    if (!folder.empty() && !check_name(folder)) return out;
    ensure_mounted();
    if (const fs::path root = mounted_folder(); !root.empty())
        list_folder(root, std::string(folder), extension, &out);
    else
        list_into(std::string(folder), extension, &out);
    std::sort(out.begin(), out.end());
    return out;
}

Result<std::unique_ptr<MappedFile>> AssetFiles::map(std::string_view name) {
    if (Status s = check_name(name); !s) return s;
    // A folder's file is mapped where it can be; anything else is read (and said) as any asset is.
    if (!archive()) {
        if (auto f = MappedFile::open(source() / fs::path(std::string(name)))) return f;
    }
    std::string bytes;
    if (Status s = read(name, &bytes); !s) return s;
    if (auto f = MappedFile::hold(bytes)) return {std::move(f)};
    return Status::fail(label(name) + ": is empty");
}

std::string AssetFiles::label(std::string_view name) {
    ensure_mounted();
    std::string top = g_source.filename().string();
    if (top.empty()) top = "assets";
    return top + "/" + std::string(name);
}

}  // namespace engine

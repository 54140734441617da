// The reader and the writer of files named by the user.
#include "base/UserFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>

#include "base/FileIO.h"

namespace userfile {

namespace {

std::string folderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

bool writeAll(int fd, const uint8_t* data, size_t size) {
    while (size != 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// The mode a new file of fopen gets.
mode_t newFileMode() {
    mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

// 0 when nothing is at the path or a regular file is; the reason otherwise. *mode gets the
// mode the written file is to have, *owner and *group (when given) those of the file there.
int existingTarget(const std::string& path, mode_t* mode, int* owner = nullptr, int* group = nullptr) {
    struct stat st;
    *mode = newFileMode();
    if (owner != nullptr) *owner = *group = -1;
    if (lstat(path.c_str(), &st) != 0) return errno == ENOENT ? 0 : errno;
    if (!S_ISREG(st.st_mode)) return kNotRegular;
    *mode = st.st_mode & 0777;
    if (owner != nullptr) {
        *owner = static_cast<int>(st.st_uid);
        *group = static_cast<int>(st.st_gid);
    }
    return 0;
}

}  // namespace

std::string missingFolderText(const std::string& path) {
    std::string missing;
    struct stat st;
    for (std::string folder = folderOf(path);
         folder != "." && folder != "/" && stat(folder.c_str(), &st) != 0 && errno == ENOENT; folder = folderOf(folder))
        missing = folder;
    if (missing.empty()) return missing;
    return "the folder " + missing + " does not exist (" + std::strerror(ENOENT) + ")";
}

std::string refusalText(const std::string& path, int why) {
    if (path.empty()) return "no file name was given";
    switch (why) {
        case 0:
            return path;
        case kNotRegular:
            return path + " is not a regular file";
        case kTooLarge:
            return path + " is too large";
        case kEmpty:
            return path + " is empty";
        case kNotOwned:
            return path + " is owned by another user";
        case kLinked:
            return path + " has more than one link";
        case kOpenToOthers:
            return path + " may be opened by group or others";
        case ENOENT: {
            const std::string folder = missingFolderText(path);
            return folder.empty() ? path + " does not exist" : path + ": " + folder;
        }
        default:
            return path + ": " + std::strerror(why);
    }
}

std::string reasonText(int why) {
    switch (why) {
        case kNotRegular:
            return "not a regular file";
        case kTooLarge:
            return "too large";
        case kEmpty:
            return "empty";
        case kNotOwned:
            return "owned by another user";
        case kLinked:
            return "one of several links to the file";
        case kOpenToOthers:
            return "open to group or others";
        default:
            return why > 0 ? std::strerror(why) : "not a regular file";
    }
}

void noteRefusal(const std::string& path, int why) { std::fprintf(stderr, "%s\n", refusalText(path, why).c_str()); }

FileHandle* openRead(const std::string& path, long maxSize, int* why, long* size) {
    FileIO* io = FileIO::getInstance();
    FileHandle* f = io->openReadRegular(path.c_str(), maxSize, why, true);
    if (f == nullptr || size == nullptr) return f;
    *size = io->seek(f, 0, 2) == 0 ? io->tell(f) : -1;
    if (*size < 0 || io->seek(f, 0, 0) != 0) {
        *why = EIO;
        io->close(f);
        return nullptr;
    }
    return f;
}

int readAll(const std::string& path, long maxSize, std::vector<uint8_t>* out, bool emptyAllowed) {
    out->clear();
    int why = 0;
    long size = 0;
    FileHandle* f = openRead(path, maxSize, &why, &size);
    if (f == nullptr) return why;
    FileIO* io = FileIO::getInstance();
    if (size == 0) {
        io->close(f);
        return emptyAllowed ? 0 : kEmpty;
    }
    out->resize(static_cast<size_t>(size));
    if (io->read(out->data(), out->size(), 1, f) != 1) {
        // The file shrank under the read.
        why = EIO;
        out->clear();
    }
    io->close(f);
    return why;
}

int checkSource(const std::string& path, long maxSize, bool emptyAllowed) {
    int why = 0;
    long size = 0;
    FileHandle* f = openRead(path, maxSize, &why, &size);
    if (f == nullptr) return why;
    FileIO::getInstance()->close(f);
    return size == 0 && !emptyAllowed ? kEmpty : 0;
}

int checkTarget(const std::string& path) {
    if (path.empty() || path.back() == '/') return kNotRegular;
    mode_t mode;
    int why = existingTarget(path, &mode);
    if (why != 0) return why;
    const std::string folder = folderOf(path);
    struct stat st;
    if (stat(folder.c_str(), &st) != 0) return errno;
    if (!S_ISDIR(st.st_mode)) return ENOTDIR;
    return access(folder.c_str(), W_OK | X_OK) == 0 ? 0 : errno;
}

Output::~Output() { discard(); }

void Output::discard() {
    if (fd >= 0) ::close(fd);
    fd = -1;
    // The temporary file, or the name this output created itself.
    if (!temporary.empty()) ::unlink(temporary.c_str());
    temporary.clear();
}

int Output::begin(const std::string& path, bool fresh) {
    discard();
    failure = 0;
    owner = group = -1;
    target = path;
    if (path.empty() || path.back() == '/') return failure = kNotRegular;
    if (fresh) {
        fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
        if (fd >= 0) {
            mode = newFileMode();
            temporary = path;
            return 0;
        }
        if (errno != EEXIST) return failure = errno;
        // A name made up here that someone else took first is theirs: not written over.
        struct stat st;
        if (lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid != 0 && st.st_uid != geteuid())
            return failure = EEXIST;
    }
    mode_t kept;
    if (const int why = existingTarget(path, &kept, &owner, &group)) return failure = why;
    mode = kept;
    std::string folder = folderOf(path);
    std::string pattern = folder + (folder == "/" ? "" : "/") + ".ravcli-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    fd = mkstemp(name.data());
    if (fd < 0) return failure = errno;
    temporary = name.data();
    return 0;
}

bool Output::write(const void* data, size_t size) {
    if (fd < 0 || failure != 0) return false;
    if (size != 0 && !writeAll(fd, static_cast<const uint8_t*>(data), size)) failure = errno != 0 ? errno : EIO;
    return failure == 0;
}

int Output::finish() {
    if (fd < 0 && failure == 0) failure = EBADF;
    // A replaced file keeps its owner and group.
    if (failure == 0 && owner >= 0 && fchown(fd, static_cast<uid_t>(owner), static_cast<gid_t>(group)) != 0)
        failure = errno;
    if (failure == 0 && (fchmod(fd, mode) != 0 || fsync(fd) != 0)) failure = errno;
    if (fd >= 0 && ::close(fd) != 0 && failure == 0) failure = errno;
    fd = -1;
    if (failure == 0 && temporary != target && ::rename(temporary.c_str(), target.c_str()) != 0) failure = errno;
    if (failure == 0) temporary.clear();
    discard();
    return failure;
}

int replace(const std::string& path, const void* data, size_t size) {
    if (data == nullptr && size != 0) return kNotRegular;
    Output out;
    if (const int why = out.begin(path)) return why;
    out.write(data, size);
    return out.finish();
}

int create(const std::string& path, const void* data, size_t size) {
    if (data == nullptr && size != 0) return kNotRegular;
    Output out;
    if (const int why = out.begin(path, true)) return why;
    out.write(data, size);
    return out.finish();
}

namespace {

// The names openAppend created in this run.
std::set<std::string>& createdNames() {
    static std::set<std::string> names;
    return names;
}

}  // namespace

FileHandle* openAppend(const std::string& path, const char* mode, int* why, bool ownedOnly) {
    bool made = false;
    FileHandle* file = FileIO::getInstance()->openAppendRegular(path.c_str(), mode, why, &made, 0666, ownedOnly);
    if (made) createdNames().insert(path);
    return file;
}

void removeIfCreatedEmpty(const std::string& path) {
    struct stat st;
    if (createdNames().count(path) != 0 && lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size == 0)
        ::unlink(path.c_str());
}

int closeAppend(FileHandle* file, const std::string& path) {
    if (file == nullptr) return 0;
    FileIO* io = FileIO::getInstance();
    io->flush(file);
    // The first write that failed, also one before the flush.
    int why = io->writeError(file);
    if (why == 0 && io->error(file) != 0) why = EIO;
    errno = 0;
    if (io->close(file) != 0 && why == 0) why = errno != 0 ? errno : EIO;
    if (why != 0) removeIfCreatedEmpty(path);
    return why;
}

Appended::~Appended() {
    if (file != nullptr) FileIO::getInstance()->close(file);
}

int Appended::open(const std::string& name, const char* mode) {
    close();
    path = name;
    int why = 0;
    file = openAppend(path, mode, &why);
    return file != nullptr ? 0 : why;
}

int Appended::close() {
    FileHandle* f = file;
    file = nullptr;
    return closeAppend(f, path);
}

}  // namespace userfile

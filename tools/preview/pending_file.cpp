#include "pending_file.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>
#include <set>
#include <system_error>

#include "errors.h"

namespace fs = std::filesystem;


namespace preview {

namespace {

// Named temporaries are ".NAME.pixelate-preview-PID-TOKEN.part": the marker and the
// process say whose they are, the token (one per run) keeps two runs apart.
const std::string temporaryMarker = ".pixelate-preview-";
const std::string temporarySuffix = ".part";

uint32_t processId() {
#ifdef _WIN32
    return uint32_t(GetCurrentProcessId());
#else
    return uint32_t(getpid());
#endif
}

// Whether the process has ended: only a definite answer counts, so a process that
// exists but may not be signalled or opened is alive.
bool processIsGone(uint32_t pid) {
#ifdef _WIN32
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, DWORD(pid));
    if (process == nullptr) return GetLastError() == ERROR_INVALID_PARAMETER;
    const DWORD state = WaitForSingleObject(process, 0);
    CloseHandle(process);
    return state == WAIT_OBJECT_0;
#else
    return pid > 0 && pid <= uint32_t(INT32_MAX) && kill(pid_t(pid), 0) != 0 && errno == ESRCH;
#endif
}

const std::string &runToken() {
    static const std::string token = [] {
        std::random_device random;
        char text[16];
        std::snprintf(text, sizeof text, "%08x", unsigned(random()));
        return std::string(text);
    }();
    return token;
}

std::string temporaryName(const std::string &label) {
    return "." + label + temporaryMarker + std::to_string(processId()) + "-" + runToken() +
           temporarySuffix;
}

// The process that made a named temporary, or 0 if the name is not one of ours.
uint32_t temporaryOwner(const std::string &name) {
    if (name.size() < 1 + temporaryMarker.size() + temporarySuffix.size() + 10 || name[0] != '.' ||
        name.compare(name.size() - temporarySuffix.size(), temporarySuffix.size(), temporarySuffix) != 0)
        return 0;
    const size_t marker = name.rfind(temporaryMarker);
    if (marker == std::string::npos || marker < 2) return 0;
    const std::string rest = name.substr(marker + temporaryMarker.size(),
                                         name.size() - temporarySuffix.size() - marker - temporaryMarker.size());
    const size_t dash = rest.find('-');
    if (dash == std::string::npos || dash == 0 || dash > 10 || rest.size() != dash + 9) return 0;
    const std::string pid = rest.substr(0, dash);
    const std::string token = rest.substr(dash + 1);
    if (pid.find_first_not_of("0123456789") != std::string::npos ||
        token.find_first_not_of("0123456789abcdef") != std::string::npos)
        return 0;
    const unsigned long long owner = std::stoull(pid);
    return owner > 0 && owner <= UINT32_MAX ? uint32_t(owner) : 0;
}

// Removes, once per folder and run, the named temporaries that runs killed outright
// (SIGKILL, a power cut) left there: ours by name, of processes that are gone. No
// other file is touched.
void removeStaleTemporaries(const fs::path &folder) {
    static std::set<fs::path> cleaned;
    std::error_code error;
    const fs::path key = fs::absolute(folder, error).lexically_normal();
    if (error || !cleaned.insert(key).second) return;
    for (fs::directory_iterator entry(key, error), end; !error && entry != end; entry.increment(error)) {
        const uint32_t owner = temporaryOwner(entry->path().filename().string());
        std::error_code ignored;
        if (owner != 0 && owner != processId() && entry->is_regular_file(ignored) && processIsGone(owner))
            fs::remove(entry->path(), ignored);
    }
}

#ifdef O_TMPFILE
// Unnamed temporaries are linked in through /proc/self/fd; each holds a descriptor
// until then, so they are used while descriptors are plentiful (a run of many
// frames may go past the limit: its later frames get named temporaries).
bool unnamedAvailable() {
    static const bool procMounted = access("/proc/self/fd", X_OK) == 0;
    static const rlim_t limit = [] {
        rlimit limits{};
        if (getrlimit(RLIMIT_NOFILE, &limits) != 0) return rlim_t(0);
        if (limits.rlim_cur < limits.rlim_max) {
            limits.rlim_cur = limits.rlim_max == RLIM_INFINITY ? rlim_t(65536) : limits.rlim_max;
            setrlimit(RLIMIT_NOFILE, &limits);
            getrlimit(RLIMIT_NOFILE, &limits);
        }
        return limits.rlim_cur == RLIM_INFINITY ? rlim_t(65536) : limits.rlim_cur;
    }();
    return procMounted && limit > 64;
}

// A descriptor of a new unnamed file in the folder, -1 where the file system has none
// (or descriptors run short), or -2 with errno for a folder that cannot be written.
int openUnnamed(const fs::path &folder) {
    if (!unnamedAvailable()) return -1;
    const int descriptor = open(folder.empty() ? "." : folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (descriptor >= 0) {
        // Keep a margin of descriptors for everything else the run opens.
        if (descriptor + 64 < getdtablesize()) return descriptor;
        close(descriptor);
        return -1;
    }
    if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL || errno == EMFILE || errno == ENFILE) return -1;
    return -2;
}
#endif

bool writeAll(int descriptor, const uint8_t *bytes, size_t size) {
#ifdef _WIN32
    (void)descriptor;
    (void)bytes;
    return size == 0;
#else
    while (size > 0) {
        const ssize_t written = ::write(descriptor, bytes, size);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        bytes += written;
        size -= size_t(written);
    }
    return true;
#endif
}

}  // namespace

[[noreturn]] void failWrite(const fs::path &path, const std::string &reason) {
    throw RunFailure("cannot write '" + path.string() + "': " + reason);
}

PendingFile::PendingFile(fs::path finalPath, const fs::path &stagingFolder, const std::string &label)
    : final_(std::move(finalPath)) {
    std::error_code error;
    if (fs::is_directory(final_, error)) failWrite(final_, "it is a folder");
    const fs::path folder = stagingFolder.empty() ? final_.parent_path() : stagingFolder;
#ifdef O_TMPFILE
    unnamed_ = openUnnamed(folder);
    if (unnamed_ == -2) failWrite(final_, std::strerror(errno));
#endif
    removeStaleTemporaries(folder.empty() ? fs::path(".") : folder);
    temporary_ = folder / temporaryName(label.empty() ? final_.filename().string() : label);
    if (unnamed_ >= 0) return;
    unnamed_ = -1;
    std::FILE *file = std::fopen(temporary_.string().c_str(), "wb");
    if (file == nullptr) failWrite(final_, std::strerror(errno));
    std::fclose(file);
}

PendingFile::~PendingFile() {
    if (stream_ != nullptr) std::fclose(stream_);
#ifndef _WIN32
    if (unnamed_ >= 0) {
        close(unnamed_);  // an unnamed file goes with its last descriptor
        if (!committed_) return;
    }
#endif
    if (committed_) return;
    std::error_code ignored;
    fs::remove(temporary_, ignored);
}

void PendingFile::append(const uint8_t *bytes, size_t size) {
    if (unnamed_ >= 0) {
        if (!writeAll(unnamed_, bytes, size)) failWrite(final_, std::strerror(errno));
        return;
    }
    if (stream_ == nullptr) stream_ = std::fopen(temporary_.string().c_str(), "wb");
    if (stream_ == nullptr) failWrite(final_, std::strerror(errno));
    if (std::fwrite(bytes, 1, size, stream_) != size) failWrite(final_, std::strerror(errno));
}

void PendingFile::overwrite(uint64_t offset, const uint8_t *bytes, size_t size) {
#ifndef _WIN32
    if (unnamed_ >= 0) {
        if (pwrite(unnamed_, bytes, size, off_t(offset)) != ssize_t(size)) failWrite(final_, std::strerror(errno));
        return;
    }
#endif
#ifdef _WIN32
    auto seek = [&](uint64_t to, int from) { return _fseeki64(stream_, int64_t(to), from); };
#else
    auto seek = [&](uint64_t to, int from) { return fseeko(stream_, off_t(to), from); };
#endif
    if (stream_ == nullptr || seek(offset, SEEK_SET) != 0 || std::fwrite(bytes, 1, size, stream_) != size ||
        seek(0, SEEK_END) != 0)
        failWrite(final_, std::strerror(errno));
}

void PendingFile::write(const std::vector<uint8_t> &bytes) {
#ifndef _WIN32
    if (unnamed_ >= 0) {
        if (lseek(unnamed_, 0, SEEK_SET) != 0 || ftruncate(unnamed_, 0) != 0 ||
            !writeAll(unnamed_, bytes.data(), bytes.size()))
            failWrite(final_, std::strerror(errno));
        return;
    }
#endif
    std::FILE *file = std::fopen(temporary_.string().c_str(), "wb");
    if (file == nullptr) failWrite(final_, std::strerror(errno));
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    const int savedErrno = errno;
    if (std::fclose(file) != 0 || !written) failWrite(final_, std::strerror(written ? errno : savedErrno));
}

void PendingFile::commit() {
    if (stream_ != nullptr) {
        const int closed = std::fclose(stream_);
        stream_ = nullptr;
        if (closed != 0) failWrite(final_, std::strerror(errno));
    }
#ifndef _WIN32
    if (unnamed_ >= 0) {
        // A link cannot replace a file: the unnamed file gets the temporary's name, then
        // is renamed over the final one like a named temporary.
        const std::string self = "/proc/self/fd/" + std::to_string(unnamed_);
        if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, temporary_.c_str(), AT_SYMLINK_FOLLOW) != 0)
            failWrite(final_, std::strerror(errno));
        close(unnamed_);
        unnamed_ = -1;
    }
#endif
    std::error_code error;
    fs::rename(temporary_, final_, error);
    if (error) {
        const std::string reason = error.message();
        fs::remove(temporary_, error);
        failWrite(final_, reason);
    }
    committed_ = true;
}

}  // namespace preview

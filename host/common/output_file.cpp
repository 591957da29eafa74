// Files written whole or not at all (output_file.h).
#include "common/output_file.h"

#include <atomic>
#include <cerrno>
#include <cstring>

#include "common/file_checks.h"

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace panel_host {

namespace {

unsigned long process_id() {
#if defined(_WIN32)
    return GetCurrentProcessId();
#else
    return static_cast<unsigned long>(getpid());
#endif
}

// A file of this process's own, never one that stood there before: a
// leftover of the same name (or something else under it) is not opened.
std::FILE* create_new(const std::string& path) {
#if defined(_WIN32)
    int fd = _open(path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
    if (fd < 0) return nullptr;
    std::FILE* file = _fdopen(fd, "wb");
    // The stream owns the descriptor only once _fdopen succeeds, so a failure has to close it
    // here.
    if (file == nullptr) _close(fd);
#else
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return nullptr;
    std::FILE* file = fdopen(fd, "wb");
    if (file == nullptr) close(fd);
#endif
    return file;
}

// Replaces `to` with `from`, also where `to` exists already.
bool replace_file(const std::string& from, const std::string& to) {
#if defined(_WIN32)
    // Without the copy flag this fails across volumes, which cannot arise while both names share a
    // folder.
    return MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
#else
    return std::rename(from.c_str(), to.c_str()) == 0;
#endif
}

// Callers set errno to 0 before the call they check; otherwise an older error could be reported as
// the reason.
std::string system_reason(const char* otherwise) { return errno != 0 ? std::strerror(errno) : otherwise; }

}  // namespace

OutputFile::OutputFile(std::string path) : path_(std::move(path)) {
    if (auto why = unwritable_file(path_); !why.empty()) {
        fail(why);
        return;
    }
    static std::atomic<unsigned> count{0};
    // Standing beside the target keeps the final rename within one folder. Process id and counter
    // keep names apart: "a.png" in process 42 first becomes "a.png.tmp-42-0".
    temporary_ = path_ + ".tmp-" + std::to_string(process_id()) + "-" + std::to_string(count++);
    errno = 0;
    file_ = create_new(temporary_);
    if (file_ == nullptr) {
        fail(system_reason("no file can be made there"));
        // The name is forgotten so that abandon() does not delete a file this object did not
        // create.
        temporary_.clear();
    }
}

OutputFile::~OutputFile() { abandon(); }

void OutputFile::fail(const std::string& why) {
    // The first reason is kept; later failures are often only its consequences.
    if (error_.empty()) error_ = path_ + ": cannot be written (" + why + ")";
}

bool OutputFile::write(const void* data, std::size_t size) {
    // After one failure further writes are refused, so commit() cannot publish a file with a gap.
    if (file_ == nullptr || !error_.empty()) return false;
    errno = 0;
    if (size > 0 && std::fwrite(data, 1, size, file_) != size) fail(system_reason("the write failed"));
    return error_.empty();
}

std::string OutputFile::commit() {
    if (file_ != nullptr) {
        errno = 0;
        if (std::fflush(file_) != 0) fail(system_reason("the file could not be completed"));
        errno = 0;
        if (std::fclose(file_) != 0) fail(system_reason("the file could not be completed"));
        // fclose ends the stream even when it fails, so the pointer is dropped before abandon()
        // could close it again.
        file_ = nullptr;
        errno = 0;
        // The rename comes after flush and close, when buffered bytes have been handed over; any
        // earlier error leaves the target as it was.
        if (error_.empty() && !replace_file(temporary_, path_))
            fail(system_reason("the finished file could not be renamed to this name"));
        if (error_.empty()) temporary_.clear();
    } else if (error_.empty()) {
        fail("it was never opened");
    }
    abandon();
    return error_;
}

void OutputFile::abandon() {
    if (file_ != nullptr) std::fclose(file_);
    file_ = nullptr;
    if (!temporary_.empty()) std::remove(temporary_.c_str());
    temporary_.clear();
}

std::string write_file(const std::string& path, std::string_view bytes) {
    OutputFile file(path);
    // The result can be ignored because commit() returns the kept error.
    file.write(bytes);
    return file.commit();
}

}  // namespace panel_host

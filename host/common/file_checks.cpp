// Paths looked at before they are opened (file_checks.h): natively by
// stat(), on Windows through a handle opened for no access, since the
// runtime's stat calls a pipe or a device a missing file.
#include "common/file_checks.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <sys/stat.h>
#endif

namespace panel_host {

FileStatus file_status(const std::string& path) {
    FileStatus status;
    // An empty path counts as missing, with size 0.
    if (path.empty()) return status;
#if defined(_WIN32)
    // Backup semantics is the flag that lets CreateFileA open a folder; without it folders would
    // fail here and end up as other. The three share modes let programs that already have the file
    // open go on reading, writing or deleting it.
    HANDLE handle = CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        DWORD error = GetLastError();
        // Anything that stands there but cannot be opened, even for no
        // access, is no file a tool can use.
        if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND && error != ERROR_INVALID_NAME)
            status.kind = FileKind::other;
        return status;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    // The handle type is asked first because pipes and character devices are not disk files. A
    // disk handle whose attributes cannot be read counts as other too.
    if (GetFileType(handle) != FILE_TYPE_DISK || !GetFileInformationByHandle(handle, &info)) {
        status.kind = FileKind::other;
    } else if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        status.kind = FileKind::folder;
    } else {
        status.kind = FileKind::regular;
        // The high half is widened before the shift, since shifting a 32-bit value by 32 is
        // undefined. High 1 and low 5 give 4294967301 bytes.
        status.size = (std::uintmax_t(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    }
    CloseHandle(handle);
#else
    struct stat info {};
    // Every stat failure reports missing, whatever errno says.
    if (stat(path.c_str(), &info) != 0) return status;
    if (S_ISREG(info.st_mode)) {
        status.kind = FileKind::regular;
        status.size = static_cast<std::uintmax_t>(info.st_size);
    } else {
        status.kind = S_ISDIR(info.st_mode) ? FileKind::folder : FileKind::other;
    }
#endif
    return status;
}

std::string unreadable_file(const std::string& path, const std::string& kind, std::uintmax_t limit) {
    FileStatus status = file_status(path);
    switch (status.kind) {
        case FileKind::missing: return "does not exist";
        case FileKind::folder: return "is a folder, not a " + kind;
        case FileKind::other: return "is not a regular file (a device or a pipe), so it cannot be read to an end";
        case FileKind::regular: break;
    }
    // A file of exactly the limit passes. The shift turns bytes into whole MiB, rounding down:
    // 67108864 is shown as 64.
    if (status.size > limit)
        return "is " + std::to_string(status.size) + " bytes, larger than the " + std::to_string(limit >> 20) +
               " MiB this reader takes";
    return "";
}

std::string not_a_folder(const std::string& path) {
    FileKind kind = file_status(path).kind;
    if (kind == FileKind::missing) return "does not exist";
    if (kind != FileKind::folder) return "is not a folder";
    return "";
}

std::string unwritable_file(const std::string& path) {
    switch (file_status(path).kind) {
        case FileKind::folder: return "a folder stands there";
        case FileKind::other: return "a device or a pipe stands there, not a file";
        case FileKind::missing:
        case FileKind::regular: break;
    }
    // A missing or regular target goes on to the folder check, because a new file needs a folder
    // to stand in.
    std::string folder = folder_of(path);
    if (auto why = not_a_folder(folder); !why.empty()) return "its folder " + folder + " " + why;
    return "";
}

std::string folder_of(const std::string& file) {
    auto slash = file.find_last_of("/\\");
    if (slash == std::string::npos) return ".";
    // The slash is kept for a file in the root: "/x" gives "/", not an empty path.
    if (slash == 0) return file.substr(0, 1);
    // "C:\x" and "Z:/x": the drive's root.
    if (slash == 2 && file[1] == ':') return file.substr(0, 3);
    // "a/b/c.png" gives "a/b", without the closing separator.
    return file.substr(0, slash);
}

}  // namespace panel_host

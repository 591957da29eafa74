// What stands at a path before a tool opens it: a regular file, a folder,
// or something else (a pipe, a device, a link to one), whose opening or
// reading could wait for ever or never end. Every path a tool reads or
// writes is looked at here first; nothing but a regular file is opened.
#pragma once

#include <cstdint>
#include <string>

namespace panel_host {

enum class FileKind { missing, regular, folder, other };

struct FileStatus {
    FileKind kind = FileKind::missing;
    std::uintmax_t size = 0;  // of a regular file
};

// Looked at without opening it for reading or writing (a pipe opened would
// wait for its other end). Links are followed.
FileStatus file_status(const std::string& path);

// Why the file at `path` cannot be read whole as a file of `kind` ("module
// file", "panel file", "PNG picture"): "does not exist", "is a folder, not a
// KIND", "is not a regular file (a device or a pipe), so it cannot be read
// to an end", "is N bytes, larger than the L MiB this reader takes". Empty
// when it can be.
std::string unreadable_file(const std::string& path, const std::string& kind, std::uintmax_t limit);

// Why `path` is no folder: "does not exist", "is not a folder". Empty when
// it is one.
std::string not_a_folder(const std::string& path);

// Why no file can be written at `path`: "a folder stands there", "a device
// or a pipe stands there, not a file", "its folder F does not exist", "its
// folder F is not a folder". Empty when a file can be written there (a file
// that stands there is then replaced).
std::string unwritable_file(const std::string& path);

// The folder of a file, "." for a bare name.
std::string folder_of(const std::string& file);

}  // namespace panel_host

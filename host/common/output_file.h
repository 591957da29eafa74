// The one way the tools write a file: whole or not at all. The bytes go to
// a temporary file beside the target (the same folder, so the rename stays
// on one file system); every write and the final flush and close are
// checked, and only then is the temporary renamed over the target. On any
// failure the temporary is removed, what stood under the name stays, and
// the error names the file.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

namespace panel_host {

class OutputFile {
  public:
    // Checks the target (file_checks.h: unwritable_file) and opens the
    // temporary; error() says why not.
    explicit OutputFile(std::string path);
    // Removes the temporary unless commit() put it in place.
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // False once any write has failed; later writes then do nothing.
    bool write(const void* data, std::size_t size);
    bool write(std::string_view text) { return write(text.data(), text.size()); }

    // Flushes, closes and renames over the target. Empty on success, else
    // error().
    std::string commit();
    // Removes the temporary; the target is left as it was.
    void abandon();

    const std::string& path() const { return path_; }
    // The first failure, "PATH: cannot be written (why)"; empty while all is
    // well.
    const std::string& error() const { return error_; }

  private:
    void fail(const std::string& why);

    std::string path_;
    std::string temporary_;
    std::FILE* file_ = nullptr;
    std::string error_;
};

// The whole of `bytes` as the file at `path`, through an OutputFile. Empty
// on success, else "PATH: cannot be written (why)".
std::string write_file(const std::string& path, std::string_view bytes);

}  // namespace panel_host

// The gauges' sound calls as the stand-in sound libraries log them, read as
// they come, and the WAV file each played sound names: a page plays it from
// the dist tree's SOUND/ folder.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace panel_host {

struct SoundCall {
    std::string line;  // the library's log line
    std::string wav;   // the WAV it plays (a file name in the sound folder), or empty
};

class SoundCalls {
  public:
    // Logs to a new file of this process's own (the variable the stand-ins
    // read points there); `sound_dir` lists the WAV files a page may play.
    void open(const std::string& sound_dir);
    ~SoundCalls();
    // The calls logged since the last read.
    std::vector<SoundCall> read();
    // The WAV files of the sound folder, by name.
    const std::set<std::string>& wav_files() const { return wav_files_; }
    const std::string& sound_dir() const { return sound_dir_; }

    // What one log line plays, given the handles loaded so far (updated by
    // a load line). Empty for a call that plays nothing.
    static std::string wav_of(const std::string& line, std::map<unsigned, std::string>& handles, unsigned& loads);

  private:
    std::string log_path_;
    std::string sound_dir_;
    std::uintmax_t read_to_ = 0;
    std::string partial_;
    std::set<std::string> wav_files_;
    std::map<unsigned, std::string> handles_;
    unsigned loads_ = 0;
};

}  // namespace panel_host

// Reading the stand-in sound libraries' log as it grows, and which WAV file
// each call plays.
#include "serve/sound_calls.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "common/environment.h"

namespace panel_host {

namespace {

const char* const kSoundLogVariable = "STAND_IN_SOUND_LOG";

// Longest log line kept whole; a longer one is cut there.
constexpr std::size_t kMaxLogLine = 2048;

std::string word_after(const std::string& line, const std::string& key) {
    auto at = line.find(key);
    if (at == std::string::npos) return {};
    auto from = at + key.size();
    return line.substr(from, line.find(' ', from) - from);
}

unsigned number_after(const std::string& line, const std::string& key) {
    std::string text = word_after(line, key);
    if (text.empty() || text.size() > 10 || text.find_first_not_of("0123456789") != std::string::npos) return 0;
    return static_cast<unsigned>(std::stoul(text));
}

// The file name of a module's sound path ("SOUND\\x.wav" is x.wav).
std::string file_name(const std::string& path) {
    auto slash = path.find_last_of("\\/");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The result a call logged after its arrow, or 0.
bool succeeded(const std::string& line) {
    auto arrow = line.rfind("-> ");
    return arrow != std::string::npos && line.compare(arrow + 3, std::string::npos, "0") != 0;
}

}  // namespace

void SoundCalls::open(const std::string& sound_dir) {
    sound_dir_ = sound_dir;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(sound_dir, error)) {
        std::string name = entry.path().filename().string();
        bool plain = !name.empty() && name.find_first_not_of(
                                          "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                                          "0123456789_-.") == std::string::npos;
        if (plain && name[0] != '.' && entry.path().extension() == ".wav" && entry.is_regular_file(error))
            wav_files_.insert(name);
    }
    auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    std::filesystem::path folder = std::filesystem::temp_directory_path(error);
    if (error) folder = ".";
    log_path_ = (folder / ("gauge-host-serve-" + std::to_string(stamp) + "-sound.log")).string();
    std::ofstream(log_path_, std::ios::trunc);
    set_environment(kSoundLogVariable, log_path_);
}

SoundCalls::~SoundCalls() {
    if (log_path_.empty()) return;
    set_environment(kSoundLogVariable, std::nullopt);
    std::remove(log_path_.c_str());
}

std::string SoundCalls::wav_of(const std::string& line, std::map<unsigned, std::string>& handles, unsigned& loads) {
    // The stand-in numbers the handles it hands out 0x101, 0x102, ... in the
    // order of the loads that succeed; its log names the handle passed in.
    if (line.rfind("FSSound SoundLoad ", 0) == 0) {
        if (succeeded(line)) handles[0x100 + ++loads] = file_name(word_after(line, "path="));
        return {};
    }
    if (line.rfind("FSSound SoundPlay ", 0) == 0) {
        auto found = handles.find(number_after(line, "handle="));
        return found != handles.end() ? found->second : std::string();
    }
    if (line.rfind("GaugeSound GaugePlaySound ", 0) == 0) return file_name(word_after(line, "GaugePlaySound "));
    return {};
}

std::vector<SoundCall> SoundCalls::read() {
    std::vector<SoundCall> calls;
    if (log_path_.empty()) return calls;
    // Most updates play nothing: the file's size says so without opening it.
    std::error_code error;
    if (std::filesystem::file_size(log_path_, error) == read_to_ && !error) return calls;
    std::ifstream log(log_path_, std::ios::binary);
    if (!log) return calls;
    log.seekg(static_cast<std::streamoff>(read_to_));
    char buffer[4096];
    while (log.read(buffer, sizeof buffer) || log.gcount() > 0) {
        std::streamsize got = log.gcount();
        read_to_ += static_cast<std::uintmax_t>(got);
        for (std::streamsize i = 0; i < got; ++i) {
            char c = buffer[i];
            if (c == '\r') continue;
            if (c != '\n') {
                if (partial_.size() < kMaxLogLine) partial_ += c;
                continue;
            }
            SoundCall call{partial_, wav_of(partial_, handles_, loads_)};
            if (wav_files_.count(call.wav) == 0) call.wav.clear();
            calls.push_back(call);
            partial_.clear();
        }
    }
    return calls;
}

}  // namespace panel_host

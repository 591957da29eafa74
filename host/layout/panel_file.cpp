// The panel configuration file read from its folder: its text by the
// sections' reader (panel_sections.h, over panel_text.h), then each
// window's background pictures beside the file and the sizes they give;
// errors named by file and line. And the lookups by name: a folder's entry
// in any letter case, the panel file of a folder, a window.
#include "layout/panel_file.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "common/file_checks.h"
#include "common/printable.h"
#include "common/text_file.h"
#include "common/words.h"
#include "layout/panel_sections.h"

namespace panel_host {

// An exact spelling wins over any other letter case: with Panel.cfg and panel.cfg side by side,
// asking for panel.cfg gives the second even when the first is listed earlier. Among variants
// without an exact match, the first the directory listing gives is taken. A folder that cannot be
// opened has no entries to walk, so it gives an empty result.
std::string find_in_folder(const std::string& folder, const std::string& name) {
    // The folder's own spelling of the name, on every target alike (a
    // Windows file system would find it by the panel file's spelling).
    std::error_code error;
    std::string found;
    const std::string wanted = lower(name);
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        std::string entry_name = entry.path().filename().string();
        if (entry_name == name) return folder + "/" + entry_name;
        // The first variant is only remembered; the walk goes on, as the exact name may still
        // follow.
        if (found.empty() && lower(entry_name) == wanted) found = folder + "/" + entry_name;
    }
    return found;
}

// Each finished part is looked up in the folder found so far, so Radios\Stack.gau under gauges
// goes to gauges/Radios, then to gauges/Radios/Stack.gau.
std::string find_below(const std::string& folder, const std::string& path) {
    std::string found = folder, part;
    // The loop runs one step past the last character, so that the end of the path closes the last
    // part as a separator would.
    for (std::size_t at = 0; at <= path.size(); ++at) {
        if (at < path.size() && path[at] != '\\' && path[at] != '/') {
            part += path[at];
            continue;
        }
        // Tested before any lookup. An empty path and a leading, doubled or trailing separator all
        // end here, as each makes an empty part.
        if (part.empty() || part == "." || part == "..") return "";
        found = find_in_folder(found, part);
        if (found.empty()) return "";
        part.clear();
    }
    return found;
}

namespace {

using panel_text::check_inside;
using panel_text::fail_at;
using panel_text::PanelError;

// Reads one background picture; a note says why one cannot be used, and
// the window is then drawn on its background colour.
void read_picture(PanelPicture& picture, const std::string& folder, const PanelWindow& window, PanelLayout& layout) {
    // A window that names no picture is no fault and gets no note.
    if (picture.file.empty()) return;
    // Each early return below goes through this: the reason is noted and picture.bitmap stays
    // null, which is what size_from_picture tests.
    auto note = [&](const std::string& why) {
        layout.notes.push_back(layout.file + ":" + std::to_string(window.line) + ": [" + window.section + "]: " + why +
                               "; the window is drawn on its background colour");
    };
    std::string path = find_in_folder(folder, picture.file);
    if (path.empty()) return note("its picture " + picture.file + " is not in " + folder);
    // The size limit is handed over before the file is read, since the whole of it goes into
    // memory next.
    if (auto why = unreadable_file(path, "bitmap file", kMaxTextFileBytes * 4); !why.empty())
        return note(path + " " + why);
    std::ifstream file(path, std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // A bitmap file opens with a 14-byte file header starting with BM. The length test also keeps
    // begin() + 14 below within the bytes.
    if (bytes.size() < 14 || bytes[0] != 'B' || bytes[1] != 'M') return note(path + " is not a bitmap file");
    // The bitmap data proper starts after the file header, so those 14 bytes are dropped.
    BitmapLoad loaded = read_dib(0, std::vector<std::uint8_t>(bytes.begin() + 14, bytes.end()));
    if (!loaded.ok()) return note(path + " has no usable bitmap header");
    const Bitmap& b = loaded.bitmap;
    if ((b.depth != 8 && b.depth != 24 && b.depth != 32) || dib_compression(b) != 0)
        return note(path + " is a " + std::to_string(b.depth) + "-bit bitmap" +
                    (dib_compression(b) != 0 ? " (compressed)" : "") +
                    "; pictures are read uncompressed in 8, 24 or 32 bits");
    if (b.width > kMaxPanelSize || b.height > kMaxPanelSize)
        return note(path + " is " + std::to_string(b.width) + "x" + std::to_string(b.height) +
                    " pixels, beyond the limit of " + std::to_string(kMaxPanelSize));
    // Stored only once every check has passed, so a bitmap that is not null has a readable depth
    // and lies within the size limit. The move empties what b refers to; nothing may use b after
    // it.
    picture.bitmap = std::make_shared<const Bitmap>(std::move(loaded.bitmap));
}

// A window whose size the picture gives takes it from there: file= first,
// as the simulator's base picture, else file_1024=.
void size_from_picture(PanelWindow& window, PanelLayout& layout) {
    // A window that is not drawn needs no size, and one with both numbers keeps them whatever its
    // picture measures.
    if (!window.drawn || (window.width > 0 && window.height > 0)) return;
    const PanelPicture& source = window.picture.bitmap ? window.picture : window.picture_1024;
    // A missing picture is only a note elsewhere, but here the window would have no size at all,
    // so it becomes an error. fail_at leaves by an exception that read_panel catches.
    if (!source.bitmap) {
        const std::string& name = window.picture.file.empty() ? window.picture_1024.file : window.picture.file;
        fail_at(window.line, "[" + window.section + "] takes its " + (window.width > 0 ? "height" : "size") +
                                 " from its picture " + name + ", which cannot be read");
    }
    const Bitmap& b = *source.bitmap;
    // Without a width, both numbers come from the picture as they are.
    if (window.width == 0) {
        window.width = b.width;
        window.height = b.height;
    } else {
        // The height keeps the picture's shape: a width of 1024 with a 640x480 picture gives 1024
        // * 480 / 640 = 768. A very flat picture could round to 0, which would read as an unknown
        // height, so 1 is the least.
        window.height = std::max(1, static_cast<int>(std::lround(double(window.width) * b.height / b.width)));
        // A picture within the limit can still scale past it: 100x200 at a width of 8192 comes to
        // 16384.
        if (window.height > kMaxPanelSize)
            fail_at(window.line, "[" + window.section + "]: its picture makes it " + std::to_string(window.height) +
                                     " pixels high, beyond the limit of " + std::to_string(kMaxPanelSize));
    }
    panel_text::Notes notes;
    // The gauges can be held against the window's edges only now that its size is known.
    check_inside(window, notes);
    for (const auto& [line, what] : notes)
        layout.notes.push_back(printable_message(layout.file + ":" + std::to_string(line) + ": " + what));
}

}  // namespace

// Text errors are caught here and put into the result, in which case the layout stays empty;
// callers must ask ok() first.
PanelRead parse_panel(const std::string& text, const std::string& file) {
    PanelRead read;
    try {
        read.layout = panel_text::read_sections(text, file);
    } catch (const PanelError& error) {
        // No line 0: an empty file is named alone.
        read.error =
            printable_message(file + (error.line > 0 ? ":" + std::to_string(error.line) : "") + ": " + error.what);
    }
    // Notes can quote the panel file's own text. Those that size_from_picture adds come after this
    // pass and are made printable there.
    for (auto& note : read.layout.notes) note = printable_message(note);
    return read;
}

PanelRead read_panel(const std::string& path) {
    std::string text;
    if (auto why = read_text_file(path, "panel", text); !why.empty()) {
        PanelRead read;
        read.error = path + ": " + why;
        return read;
    }
    PanelRead read = parse_panel(text, path);
    // A file with a broken value stops here, before any picture is opened.
    if (!read.ok()) return read;
    const std::string folder = folder_of(path);
    try {
        for (auto& window : read.layout.windows) {
            // Both pictures are read before the size is taken, as size_from_picture chooses
            // between them.
            read_picture(window.picture, folder, window, read.layout);
            read_picture(window.picture_1024, folder, window, read.layout);
            size_from_picture(window, read.layout);
        }
    } catch (const PanelError& error) {
        // The first failing window ends the loop, so the windows after it have neither pictures
        // nor picture sizes.
        read.error = printable_message(path + ":" + std::to_string(error.line) + ": " + error.what);
    }
    return read;
}

// A path that is no folder, even one that does not exist, comes back unchanged. A folder without
// the file still gives a full name, so that a later read can name what it looked for.
std::string panel_file_of(const std::string& path) {
    std::error_code error;
    if (!std::filesystem::is_directory(path, error)) return path;
    std::string found = find_in_folder(path, "panel.cfg");
    return found.empty() ? path + "/panel.cfg" : found;
}

// The right and bottom edges are exclusive. In an 800x600 window, a gauge 100 wide at x 700 ends
// at 800 and lies within; at 760 it ends at 860 and is over the edge; at 800 it is wholly outside.
std::string outside_note(const PanelGauge& gauge, const PanelWindow& window, long long width, long long height) {
    const long long x = gauge.x, y = gauge.y, right = x + width, bottom = y + height;
    if (x >= 0 && y >= 0 && right <= window.width && bottom <= window.height) return "";
    const bool unseen = right <= 0 || bottom <= 0 || x >= window.width || y >= window.height;
    return gauge.module + "!" + gauge.gauge + " fills " + std::to_string(x) + "," + std::to_string(y) + " to " +
           std::to_string(right) + "," + std::to_string(bottom) + ", " +
           (unseen ? "wholly outside" : "over the edge of") + " its window (" + std::to_string(window.width) + "x" +
           std::to_string(window.height) + ")" +
           (unseen ? ": it runs, and none of it is seen" : ": drawn clipped to the window, as the simulator draws it");
}

int find_window(const PanelLayout& layout, const std::string& name) {
    const std::string wanted = lower(trim(name));
    // An empty name would otherwise match the first window that has no ident.
    if (wanted.empty()) return -1;
    for (std::size_t i = 0; i < layout.windows.size(); ++i) {
        const PanelWindow& w = layout.windows[i];
        // Numbers are tried over all windows before any name, so 1 and 01 both pick Window01. The
        // digit and length tests come before stoi, which throws on text that is no number or too
        // large; a longer number such as 10050 is left to match an ident below. Virtual cockpit
        // sections may share a window's number, so they are found by name only.
        if (all_digits(wanted) && !w.virtual_cockpit && wanted.size() <= 4 && w.number == std::stoi(wanted))
            return int(i);
    }
    for (std::size_t i = 0; i < layout.windows.size(); ++i) {
        const PanelWindow& w = layout.windows[i];
        std::string texture = lower(w.texture);
        // A texture answers with or without its dollar sign: $VC01 is found by vc01 too. Of
        // several matches the first in panel order is taken.
        if (lower(w.ident) == wanted || lower(w.section) == wanted || (!texture.empty() && texture == wanted) ||
            (!texture.empty() && texture[0] == '$' && texture.substr(1) == wanted))
            return static_cast<int>(i);
    }
    return -1;
}

}  // namespace panel_host

// gauge-art: draws the modules' bitmaps, the contact sheet and the click
// sounds for the build.
//
//   gauge-art bitmaps ARTWORK OUT_DIR ID:WIDTHxHEIGHT:DEPTH ...
//       the artwork of module ARTWORK as OUT_DIR/<ID>.bmp, checked against
//       the declared bitmaps; ARTWORK "--plain" draws plain grey pictures of
//       the declared sizes (test-only modules)
//   gauge-art contact-sheet OUT.png SCALE ROOT MODULE ...
//       every ROOT/MODULE/*.bmp on one sheet
//   gauge-art sounds OUT_DIR
//       the two click sounds
#include <cerrno>
//   gauge-art panel-background OUT.bmp WIDTHxHEIGHT:DEPTH PANEL.cfg SECTION metal|wood [arched]
//       the background picture of a panel file's window, a recess cut for
//       each of its gauges
//
// A declaration the artwork does not match, an unknown artwork or a file
// that cannot be written is one line naming it, exit status 2.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "artwork.h"
#include "common/file_checks.h"
#include "common/printable.h"
#include "contact_sheet.h"
#include "designs/panel_background.h"
#include "draw.h"
#include "sounds.h"

namespace {

using art::Failure;

struct Spec {
    std::string id_text;  // as declared, e.g. 0x1000
    unsigned id;
    int width, height, depth;
};

// A whole number of base 10 or 16 from `at`, at most `high`;
// the position after it, or npos when there is none or it is larger.
std::size_t whole_number(const std::string& text, std::size_t at, int base, unsigned long long high,
                         unsigned long long& value) {
    value = 0;
    std::size_t start = at;
    for (; at < text.size(); ++at) {
        char c = text[at];
        int digit = c >= '0' && c <= '9'                 ? c - '0'
                    : base == 16 && c >= 'a' && c <= 'f' ? c - 'a' + 10
                    : base == 16 && c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                         : -1;
        if (digit < 0) break;
        value = value * static_cast<unsigned>(base) + static_cast<unsigned>(digit);
        if (value > high) return std::string::npos;
    }
    return at == start ? std::string::npos : at;
}

// 0x<ID>:<WIDTH>x<HEIGHT>:<DEPTH>: a resource id of 16 bits, a size of 1
// to 4096 a side, a depth of 8 or 24.
Spec parse_spec(const std::string& text) {
    const Failure bad("bad bitmap '" + text + "': expected 0x<ID>:<WIDTH>x<HEIGHT>:<DEPTH>");
    unsigned long long id = 0, w = 0, h = 0, d = 0;
    std::size_t at = text.rfind("0x", 0) == 0 ? whole_number(text, 2, 16, 1ull << 40, id) : std::string::npos;
    if (at == std::string::npos || at >= text.size() || text[at] != ':') throw bad;
    const std::size_t first_colon = at;
    at = whole_number(text, at + 1, 10, 1ull << 40, w);
    if (at == std::string::npos || at >= text.size() || (text[at] != 'x' && text[at] != 'X')) throw bad;
    at = whole_number(text, at + 1, 10, 1ull << 40, h);
    if (at == std::string::npos || at >= text.size() || text[at] != ':') throw bad;
    at = whole_number(text, at + 1, 10, 1ull << 40, d);
    if (at != text.size()) throw bad;
    if (id == 0 || id > 0xFFFF) throw Failure("bad id in '" + text + "': a resource id is 0x1 to 0xFFFF");
    if (w == 0 || h == 0 || w > 4096 || h > 4096) throw Failure("bad size in '" + text + "': 1 to 4096 a side");
    if (d != 8 && d != 24) throw Failure("bad depth in '" + text + "': 8 or 24");
    Spec s{};
    s.id_text = text.substr(0, first_colon);
    s.id = static_cast<unsigned>(id);
    s.width = static_cast<int>(w);
    s.height = static_cast<int>(h);
    s.depth = static_cast<int>(d);
    return s;
}

// A scale of the contact sheet: a whole decimal number, 0.05 to 2.
double parse_scale(const std::string& text) {
    char* end = nullptr;
    errno = 0;
    double scale = std::strtod(text.c_str(), &end);
    if (text.empty() || end != text.c_str() + text.size() || errno != 0 || !(scale >= 0.05 && scale <= 2.0))
        throw Failure("bad scale '" + text + "': a number from 0.05 to 2");
    return scale;
}

// The output folder, made when missing.
void make_folder(const std::string& folder) {
    std::error_code error;
    if (panel_host::file_status(folder).kind == panel_host::FileKind::missing)
        std::filesystem::create_directories(folder, error);
    if (auto why = panel_host::not_a_folder(folder); !why.empty()) throw Failure(folder + ": " + why);
}

std::string describe(unsigned id, int w, int h, int d) {
    char text[64];
    std::snprintf(text, sizeof text, "0x%X %dx%d %d-bit", id, w, h, d);
    return text;
}

void bitmaps(const std::string& artwork, const std::string& out_dir, const std::vector<std::string>& spec_texts) {
    std::vector<Spec> specs;
    for (const auto& t : spec_texts) specs.push_back(parse_spec(t));
    make_folder(out_dir);
    if (artwork == "--plain") {
        for (const Spec& s : specs)
            art::write_file(out_dir + "/" + s.id_text + ".bmp",
                            art::bmp_file(art::plain_bitmap(s.width, s.height, s.depth)));
        return;
    }
    std::map<unsigned, art::Bitmap> drawn;
    for (auto& d : art::draw_artwork(artwork)) drawn.emplace(d.id, std::move(d.bitmap));
    // The declaration and the artwork must name the same bitmaps.
    for (const Spec& s : specs) {
        auto found = drawn.find(s.id);
        if (found == drawn.end()) throw Failure(artwork + ": bitmap " + s.id_text + " is declared but has no artwork");
        const art::Bitmap& b = found->second;
        if (b.width != s.width || b.height != s.height || b.depth != s.depth)
            throw Failure(artwork + ": bitmap declared as " + describe(s.id, s.width, s.height, s.depth) +
                          ", drawn as " + describe(s.id, b.width, b.height, b.depth));
    }
    for (const auto& [id, b] : drawn) {
        bool declared = false;
        for (const Spec& s : specs) declared = declared || s.id == id;
        if (!declared)
            throw Failure(artwork + ": bitmap " + describe(id, b.width, b.height, b.depth) +
                          " is drawn but not declared");
    }
    for (const Spec& s : specs) art::write_file(out_dir + "/" + s.id_text + ".bmp", art::bmp_file(drawn.at(s.id)));
}

void background(const std::vector<std::string>& args) {
    art::BackgroundRequest request;
    char x = 0, colon = 0, rest = 0;
    if (std::sscanf(args[1].c_str(), "%d%c%d%c%d%c", &request.width, &x, &request.height, &colon, &request.depth,
                    &rest) != 5 ||
        (x != 'x' && x != 'X') || colon != ':')
        throw Failure("bad picture '" + args[1] + "': expected <WIDTH>x<HEIGHT>:<DEPTH>");
    if (request.width <= 0 || request.height <= 0 || request.width > 4096 || request.height > 4096)
        throw Failure("bad size in '" + args[1] + "'");
    if (request.depth != 8 && request.depth != 24) throw Failure("bad depth in '" + args[1] + "': 8 or 24");
    request.panel_file = args[2];
    request.section = args[3];
    if (args[4] != "metal" && args[4] != "wood") throw Failure("bad board '" + args[4] + "': metal or wood");
    request.wood = args[4] == "wood";
    if (args.size() == 6 && args[5] != "arched") throw Failure("bad shape '" + args[5] + "': arched or none");
    request.arched = args.size() == 6;
    art::write_file(args[0], art::bmp_file(art::panel_background(request)));
}

void sounds(const std::string& out_dir) {
    make_folder(out_dir);
    for (const auto& sound : art::click_sounds()) art::write_file(out_dir + "/" + sound.file, sound.wav);
}

int usage() {
    std::fprintf(
        stderr,
        "usage: gauge-art bitmaps ARTWORK|--plain OUT_DIR ID:WIDTHxHEIGHT:DEPTH ...\n"
        "       gauge-art contact-sheet OUT.png SCALE ROOT MODULE ...\n"
        "       gauge-art sounds OUT_DIR\n"
        "       gauge-art panel-background OUT.bmp WIDTHxHEIGHT:DEPTH PANEL.cfg SECTION metal|wood [arched]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    int status = 0;
    try {
        if (args.size() >= 4 && args[0] == "bitmaps") {
            bitmaps(args[1], args[2], {args.begin() + 3, args.end()});
        } else if (args.size() >= 5 && args[0] == "contact-sheet") {
            art::contact_sheet(args[1], parse_scale(args[2]), args[3], {args.begin() + 4, args.end()});
        } else if ((args.size() == 6 || args.size() == 7) && args[0] == "panel-background") {
            background({args.begin() + 1, args.end()});
        } else if (args.size() == 2 && args[0] == "sounds") {
            sounds(args[1]);
        } else {
            status = usage();
        }
    } catch (const std::exception& e) {
        // Bad input or a file that cannot be written: the tools' one status.
        std::fprintf(stderr, "gauge-art: %s\n", panel_host::printable_message(e.what()).c_str());
        status = 2;
    }
    art::release_fonts();
    return status;
}

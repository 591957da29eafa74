// gauge-pictures: the golden pictures' own tool, for the tests and for
// scripts/update_pictures.sh.
//
//   gauge-pictures compare ACTUAL EXPECTED
//       exit status 0 when ACTUAL matches EXPECTED as `expect picture`
//       compares (every pixel within the tolerance); 1 when it does not,
//       naming how many pixels differ and writing ACTUAL's difference
//       picture beside it (NAME.diff.png)
//   gauge-pictures distinct PICTURE ...
//       exit status 0 when no two pictures of one gauge (the same first word
//       of the file name, up to its first '_') match each other: pictures
//       named for different states must show different states; 1 naming
//       each pair that matches
//   gauge-pictures review OUT.png OLD NEW [OLD NEW ...]
//       a review sheet: one row for each pair, the old picture, the new one
//       and their difference (differing pixels red); OLD "-" for a picture
//       that is new. A sheet taller than a picture may be continues in
//       OUT-2.png, OUT-3.png ...; each file written is named
//   gauge-pictures sheet OUT.png [--max-height PIXELS] PICTURE ...
//       every picture on one sheet, a row for each gauge (the first word of
//       the file names), each labelled with its name; a picture taller than
//       PIXELS is drawn scaled down to that height
//
// A picture that cannot be read or a sheet that cannot be written is one
// line naming the file, exit status 2.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "render/image.h"
#include "render/overlay.h"
#include "render/panel_picture.h"
#include "render/png_file.h"

namespace {

using panel_host::Image;

constexpr std::uint32_t kBackground = 0x202224;
constexpr std::uint32_t kLabelColour = 0xFFE8E0C8;
constexpr std::uint32_t kChangedColour = 0xFFFF6060;
constexpr int kGap = 12;
constexpr int kLabelHeight = 14;

struct Failure {
    std::string message;
};

std::string base_name(const std::string& path) {
    std::size_t slash = path.find_last_of("/\\");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".png") == 0) name.resize(name.size() - 4);
    return name;
}

// The gauge a golden picture shows: its name up to the first '_'.
std::string gauge_of(const std::string& path) {
    std::string name = base_name(path);
    return name.substr(0, name.find('_'));
}

// The overlay's letters have no '_'.
std::string label_of(std::string text) {
    std::replace(text.begin(), text.end(), '_', ' ');
    return text;
}

Image read(const std::string& path) {
    panel_host::ImageResult read = panel_host::read_png(path);
    if (!read.ok()) throw Failure{read.error};
    return std::move(read.image);
}

void write(const Image& image, const std::string& path) {
    std::string error = panel_host::write_png(image, path);
    if (!error.empty()) throw Failure{error};
}

// The picture drawn at most `max_height` high, its proportions kept.
Image at_most(const Image& picture, int max_height) {
    if (max_height <= 0 || picture.height() <= max_height) return picture.copy();
    double scale = double(max_height) / picture.height();
    int width = std::max(1, static_cast<int>(picture.width() * scale + 0.5));
    Image out(width, max_height);
    pixman_transform transform;
    pixman_transform_init_scale(&transform, pixman_double_to_fixed(1.0 / scale), pixman_double_to_fixed(1.0 / scale));
    pixman_image_set_transform(picture.get(), &transform);
    pixman_image_set_filter(picture.get(), PIXMAN_FILTER_BILINEAR, nullptr, 0);
    pixman_image_composite32(PIXMAN_OP_SRC, picture.get(), nullptr, out.get(), 0, 0, 0, 0, 0, 0, width, max_height);
    pixman_image_set_transform(picture.get(), nullptr);
    return out;
}

// A row of labelled pictures, placed left to right.
struct Cell {
    Image picture;
    std::string label;
    std::uint32_t colour = kLabelColour;
};
using Row = std::vector<Cell>;

int row_width(const Row& row) {
    int width = kGap;
    for (const Cell& cell : row)
        width +=
            std::max(cell.picture.empty() ? 0 : cell.picture.width(), static_cast<int>(cell.label.size()) * 6) + kGap;
    return width;
}

int row_height(const Row& row) {
    int height = 0;
    for (const Cell& cell : row) height = std::max(height, cell.picture.empty() ? 0 : cell.picture.height());
    return height + kLabelHeight + kGap;
}

// The rows on sheets no taller than a picture may be: OUT.png, then
// OUT-2.png and on. Returns the files written.
std::vector<std::string> write_sheets(const std::vector<Row>& rows, const std::string& out) {
    std::vector<std::string> written;
    std::size_t first = 0;
    while (first < rows.size()) {
        int width = 0, height = kGap;
        std::size_t last = first;
        while (last < rows.size() && (last == first || height + row_height(rows[last]) <= panel_host::kMaxImageSide)) {
            width = std::max(width, row_width(rows[last]));
            height += row_height(rows[last]);
            ++last;
        }
        if (width > panel_host::kMaxImageSide || height > panel_host::kMaxImageSide)
            throw Failure{out + ": a row of " + std::to_string(width) + "x" + std::to_string(height) +
                          " pixels is larger than a picture may be"};
        Image sheet = panel_host::filled(width, height, kBackground);
        int y = kGap;
        for (std::size_t r = first; r < last; ++r) {
            int x = kGap, picture_height = row_height(rows[r]) - kLabelHeight - kGap;
            for (const Cell& cell : rows[r]) {
                if (!cell.picture.empty()) panel_host::paste(sheet, cell.picture, x, y);
                panel_host::draw_label(sheet, x + 1, y + picture_height + 3, cell.label, cell.colour);
                x +=
                    std::max(cell.picture.empty() ? 0 : cell.picture.width(), static_cast<int>(cell.label.size()) * 6) +
                    kGap;
            }
            y += row_height(rows[r]);
        }
        std::string path = out;
        if (!written.empty()) path = out.substr(0, out.size() - 4) + "-" + std::to_string(written.size() + 1) + ".png";
        write(sheet, path);
        written.push_back(path);
        first = last;
    }
    return written;
}

int compare(const std::string& actual_path, const std::string& expected_path) {
    Image actual = read(actual_path);
    Image expected = read(expected_path);
    panel_host::PictureComparison result = panel_host::compare_pictures(actual, expected);
    if (result.matches()) {
        std::printf("%s: matches %s\n", actual_path.c_str(), expected_path.c_str());
        return 0;
    }
    std::string diff = actual_path.substr(0, actual_path.size() - 4) + ".diff.png";
    write(panel_host::difference_picture(actual, expected), diff);
    if (!result.same_size)
        std::printf("%s: is %dx%d, %s is %dx%d; the difference is in %s\n", actual_path.c_str(), actual.width(),
                    actual.height(), expected_path.c_str(), expected.width(), expected.height(), diff.c_str());
    else
        std::printf("%s: differs from %s in %lld pixels (by up to %d); the difference is in %s\n", actual_path.c_str(),
                    expected_path.c_str(), result.pixels_off, result.largest_difference, diff.c_str());
    return 1;
}

int distinct(const std::vector<std::string>& paths) {
    std::vector<Image> pictures;
    for (const auto& path : paths) pictures.push_back(read(path));
    int alike = 0;
    for (std::size_t i = 0; i < paths.size(); ++i)
        for (std::size_t j = i + 1; j < paths.size(); ++j) {
            if (gauge_of(paths[i]) != gauge_of(paths[j])) continue;
            if (!panel_host::compare_pictures(pictures[i], pictures[j]).matches()) continue;
            std::printf("%s: shows what %s shows, though they are named for different states\n", paths[j].c_str(),
                        paths[i].c_str());
            ++alike;
        }
    if (alike > 0) return 1;
    std::printf("%zu pictures, no two of one gauge alike\n", paths.size());
    return 0;
}

int review(const std::string& out, const std::vector<std::string>& pairs) {
    std::vector<Row> rows;
    for (std::size_t i = 0; i + 1 < pairs.size(); i += 2) {
        const std::string& old_path = pairs[i];
        const std::string& new_path = pairs[i + 1];
        std::string name = label_of(base_name(new_path));
        Row row;
        Image now = read(new_path);
        if (old_path == "-") {
            row.push_back(Cell{Image(), "nothing before"});
            row.push_back(Cell{std::move(now), name + ": new", kChangedColour});
        } else {
            Image before = read(old_path);
            panel_host::PictureComparison result = panel_host::compare_pictures(now, before);
            std::string what = !result.same_size ? "other size" : std::to_string(result.pixels_off) + " pixels differ";
            Image difference = panel_host::difference_picture(now, before);
            row.push_back(Cell{std::move(before), name + ": before"});
            row.push_back(Cell{std::move(now), name + ": after"});
            row.push_back(Cell{std::move(difference), what, kChangedColour});
        }
        rows.push_back(std::move(row));
    }
    for (const auto& path : write_sheets(rows, out)) std::printf("%s\n", path.c_str());
    return 0;
}

int sheet(const std::string& out, int max_height, const std::vector<std::string>& paths) {
    std::map<std::string, std::size_t> row_of;
    std::vector<Row> rows;
    for (const auto& path : paths) {
        auto found = row_of.emplace(gauge_of(path), rows.size());
        if (found.second) rows.emplace_back();
        rows[found.first->second].push_back(Cell{at_most(read(path), max_height), label_of(base_name(path))});
    }
    for (const auto& path : write_sheets(rows, out)) std::printf("%s\n", path.c_str());
    return 0;
}

int usage() {
    std::fprintf(stderr,
                 "usage: gauge-pictures compare ACTUAL.png EXPECTED.png\n"
                 "       gauge-pictures distinct PICTURE.png ...\n"
                 "       gauge-pictures review OUT.png OLD.png|- NEW.png [OLD.png|- NEW.png ...]\n"
                 "       gauge-pictures sheet OUT.png [--max-height PIXELS] PICTURE.png ...\n");
    return 2;
}

bool png_name(const std::string& path) { return path.size() > 4 && path.compare(path.size() - 4, 4, ".png") == 0; }

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    try {
        if (args.size() == 3 && args[0] == "compare") return compare(args[1], args[2]);
        if (args.size() >= 2 && args[0] == "distinct") return distinct({args.begin() + 1, args.end()});
        if (args.size() >= 4 && args.size() % 2 == 0 && args[0] == "review" && png_name(args[1]))
            return review(args[1], {args.begin() + 2, args.end()});
        if (args.size() >= 3 && args[0] == "sheet" && png_name(args[1])) {
            int max_height = 0;
            std::size_t first = 2;
            if (args[2] == "--max-height") {
                char* end = nullptr;
                long value = args.size() > 3 ? std::strtol(args[3].c_str(), &end, 10) : 0;
                if (args.size() < 5 || *end != '\0' || value < 16 || value > 4096) return usage();
                max_height = static_cast<int>(value);
                first = 4;
            }
            return sheet(args[1], max_height, {args.begin() + static_cast<long>(first), args.end()});
        }
    } catch (const Failure& failure) {
        std::fprintf(stderr, "gauge-pictures: %s\n", failure.message.c_str());
        return 2;
    }
    return usage();
}

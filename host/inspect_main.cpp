// gauge-inspect: what a built .gau carries, read from the file alone.
//
//   gauge-inspect MODULE.gau ...          one line per module: gauge name,
//                                          header version, exports, imports,
//                                          bitmaps, version resource
//   gauge-inspect --check MANIFEST DIR    checks every module the build
//                                          declared against its declaration
//                                          and the packaging rules
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "pe_image.h"

using panel_host::PeImage;

namespace {

// The separator goes in front of an item once the text holds something, so nothing trails at the
// end and an empty list gives an empty text.
std::string join(const std::vector<std::string>& items, const char* separator) {
    std::string text;
    for (const auto& item : items) text += (text.empty() ? "" : separator) + item;
    return text;
}

// One "id:WIDTHxHEIGHT:depth" item per bitmap, the id in hex: id 256, 100 by 50 at depth 8, reads
// "0x100:100x50:8". check() compares this text with the manifest's bitmap field byte for byte, so
// the format and the order of the bitmaps are part of the manifest's format.
std::string bitmap_text(const PeImage& image) {
    std::vector<std::string> items;
    for (const auto& b : image.bitmaps) {
        char text[64];
        std::snprintf(text, sizeof text, "0x%X:%dx%d:%u", b.id, b.width, b.height, b.depth);
        items.push_back(text);
    }
    return join(items, ",");
}

// Entries are parted by blanks inside the parentheses and libraries by commas outside them. This
// lists entries in the order the image holds them; check() builds the same shape itself, but
// sorted.
std::string import_text(const PeImage& image) {
    std::vector<std::string> items;
    for (const auto& i : image.imports) items.push_back(i.library + "(" + join(i.entries, " ") + ")");
    return join(items, ",");
}

// A file that cannot be read is reported on stderr and the rest are still described; the exit
// status is 1 if at least one failed, else 0.
int describe(const std::vector<std::string>& files) {
    int failures = 0;
    for (const auto& file : files) {
        auto result = panel_host::read_pe_file(file);
        if (!result.ok()) {
            std::fprintf(stderr, "gauge-inspect: %s\n", result.error.c_str());
            ++failures;
            continue;
        }
        const PeImage& image = result.image;
        std::printf("%-28s gauge %-12s header %u  exports %s  imports %s  bitmaps %s  \"%s\" %s\n",
                    image.export_name.c_str(),
                    image.has_gauge ? image.gauge.name.c_str() : "(none)",
                    image.gauge.header_version, join(image.exports, ",").c_str(),
                    image.imports.empty() ? "(none)" : import_text(image).c_str(),
                    bitmap_text(image).c_str(),
                    image.version_strings.count("FileDescription")
                        ? image.version_strings.at("FileDescription").c_str()
                        : "(no version resource)",
                    image.file_version.c_str());
    }
    return failures == 0 ? 0 : 1;
}

// One line of the manifest: the first five of its six fields as text, in this order, and the sixth
// as a flag. check_manifest fills it by position, so the members must stay in the manifest's
// order.
struct Declared {
    std::string name, description, file_version, imports, bitmaps;
    // Set by whatever text the sixth field holds; an empty field means the module ships.
    bool test_only = false;
};

std::string lower(std::string text) {
    for (auto& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Keeps empty parts, since the manifest's fields count by position: "a||b" gives three parts. An
// empty text gives no parts at all.
std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::stringstream stream(text);
    std::string part;
    while (std::getline(stream, part, separator)) parts.push_back(part);
    // getline yields nothing after a final separator, so the last empty part is added by hand. A
    // shipped module's line ends in "|" with an empty sixth field, and without this it would count
    // five fields and be refused.
    if (!text.empty() && text.back() == separator) parts.push_back("");
    return parts;
}

// The problems of one module against its declaration, one line each.
std::vector<std::string> check(const Declared& declared, const PeImage& image) {
    // Problems are gathered rather than returned at the first one, so a single run shows
    // everything wrong with a module; an empty list means it passed.
    std::vector<std::string> problems;
    auto problem = [&](const std::string& what) { problems.push_back(what); };
    if (!image.is_32bit) problem("is not a 32-bit module");
    if (image.export_name != declared.name + ".gau")
        problem("export directory bears \"" + image.export_name + "\", not \"" + declared.name + ".gau\"");
    // The set makes the comparison independent of the export order, but it also swallows
    // duplicates. The size test beside it catches those: ImportTable, Linkage, Linkage is the
    // right set with three entries.
    std::set<std::string> exports(image.exports.begin(), image.exports.end());
    if (exports != std::set<std::string>{"ImportTable", "Linkage"} || image.exports.size() != 2)
        problem("exports " + join(image.exports, ",") + " instead of exactly ImportTable,Linkage");
    if (!image.export_ordinals_without_name.empty()) problem("exports entries by ordinal alone");

    // The manifest names just the library; the entries expected from it are spelled out here. With
    // any other declaration this stays empty, which means the module must import nothing. The
    // entries must be listed in the order the sort below produces, or a correct module would fail.
    std::string expected_imports;
    if (declared.imports == "FSSound.dll") expected_imports = "FSSound.dll(#1 #7 #11 #14)";
    if (declared.imports == "KERNEL32.dll")
        expected_imports = "KERNEL32.dll(FreeLibrary GetModuleHandleA GetProcAddress LoadLibraryA)";
    std::vector<std::string> actual;
    for (const auto& import : image.imports) {
        // Ordinals in rising order, names alphabetically; library names
        // compare without regard to case, as the loader does.
        std::vector<std::string> entries = import.entries;
        // Ordinals are compared as numbers, because as text "#11" would come before "#7" and the
        // list would not read #1 #7 #11 #14. An ordinal against a name falls back to comparing
        // text, where '#' comes before the letters.
        std::sort(entries.begin(), entries.end(), [](const std::string& a, const std::string& b) {
            bool ordinal_a = !a.empty() && a[0] == '#', ordinal_b = !b.empty() && b[0] == '#';
            if (ordinal_a && ordinal_b) return std::stoul(a.substr(1)) < std::stoul(b.substr(1));
            return a < b;
        });
        // The two known libraries get the spelling used in the expected text, so "FSSOUND.DLL"
        // matches; another library keeps its own spelling and is shown that way in the problem
        // line.
        std::string library = import.library;
        if (lower(library) == "fssound.dll") library = "FSSound.dll";
        if (lower(library) == "kernel32.dll") library = "KERNEL32.dll";
        actual.push_back(library + "(" + join(entries, " ") + ")");
    }
    if (join(actual, ",") != expected_imports)
        problem("imports " + (actual.empty() ? std::string("nothing") : join(actual, ",")) +
                " instead of " + (expected_imports.empty() ? std::string("nothing") : expected_imports));

    if (bitmap_text(image) != declared.bitmaps)
        problem("carries bitmaps " + bitmap_text(image) + " instead of " + declared.bitmaps);
    if (!image.has_version) {
        problem("has no version resource");
    } else {
        // Looked up with find, so a version resource without a FileDescription is reported as a
        // problem like a wrong one.
        auto description = image.version_strings.find("FileDescription");
        if (description == image.version_strings.end() || description->second != declared.description)
            problem("file description is not \"" + declared.description + "\"");
        if (image.file_version != declared.file_version)
            problem("file version is \"" + image.file_version + "\", not \"" + declared.file_version + "\"");
        // The version stands in the resource twice, as a string and as four numbers, and both must
        // agree with the declaration. Parts the declaration leaves out count as 0: "1.2" expects
        // 1, 2, 0, 0.
        auto words = split(declared.file_version, '.');
        for (std::size_t i = 0; i < 4; ++i) {
            unsigned expected = i < words.size() ? static_cast<unsigned>(std::stoul(words[i])) : 0;
            if (image.fixed_version[i] != expected) {
                problem("fixed file version does not match " + declared.file_version);
                // One line is enough, however many of the four numbers differ.
                break;
            }
        }
    }
    if (!image.has_gauge) {
        problem("Linkage leads to no gauge header");
    } else if (image.gauge.linkage_id != 0x13) {
        // Tested only when a gauge header was found; otherwise the line above is the one problem
        // reported about the linkage.
        problem("Linkage identifier is not 0x13");
    }
    return problems;
}

// Returns 2 when the manifest itself cannot be used, 1 when a module fails or none was checked,
// and 0 when every shipped module passed.
int check_manifest(const std::string& manifest_path, const std::string& dir) {
    std::ifstream manifest(manifest_path);
    if (!manifest) {
        std::fprintf(stderr, "gauge-inspect: %s: cannot be opened\n", manifest_path.c_str());
        return 2;
    }
    int failures = 0, checked = 0, line_number = 0;
    std::string line;
    while (std::getline(manifest, line)) {
        // Counted before blank lines are skipped, so the number in an error is the line's place in
        // the file.
        ++line_number;
        if (line.empty()) continue;
        auto fields = split(line, '|');
        if (fields.size() != 6) {
            std::fprintf(stderr, "gauge-inspect: %s:%d: expected 6 fields\n", manifest_path.c_str(),
                         line_number);
            // A malformed line ends the run at once, without the summary; results already printed
            // for earlier modules stand.
            return 2;
        }
        Declared declared{fields[0], fields[1], fields[2], fields[3], fields[4], !fields[5].empty()};
        if (declared.test_only) continue;  // fixtures are never shipped
        std::string file = dir + "/" + declared.name + ".gau";
        auto result = panel_host::read_pe_file(file);
        // Counted before the result is looked at, so a module that cannot be read appears in both
        // totals of the summary.
        ++checked;
        if (!result.ok()) {
            std::printf("FAIL %s\n", result.error.c_str());
            ++failures;
            continue;
        }
        auto problems = check(declared, result.image);
        for (const auto& p : problems) std::printf("FAIL %s: %s\n", file.c_str(), p.c_str());
        if (problems.empty()) std::printf("ok   %s (gauge %s)\n", declared.name.c_str(),
                                          result.image.gauge.name.c_str());
        // Counts modules, not problems: a module with three FAIL lines adds one.
        failures += problems.empty() ? 0 : 1;
    }
    std::printf("%d modules checked, %d with problems\n", checked, failures);
    // A manifest with no shipped module means the build declared none, or the
    // fields were misread: either way nothing was checked.
    return failures == 0 && checked > 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    // Needs exactly two operands. With any other number the "--" test below catches --check and
    // prints the usage.
    if (args.size() == 3 && args[0] == "--check") return check_manifest(args[1], args[2]);
    // rfind with position 0 can match only at the start, so this asks whether the first argument
    // begins with "--". Later arguments are not tested and are taken as file names.
    if (args.empty() || args[0].rfind("--", 0) == 0) {
        std::fprintf(stderr,
                     "usage: gauge-inspect MODULE.gau ...\n"
                     "       gauge-inspect --check MANIFEST MODULE_DIR\n");
        return 2;
    }
    return describe(args);
}

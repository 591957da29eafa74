// gauge-inspect: what a module file holds (exports, imports, gauge, bitmaps,
// version) and the packaging check against the build's declarations.
#include "load/inspector.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "common/file_checks.h"
#include "common/printable.h"
#include "common/text_file.h"
#include "load/pe_image.h"

namespace panel_host {

namespace {

// Two commands share this code: one prints a line for each module file, the other compares built
// modules with a manifest. Both read a module into a PeImage through read_pe_file and turn its
// imports and bitmaps into text. For the packaging check, read_manifest first refuses any line
// whose form is wrong, because check() later cuts the declared texts apart without testing them
// again. Imports are then brought to one spelling and order on both sides, so that plain string
// comparison decides. Problems are collected as text, and the exit status comes from counting the
// files or modules that failed.
std::string join(const std::vector<std::string>& items, const char* separator) {
    std::string text;
    for (const auto& item : items) text += (text.empty() ? "" : separator) + item;
    return text;
}

// Pads but never cuts: a text longer than the width stays whole and pushes the rest of its line to
// the right.
std::string padded(std::string text, std::size_t width) {
    if (text.size() < width) text.resize(width, ' ');
    return text;
}

// Serves both the listing and the comparison in check(), so its form must stay the one bitmap_form
// accepts. Id 4096, 40 by 40 at 8 bits becomes "0x1000:40x40:8"; several bitmaps keep the image's
// order.
std::string bitmap_text(const PeImage& image) {
    std::vector<std::string> items;
    for (const auto& b : image.bitmaps) {
        char text[64];
        std::snprintf(text, sizeof text, "0x%X:%dx%d:%u", b.id, b.width, b.height, b.depth);
        items.push_back(text);
    }
    return join(items, ",");
}

// Module texts are escaped wherever they are printed: a name holding a line
// break must not start a line of its own.
std::string escaped_list(const std::vector<std::string>& items, const char* separator) {
    std::vector<std::string> escaped;
    for (const auto& item : items) escaped.push_back(printable(item));
    return join(escaped, separator);
}

// For the listing only: libraries and entries stay in the order the image gives them, whereas
// import_item sorts the entries for the comparison.
std::string import_text(const PeImage& image) {
    std::vector<std::string> items;
    for (const auto& i : image.imports)
        items.push_back(printable(i.library) + "(" + escaped_list(i.entries, " ") + ")");
    return join(items, ",");
}

// The five texts stand in the order of the manifest's fields; read_manifest fills the struct by
// position, so moving a member would silently swap fields.
struct Declared {
    std::string name, description, file_version, imports, bitmaps;
    bool test_only = false;
    int line = 0;
};

std::string lower(std::string text) {
    // tolower is defined only for unsigned char values and EOF, and a plain char above 127 may be
    // negative, hence the cast.
    for (auto& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::stringstream stream(text);
    std::string part;
    while (std::getline(stream, part, separator)) parts.push_back(part);
    // getline yields no empty piece after a closing separator, so it is added here: "a|b|" gives
    // "a", "b" and "". A manifest line whose last field is empty thus still counts six fields.
    // Empty text gives no parts at all.
    if (!text.empty() && text.back() == separator) parts.push_back("");
    return parts;
}

bool all_of_kind(const std::string& text, int (*kind)(int), std::size_t most) {
    // Empty text is refused, and `most` bounds the digits so that callers can hand the text to
    // stoul without overflow.
    return !text.empty() && text.size() <= most &&
           std::all_of(text.begin(), text.end(), [&](char c) { return kind(static_cast<unsigned char>(c)) != 0; });
}

// "1.0.0": one to four decimal words, each fitting the 16 bits the fixed
// file info gives it.
bool parse_version(const std::string& text, std::vector<unsigned>& words) {
    words.clear();
    for (const auto& word : split(text, '.')) {
        // Empty words fail here, so "1..0" and "1.0." are both refused. Five digits are at most
        // 99999, which stoul takes; the next test then refuses what 16 bits cannot hold, such as
        // 70000.
        if (!all_of_kind(word, isdigit, 5)) return false;
        unsigned value = static_cast<unsigned>(std::stoul(word));
        if (value > 0xFFFF) return false;
        words.push_back(value);
    }
    return !words.empty() && words.size() <= 4;
}

// "0x1000:40x40:8", as the reader prints a bitmap.
bool bitmap_form(const std::string& item) {
    auto parts = split(item, ':');
    // rfind at position 0 tests for the prefix alone. A bare "0x" passes this line but fails
    // below, where the digits after it must not be empty.
    if (parts.size() != 3 || parts[0].rfind("0x", 0) != 0) return false;
    auto size = split(parts[1], 'x');
    return all_of_kind(parts[0].substr(2), isxdigit, 8) && size.size() == 2 && all_of_kind(size[0], isdigit, 9) &&
           all_of_kind(size[1], isdigit, 9) && all_of_kind(parts[2], isdigit, 2);
}

// The declared imports, "LIBRARY.dll(ENTRY ...)" apart by commas; none
// for an empty field.
std::vector<std::string> declared_imports(const std::string& field) {
    // Every comma ends an import, so none may stand inside the parentheses: "A.dll(x,y)" falls
    // apart into "A.dll(x" and "y)", and import_form refuses the first for its missing bracket.
    return field.empty() ? std::vector<std::string>{} : split(field, ',');
}

// "KERNEL32.dll(ENTRY ...)" of one library: its ordinals in rising order,
// then its names alphabetically. The reader writes an ordinal as "#" and at
// most five digits; a name may begin with "#" too.
std::string import_item(const std::string& library, std::vector<std::string> entries) {
    auto ordinal = [](const std::string& entry) {
        return entry.size() > 1 && entry[0] == '#' && all_of_kind(entry.substr(1), isdigit, 5);
    };
    // Ordinals compare as numbers, so "#9" comes before "#10", which text order would reverse. An
    // entry such as "#123456" has too many digits for an ordinal and sorts among the names.
    std::sort(entries.begin(), entries.end(), [&](const std::string& a, const std::string& b) {
        if (ordinal(a) != ordinal(b)) return ordinal(a);
        if (ordinal(a)) return std::stoul(a.substr(1)) < std::stoul(b.substr(1));
        return a < b;
    });
    return printable(library) + "(" + escaped_list(entries, " ") + ")";
}

// One declared import: a library file name ending in .dll, then in
// parentheses one or more entries apart by single spaces, none holding a
// bracket, a comma or a bar.
bool import_form(const std::string& item) {
    auto open = item.find('(');
    // The bracket at index 5 or later leaves at least one character before ".dll", and makes the
    // size() - 4 below safe.
    if (open == std::string::npos || open < 5 || item.back() != ')') return false;
    std::string library = item.substr(0, open);
    if (lower(library.substr(library.size() - 4)) != ".dll") return false;
    for (char c : library)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '.' && c != '-') return false;
    // Takes what lies between the brackets: for "A.dll(X Y)", 10 characters with the bracket at 5,
    // it is 3 characters, "X Y".
    std::string inside = item.substr(open + 1, item.size() - open - 2);
    if (inside.empty()) return false;
    for (const auto& entry : split(inside, ' ')) {
        // A leading, trailing or doubled space shows up as an empty entry.
        if (entry.empty()) return false;
        for (char c : entry)
            if (c == '(' || c == ')' || c == ',' || c == '|' || static_cast<unsigned char>(c) <= ' ') return false;
    }
    return true;
}

// The problems of one module against its declaration, one line each.
std::vector<std::string> check(const Declared& declared, const PeImage& image) {
    // Checking goes on after a problem, so one run reports everything found wrong with the module.
    std::vector<std::string> problems;
    auto problem = [&](const std::string& what) { problems.push_back(what); };
    if (!image.is_32bit) problem("is not a 32-bit module");
    if (image.export_name != declared.name + ".gau")
        problem("export directory bears \"" + printable(image.export_name) + "\", not \"" + declared.name + ".gau\"");
    // The set makes the order of the exports irrelevant; the separate count of two catches a name
    // exported twice, which the set would hide.
    std::set<std::string> exports(image.exports.begin(), image.exports.end());
    if (exports != std::set<std::string>{"ImportTable", "Linkage"} || image.exports.size() != 2)
        problem("exports " + escaped_list(image.exports, ",") + " instead of exactly ImportTable,Linkage");
    if (!image.export_ordinals_without_name.empty()) problem("exports entries by ordinal alone");

    // Both sides in one order: libraries by name without regard to case, as
    // the loader compares them, each library's entries sorted.
    std::vector<std::string> expected;
    for (const auto& item : declared_imports(declared.imports)) {
        std::string library = item.substr(0, item.find('('));
        // Relies on import_form having passed in read_manifest: the offsets skip the library with
        // its opening bracket and drop the closing one.
        auto entries = split(item.substr(library.size() + 1, item.size() - library.size() - 2), ' ');
        expected.push_back(import_item(library, entries));
    }
    std::vector<std::string> actual;
    for (const auto& import : image.imports) {
        // A library the declaration names is written in its spelling.
        std::string library = import.library;
        // The final comparison is exact, so "kernel32.DLL" in the image must take the declared
        // spelling "KERNEL32.dll" first. Declared libraries are unique without regard to case, so
        // at most one matches.
        for (const auto& item : declared_imports(declared.imports))
            if (lower(item.substr(0, item.find('('))) == lower(library)) library = item.substr(0, item.find('('));
        actual.push_back(import_item(library, import.entries));
    }
    auto by_library = [](const std::string& a, const std::string& b) { return lower(a) < lower(b); };
    std::sort(expected.begin(), expected.end(), by_library);
    std::sort(actual.begin(), actual.end(), by_library);
    if (actual != expected)
        problem("imports " + (actual.empty() ? std::string("nothing") : join(actual, ",")) + " instead of " +
                (expected.empty() ? std::string("nothing") : join(expected, ",")));

    // Compared as text: the declaration must list the bitmaps in the image's order, with
    // upper-case hexadecimal digits and no leading zeros, 0x1A and not 0x1a.
    if (bitmap_text(image) != declared.bitmaps)
        problem("carries bitmaps " + bitmap_text(image) + " instead of " + declared.bitmaps);
    if (!image.has_version) {
        problem("has no version resource");
    } else {
        auto description = image.version_strings.find("FileDescription");
        if (description == image.version_strings.end() || description->second != declared.description)
            problem("file description is not \"" + printable(declared.description) + "\"");
        if (image.file_version != declared.file_version)
            problem("file version is \"" + printable(image.file_version) + "\", not \"" + declared.file_version + "\"");
        std::vector<unsigned> words;
        parse_version(declared.file_version, words);  // the manifest was checked as it was read
        for (std::size_t i = 0; i < 4; ++i) {
            // Words left out count as 0: "1.2" expects 1, 2, 0, 0. The loop stops at the first
            // mismatch, so the version is reported once.
            unsigned expected = i < words.size() ? words[i] : 0;
            if (image.fixed_version[i] != expected) {
                problem("fixed file version does not match " + declared.file_version);
                break;
            }
        }
    }
    if (!image.has_gauge) {
        problem("Linkage leads to no gauge header");
    } else if (image.gauge.linkage_id != 0x13) {
        problem("Linkage identifier is not 0x13");
    }
    return problems;
}

// Every line of the manifest, each checked for what the checker relies on,
// before any module is looked at: a line that cannot be used is the one
// error, and no module is reported on.
struct ManifestRead {
    std::vector<Declared> modules;
    std::string error;
    bool ok() const { return error.empty(); }
};

ManifestRead read_manifest(const std::string& path) {
    ManifestRead read;
    auto fail = [&](int line, const std::string& what) {
        ManifestRead refused;
        refused.error = path + (line > 0 ? ":" + std::to_string(line) : "") + ": " + what;
        return refused;
    };
    if (auto why = unreadable_file(path, "manifest", kMaxTextFileBytes); !why.empty()) return fail(0, why);
    std::ifstream manifest(path, std::ios::binary);
    if (!manifest) return fail(0, "cannot be opened");
    std::string line;
    for (int number = 1; std::getline(manifest, line); ++number) {
        // The file is opened as binary, so a carriage return before the line feed is still there
        // and would otherwise end up in the sixth field, marking the module as test-only.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Blank lines are skipped but still counted, so reported numbers match the file.
        if (line.empty()) continue;
        auto fields = split(line, '|');
        if (fields.size() != 6) return fail(number, "expected 6 fields, found " + std::to_string(fields.size()));
        Declared declared{fields[0], fields[1], fields[2], fields[3], fields[4], !fields[5].empty(), number};
        // The name becomes part of a path in check_modules; without a slash or backslash it stays
        // a single file name.
        if (declared.name.empty() || declared.name.find_first_of("/\\") != std::string::npos)
            return fail(number, "module name \"" + printable(declared.name) + "\" is not a file name");
        std::vector<unsigned> words;
        if (!parse_version(declared.file_version, words))
            return fail(number, "file version \"" + printable(declared.file_version) +
                                    "\" is not one to four numbers from 0 to 65535 separated by dots");
        std::set<std::string> libraries;
        for (const auto& item : declared_imports(declared.imports)) {
            if (!import_form(item))
                return fail(number, "import \"" + printable(item) +
                                        "\" is not of the form <library>.dll(<entry> ...), entries apart by spaces");
            // Case is ignored, as in check(), which looks up a library's declared spelling and
            // needs one answer.
            if (!libraries.insert(lower(item.substr(0, item.find('(')))).second)
                return fail(number, "library \"" + printable(item.substr(0, item.find('('))) + "\" is imported twice");
        }
        if (!declared.bitmaps.empty())
            for (const auto& item : split(declared.bitmaps, ','))
                if (!bitmap_form(item))
                    return fail(number, "bitmap \"" + printable(item) +
                                            "\" is not of the form 0x<hex id>:<width>x<height>:<depth>");
        read.modules.push_back(declared);
    }
    // getline ends the loop at the end of the file and on a read error alike; only bad() tells
    // them apart, so a half-read manifest is not taken as complete.
    if (manifest.bad()) return fail(0, "cannot be read");
    return read;
}

}  // namespace

int describe_modules(const std::vector<std::string>& files, std::ostream& out, std::ostream& err) {
    int unreadable = 0;
    for (const auto& file : files) {
        auto result = read_pe_file(file);
        if (!result.ok()) {
            err << "gauge-inspect: " << printable_message(result.error) << "\n";
            // An unreadable file does not end the listing; the remaining files are still
            // described, and the status becomes 2 at the end.
            ++unreadable;
            continue;
        }
        const PeImage& image = result.image;
        auto description = image.version_strings.find("FileDescription");
        out << padded(printable(image.export_name), 28) << " gauge "
            << padded(image.has_gauge ? printable(image.gauge.name) : "(none)", 12) << " header "
            << image.gauge.header_version << "  exports " << escaped_list(image.exports, ",") << "  imports "
            << (image.imports.empty() ? "(none)" : import_text(image)) << "  bitmaps " << bitmap_text(image) << "  "
            << (description != image.version_strings.end() ? "\"" + printable(description->second) + "\""
                                                           : "\"(no version resource)\"")
            << " " << printable(image.file_version) << "\n";
    }
    return unreadable == 0 ? 0 : 2;
}

int check_modules(const std::string& manifest_path, const std::string& dir, std::ostream& out, std::ostream& err) {
    ManifestRead manifest = read_manifest(manifest_path);
    if (!manifest.ok()) {
        err << "gauge-inspect: " << printable_message(manifest.error) << "\n";
        return 2;
    }
    const std::vector<Declared>& modules = manifest.modules;
    // Tested once up front: a wrong folder is one error with status 2, not a failure for each
    // module with status 1.
    if (!not_a_folder(dir).empty()) {
        err << "gauge-inspect: " << printable_message(dir) << ": is not a folder of modules\n";
        return 2;
    }
    int failures = 0, checked = 0;
    for (const auto& declared : modules) {
        if (declared.test_only) continue;  // fixtures are never shipped
        std::string file = dir + "/" + declared.name + ".gau";
        auto result = read_pe_file(file);
        // Counted before the result is looked at, so a missing or unreadable module is among those
        // checked and also fails.
        ++checked;
        if (!result.ok()) {
            out << "FAIL " << printable_message(result.error) << "\n";
            ++failures;
            continue;
        }
        auto problems = check(declared, result.image);
        for (const auto& p : problems) out << "FAIL " << printable_message(file + ": " + p) << "\n";
        if (problems.empty())
            out << "ok   " << declared.name << " (gauge " << printable(result.image.gauge.name) << ")\n";
        // Counts modules, not problems: one module with three FAIL lines adds 1.
        failures += problems.empty() ? 0 : 1;
    }
    out << checked << " modules checked, " << failures << " with problems\n";
    // A manifest with no shipped module means the build declared none, or the
    // fields were misread: either way nothing was checked.
    return failures == 0 && checked > 0 ? 0 : 1;
}

}  // namespace panel_host

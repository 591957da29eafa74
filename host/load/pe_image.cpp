// The file checks of a 32-bit Windows module read byte by byte, without
// the system loader: headers, sections, exports, imports, resources.
#include "load/pe_image.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <new>
#include <stdexcept>

#include "common/bytes.h"
#include "common/file_checks.h"
#include "common/printable.h"

namespace panel_host {

namespace {

// Thrown inside the reader only; turned into the one error line.
struct Malformed : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Little-endian view of the file's bytes that checks each read against the end, so an offset taken
// from the file can be used without a test at the call. It keeps a reference, not a copy: the
// vector must outlive it. `what` names the structure being read and becomes the start of the error
// text.
class Bytes {
  public:
    explicit Bytes(const std::vector<std::uint8_t>& data) : data_(data) {}

    std::size_t size() const { return data_.size(); }

    // Compares by subtraction, since offset + length could wrap for values taken from the file.
    // With 100 bytes, offset 96 and length 4 pass; offset 97 fails because only 3 bytes remain.
    void need(std::uint64_t offset, std::uint64_t length, const char* what) const {
        if (offset > data_.size() || length > data_.size() - offset)
            throw Malformed(std::string(what) + " lies past the end of the file");
    }
    std::uint8_t u8(std::uint64_t at, const char* what) const {
        need(at, 1, what);
        return data_[at];
    }
    std::uint16_t u16(std::uint64_t at, const char* what) const {
        need(at, 2, what);
        return static_cast<std::uint16_t>(data_[at] | data_[at + 1] << 8);
    }
    std::uint32_t u32(std::uint64_t at, const char* what) const {
        need(at, 4, what);
        // Each byte is widened before its shift: left as an int, a top byte of 0x80 or more would
        // be shifted into the sign bit.
        return static_cast<std::uint32_t>(data_[at]) | static_cast<std::uint32_t>(data_[at + 1]) << 8 |
               static_cast<std::uint32_t>(data_[at + 2]) << 16 | static_cast<std::uint32_t>(data_[at + 3]) << 24;
    }
    // Reads up to a zero byte, which is not part of the result. A text of exactly `limit`
    // characters still passes if the zero follows it; one more character, or the end of the file,
    // throws.
    std::string cstring(std::uint64_t at, const char* what, std::size_t limit = 256) const {
        need(at, 1, what);
        std::string text;
        for (std::uint64_t i = at; i < data_.size(); ++i) {
            if (data_[i] == 0) return text;
            if (text.size() >= limit) throw Malformed(std::string(what) + " is not terminated");
            text.push_back(static_cast<char>(data_[i]));
        }
        throw Malformed(std::string(what) + " runs past the end of the file");
    }
    std::vector<std::uint8_t> slice(std::uint64_t at, std::uint64_t length, const char* what) const {
        need(at, length, what);
        return std::vector<std::uint8_t>(data_.begin() + static_cast<std::ptrdiff_t>(at),
                                         data_.begin() + static_cast<std::ptrdiff_t>(at + length));
    }

  private:
    const std::vector<std::uint8_t>& data_;
};

// One row of the section table: where a range of the loaded image lies in memory and where its
// bytes lie in the file. at_rva translates between the two.
struct Section {
    std::string name;
    std::uint32_t virtual_address = 0;
    std::uint32_t virtual_size = 0;
    std::uint32_t raw_offset = 0;
    std::uint32_t raw_size = 0;
};

// Walks the headers once and gathers a PeImage; the first structure that does not hold together
// ends the whole read with Malformed. One Reader serves one file, because the sections, export
// addresses and resource totals build up in its fields and are not reset.
class Reader {
  public:
    explicit Reader(const std::vector<std::uint8_t>& data) : bytes_(data) {}

    // The order matters: the sections must be known before any at_rva call, and read_gauge needs
    // the image base and the export addresses that read_exports collects.
    PeImage read() {
        // 64 bytes is the length of the DOS header, whose last field, at 0x3C, holds the offset of
        // the PE header.
        if (bytes_.size() < 64 || bytes_.u16(0, "DOS header") != 0x5A4D)
            throw Malformed("not a Windows module (no MZ header)");
        std::uint32_t pe = bytes_.u32(0x3C, "PE header offset");
        if (bytes_.u32(pe, "PE signature") != 0x00004550) throw Malformed("not a Windows module (no PE signature)");
        std::uint64_t coff = pe + 4;
        std::uint16_t section_count = bytes_.u16(coff + 2, "COFF header");
        std::uint16_t optional_size = bytes_.u16(coff + 16, "COFF header");
        std::uint64_t optional = coff + 20;
        std::uint16_t magic = bytes_.u16(optional, "optional header");
        if (magic != 0x10B && magic != 0x20B) throw Malformed("unknown optional header kind");
        image_.is_32bit = magic == 0x10B;
        // Only read_gauge and root_bitmap use the image base, and they run for 32-bit modules
        // only, so the 64-bit base is left at 0.
        image_base_ = image_.is_32bit ? bytes_.u32(optional + 28, "image base") : 0;
        // The 64-bit optional header has wider address and size fields, which puts the directory
        // count and the directories 16 bytes further on than in the 32-bit one.
        std::uint64_t directories = optional + (image_.is_32bit ? 96 : 112);
        std::uint32_t directory_count = bytes_.u32(optional + (image_.is_32bit ? 92 : 108), "directory count");
        // Address and size of a data directory. One past the declared count reads as {0, 0}, the
        // same as an absent one: with a count of 2, resources (index 2) give 0 and read_resources
        // returns at once.
        auto directory = [&](std::uint32_t index) -> std::pair<std::uint32_t, std::uint32_t> {
            if (index >= directory_count) return {0, 0};
            return {bytes_.u32(directories + index * 8, "data directory"),
                    bytes_.u32(directories + index * 8 + 4, "data directory")};
        };
        // The section table follows the optional header at its declared size, not at the end of
        // the directories read above.
        std::uint64_t section_table = optional + optional_size;
        if (section_count > 96) throw Malformed("too many sections");
        for (std::uint16_t i = 0; i < section_count; ++i) {
            std::uint64_t at = section_table + i * 40ull;
            Section s;
            // A name that fills all 8 bytes has no terminating zero, so the loop is bounded by the
            // field as well.
            for (std::uint64_t c = 0; c < 8; ++c) {
                std::uint8_t byte = bytes_.u8(at + c, "section table");
                if (byte == 0) break;
                s.name.push_back(static_cast<char>(byte));
            }
            s.virtual_size = bytes_.u32(at + 8, "section table");
            s.virtual_address = bytes_.u32(at + 12, "section table");
            s.raw_size = bytes_.u32(at + 16, "section table");
            s.raw_offset = bytes_.u32(at + 20, "section table");
            // The platform's loader maps each section's data from the file
            // and refuses a file that ends before it does.
            std::uint64_t raw_end = std::uint64_t(s.raw_offset) + s.raw_size;
            // A section without file data, such as one for uninitialised variables, may carry any
            // offset, so it is not checked. The end is summed in 64 bits so that a large offset
            // plus size cannot wrap to a small number.
            if (s.raw_size > 0 && raw_end > bytes_.size())
                throw Malformed("section " + std::to_string(i + 1) + " (" + printable(s.name) + ") holds bytes " +
                                hex(s.raw_offset) + " to " + hex(raw_end) + ", past the end of the file at " +
                                hex(bytes_.size()));
            sections_.push_back(s);
        }
        read_exports(directory(0).first);
        read_imports(directory(1).first);
        read_resources(directory(2).first);
        read_gauge();
        return image_;
    }

  private:
    // File offset of a relative virtual address.
    std::uint64_t at_rva(std::uint32_t rva, const char* what) const {
        for (const auto& s : sections_) {
            // Either size may be the larger: file data is padded to the file alignment, while
            // memory may extend past it with zeros. For a section at 0x1000 with virtual size
            // 0x300, raw size 0x200 and raw offset 0x400, address 0x1010 gives file offset 0x410,
            // while 0x1250 is inside the section but has no bytes in the file.
            std::uint32_t extent = s.virtual_size > s.raw_size ? s.virtual_size : s.raw_size;
            if (rva >= s.virtual_address && rva - s.virtual_address < extent) {
                std::uint32_t inside = rva - s.virtual_address;
                if (inside >= s.raw_size) throw Malformed(std::string(what) + " lies in uninitialised data");
                // Only this one address is known to be in the section. Callers that read on from
                // it are held by the end of the file, not by the end of the section.
                return static_cast<std::uint64_t>(s.raw_offset) + inside;
            }
        }
        throw Malformed(std::string(what) + " lies outside every section");
    }

    // Fills the export names, the name-to-address map that read_gauge uses, and the ordinals that
    // have no name. A module without an export directory is accepted and leaves all three empty.
    void read_exports(std::uint32_t rva) {
        if (rva == 0) return;
        std::uint64_t dir = at_rva(rva, "export directory");
        image_.export_name =
            bytes_.cstring(at_rva(bytes_.u32(dir + 12, "export directory"), "export name"), "export name");
        std::uint32_t function_count = bytes_.u32(dir + 20, "export directory");
        std::uint32_t name_count = bytes_.u32(dir + 24, "export directory");
        // The counts size the vector below and drive the loops, so they are bounded first. As
        // names may not outnumber functions, any name implies at least one function, and
        // `functions` is set before the name loop uses it.
        if (function_count > 4096 || name_count > function_count)
            throw Malformed("export directory counts are implausible");
        std::uint32_t base = bytes_.u32(dir + 16, "export directory");
        std::vector<bool> named(function_count, false);
        std::uint64_t functions = 0;
        if (function_count > 0) functions = at_rva(bytes_.u32(dir + 28, "export directory"), "export addresses");
        if (name_count > 0) {
            std::uint64_t names = at_rva(bytes_.u32(dir + 32, "export directory"), "export names");
            std::uint64_t ordinals = at_rva(bytes_.u32(dir + 36, "export directory"), "export ordinals");
            for (std::uint32_t i = 0; i < name_count; ++i) {
                image_.exports.push_back(
                    bytes_.cstring(at_rva(bytes_.u32(names + i * 4ull, "export names"), "export name"), "export name"));
                // The ordinal table holds indexes into the address table, without the ordinal
                // base. The name at position i belongs to the function at this index, not to
                // function i.
                std::uint16_t index = bytes_.u16(ordinals + i * 2ull, "export ordinals");
                if (index >= function_count) throw Malformed("export ordinal out of range");
                named[index] = true;
                export_rvas_[image_.exports.back()] = bytes_.u32(functions + index * 4ull, "export addresses");
            }
        }
        if (function_count > 0) {
            for (std::uint32_t i = 0; i < function_count; ++i)
                if (!named[i] && bytes_.u32(functions + i * 4ull, "export addresses") != 0)
                    image_.export_ordinals_without_name.push_back(base + i);
        }
    }

    // Reads one 20-byte descriptor per imported library, up to the one whose three tested fields
    // are zero. Both loops are capped, so a table without an end is an error: 64 libraries and
    // 4096 entries for each are the most that pass.
    void read_imports(std::uint32_t rva) {
        if (rva == 0) return;
        std::uint64_t descriptor = at_rva(rva, "import directory");
        for (int count = 0;; ++count, descriptor += 20) {
            if (count > 64) throw Malformed("import directory does not end");
            std::uint32_t lookup = bytes_.u32(descriptor, "import descriptor");
            std::uint32_t name = bytes_.u32(descriptor + 12, "import descriptor");
            std::uint32_t thunks = bytes_.u32(descriptor + 16, "import descriptor");
            if (lookup == 0 && name == 0 && thunks == 0) break;
            PeImport import;
            import.library = bytes_.cstring(at_rva(name, "import library name"), "import library name");
            // Some linkers leave out the lookup table; the address table then holds the same
            // entries in the file, since only loading overwrites it.
            std::uint64_t entry = at_rva(lookup != 0 ? lookup : thunks, "import lookup table");
            std::uint32_t width = image_.is_32bit ? 4 : 8;
            for (int n = 0;; ++n, entry += width) {
                if (n > 4096) throw Malformed("import lookup table does not end");
                // Only the low half of a 64-bit entry is taken here. Its ordinal flag is the top
                // bit of the high half, which is why the next statement reads 4 bytes further on.
                std::uint64_t value = bytes_.u32(entry, "import lookup table");
                bool by_ordinal = image_.is_32bit ? (value & 0x80000000u) != 0
                                                  : (bytes_.u32(entry + 4, "import lookup table") & 0x80000000u) != 0;
                // Ordinal 0 in a 64-bit module has a low half of zero, so the flag is needed to
                // tell it from the end of the table.
                if (value == 0 && !by_ordinal) break;
                // An entry of 0x80000011 in a 32-bit module becomes "#17". Without the flag the
                // entry is the address of a 2-byte hint followed by the name, hence the + 2 below.
                if (by_ordinal) {
                    import.entries.push_back("#" + std::to_string(value & 0xFFFF));
                } else {
                    import.entries.push_back(bytes_.cstring(
                        at_rva(static_cast<std::uint32_t>(value & 0x7FFFFFFF), "import name") + 2, "import name"));
                }
            }
            image_.imports.push_back(import);
        }
    }

    // The resource tree: type, then id, then language, and no deeper.
    void read_resources(std::uint32_t rva) {
        // A module without resources is accepted; it has no bitmaps and no version.
        if (rva == 0) return;
        resource_base_ = at_rva(rva, "resource directory");
        for (auto [type, type_dir] : directory_entries(resource_base_, "type")) {
            // 2 and 16 are the platform's resource types for bitmaps and version information.
            // Other types are skipped without reading their subdirectories.
            if (type != 2 && type != 16) continue;
            for (auto [id, id_dir] : directory_entries(resource_base_ + type_dir, "id")) {
                for (auto [language, leaf] : directory_entries(resource_base_ + id_dir, "language")) {
                    (void)language;
                    // Offsets inside the tree count from the start of the resource directory, but
                    // the data entry holds a relative virtual address, which has to go through
                    // at_rva.
                    std::uint64_t data_entry = resource_base_ + leaf;
                    std::uint32_t data_rva = bytes_.u32(data_entry, "resource data entry");
                    std::uint32_t size = bytes_.u32(data_entry + 4, "resource data entry");
                    std::uint64_t data = at_rva(data_rva, "resource data");
                    if (type == 2) read_bitmap(id, data, size);
                    if (type == 16) read_version(data, size);
                    break;  // one language is enough
                }
            }
        }
    }

    // The numbered entries of the directory at `at`, on `level` of the tree:
    // the type and id levels lead to directories, the language level to
    // data. Every directory's entries count towards one bound for the file.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> directory_entries(std::uint64_t at, const char* level) {
        bool subdirs = std::strcmp(level, "language") != 0;
        std::uint16_t named = bytes_.u16(at + 12, "resource directory");
        std::uint16_t numbered = bytes_.u16(at + 14, "resource directory");
        std::uint32_t count = std::uint32_t(named) + numbered;
        // The total never exceeds the maximum, so the subtraction cannot wrap. Entries may share
        // one subdirectory, and it counts again on each visit, which bounds the work even for a
        // small file whose entries all lead to the same place.
        if (count > kMaxResourceEntries - resource_entries_)
            throw Malformed("resource directory at " + hex(at) + " brings the resource tree past " +
                            std::to_string(kMaxResourceEntries) + " entries");
        resource_entries_ += count;
        std::vector<std::pair<std::uint32_t, std::uint32_t>> entries;
        // Entries are 8 bytes each after a 16-byte header, the named ones first. With 1 named and
        // 2 numbered, entry 0 is checked but dropped and entries 1 and 2 are returned.
        for (std::uint32_t i = 0; i < count; ++i) {
            std::uint32_t id = bytes_.u32(at + 16 + i * 8ull, "resource entry");
            std::uint32_t target = bytes_.u32(at + 20 + i * 8ull, "resource entry");
            // The top bit of the target says whether it leads to another directory; the other 31
            // bits are the offset.
            bool is_dir = (target & 0x80000000u) != 0;
            if (is_dir != subdirs)
                throw Malformed(std::string("resource entry at ") + hex(at + 16 + i * 8ull) + " on the " + level +
                                " level " +
                                (subdirs ? "leads to data, not a directory"
                                         : "leads to a directory: the tree goes deeper than type, id and "
                                           "language"));
            if (i < named) continue;  // names are not used by gauges
            entries.emplace_back(id, target & 0x7FFFFFFF);
        }
        return entries;
    }

    // `data` is a file offset. Resource bitmaps start directly with the 40-byte info header,
    // without the header a .bmp file has in front.
    void read_bitmap(std::uint32_t id, std::uint64_t data, std::uint32_t size) {
        PeBitmap bitmap;
        bitmap.id = id;
        if (size < 40) throw Malformed("bitmap " + hex(id) + " is shorter than its header");
        bitmap.width = static_cast<std::int32_t>(bytes_.u32(data + 4, "bitmap header"));
        // Signed, because a negative height marks a bitmap stored from the top row down.
        bitmap.height = static_cast<std::int32_t>(bytes_.u32(data + 8, "bitmap header"));
        bitmap.depth = bytes_.u16(data + 14, "bitmap header");
        bytes_.need(data, size, "bitmap data");
        // The size has been checked against the file, but many entries can name the same bytes, so
        // the file's length does not bound the copies. The running total does, and it is tested
        // before the copy is made.
        if (size > kMaxResourceBytes - resource_bytes_)
            throw Malformed("bitmap " + hex(id) + " brings the resource bitmaps past " +
                            std::to_string(kMaxResourceBytes >> 20) + " MiB");
        resource_bytes_ += size;
        bitmap.dib = bytes_.slice(data, size, "bitmap data");
        image_.bitmaps.push_back(bitmap);
    }

    // VS_VERSIONINFO: the fixed file info, then StringFileInfo tables of
    // UTF-16 key and value pairs. Only ASCII texts are expected.
    void read_version(std::uint64_t data, std::uint32_t size) {
        image_.has_version = true;
        std::uint64_t end = data + size;
        bytes_.need(data, size, "version resource");
        std::uint16_t value_length = bytes_.u16(data + 2, "version resource");
        // The block starts with three 16-bit fields and its UTF-16 key with a terminating zero, 6
        // + 32 = 38 bytes; the value starts at the next multiple of 4. Data at 0x1000 gives
        // 0x1026, rounded to 0x1028.
        std::uint64_t fixed = align4(data + 6 + 2 * (std::strlen("VS_VERSION_INFO") + 1));
        // The fixed info is 52 bytes long and starts with this signature. Without it the four
        // numbers keep their initial values and the string tables are still read.
        if (value_length >= 52 && bytes_.u32(fixed, "fixed file info") == 0xFEEF04BD) {
            std::uint32_t ms = bytes_.u32(fixed + 8, "fixed file info");
            std::uint32_t ls = bytes_.u32(fixed + 12, "fixed file info");
            // Each 32-bit word holds two parts, the high half first: 0x00010002 and 0x00030004
            // give 1.2.3.4.
            image_.fixed_version[0] = static_cast<std::uint16_t>(ms >> 16);
            image_.fixed_version[1] = static_cast<std::uint16_t>(ms & 0xFFFF);
            image_.fixed_version[2] = static_cast<std::uint16_t>(ls >> 16);
            image_.fixed_version[3] = static_cast<std::uint16_t>(ls & 0xFFFF);
        }
        read_version_children(align4(fixed + value_length), end, 0);
        auto found = image_.version_strings.find("FileVersion");
        if (found != image_.version_strings.end()) image_.file_version = found->second;
    }

    // Walks the sibling blocks between `at` and `end`. Depth 0 holds StringFileInfo, depth 1 its
    // language tables, depth 2 the key and value pairs; other blocks at depth 0 are stepped over.
    // Blocks below depth 4 are ignored without an error.
    void read_version_children(std::uint64_t at, std::uint64_t end, int depth) {
        if (depth > 4) return;
        while (at + 6 <= end) {
            std::uint16_t length = bytes_.u16(at, "version block");
            std::uint16_t value_length = bytes_.u16(at + 2, "version block");
            std::uint16_t is_text = bytes_.u16(at + 4, "version block");
            // A block's length covers its own 6-byte header, so a smaller value is damage, and a
            // zero would keep the loop in place. The second test keeps a child inside its parent.
            if (length < 6 || at + length > end) throw Malformed("version block is malformed");
            std::uint64_t key_at = at + 6;
            std::string key = wide(key_at, at + length);
            // wide gives one character for each UTF-16 unit, so key.size() also measures the key
            // in the file. For "FileVersion" in a block at 0x100, the key starts at 0x106, takes
            // 24 bytes to 0x11E, and the value starts at 0x120.
            std::uint64_t value_at = align4(key_at + 2 * (key.size() + 1));
            if (depth == 2 && is_text == 1) {
                // The value length only tells an empty value from a present one; the text itself
                // runs to its terminating zero, which must lie inside the block.
                image_.version_strings[key] = value_length > 0 ? wide(value_at, at + length) : "";
            } else if (key == "StringFileInfo" || depth == 1) {
                read_version_children(value_at, at + length, depth + 1);
            }
            at = align4(at + length);
        }
    }

    // Turns each unit outside ASCII into one '?', so the length in characters stays the length in
    // units. Reaching `end` without a zero throws.
    std::string wide(std::uint64_t at, std::uint64_t end) const {
        std::string text;
        for (; at + 2 <= end; at += 2) {
            std::uint16_t c = bytes_.u16(at, "version text");
            if (c == 0) return text;
            text.push_back(c < 128 ? static_cast<char>(c) : '?');
        }
        throw Malformed("version text is not terminated");
    }

    // Rounds up to a multiple of 4; a value that already is one stays as it is.
    static std::uint64_t align4(std::uint64_t at) { return (at + 3) & ~std::uint64_t(3); }

    // Follows Linkage to the gauge header and its name, as the host would,
    // through the addresses the file was linked for.
    void read_gauge() {
        // A module without a Linkage export is still read, with has_gauge left as it was. The
        // offsets below assume 4-byte pointers, so 64-bit modules are passed over.
        if (!image_.is_32bit || export_rva("Linkage") == 0) return;
        std::uint64_t linkage = at_rva(export_rva("Linkage"), "Linkage");
        image_.gauge.linkage_id = bytes_.u32(linkage, "Linkage");
        image_.gauge.module_version = bytes_.u32(linkage + 20, "Linkage");
        std::uint32_t header_va = bytes_.u32(linkage + 24, "Linkage");
        if (header_va == 0) throw Malformed("Linkage names no gauge header");
        // The records hold absolute addresses based on the preferred image base. With base
        // 0x10000000, header address 0x10003040 becomes relative address 0x3040.
        std::uint64_t header = at_rva(header_va - image_base_, "gauge header");
        image_.gauge.header_version = bytes_.u32(header, "gauge header");
        std::uint32_t name_va = bytes_.u32(header + 4, "gauge header");
        image_.gauge.name = bytes_.cstring(at_rva(name_va - image_base_, "gauge name"), "gauge name");
        image_.has_gauge = true;
        image_.gauge.background_id = root_bitmap(header);
        image_.gauge.names = {image_.gauge.name};
        image_.gauge.background_ids = {image_.gauge.background_id};
        // The first gauge must be sound, or the read fails; later table slots only extend the
        // lists. A zero or low address, or a record that cannot be followed, ends the table
        // without an error.
        for (std::uint32_t i = 1; i < kMaxGaugeTable; ++i) {
            try {
                std::uint32_t next_va = bytes_.u32(linkage + 24 + 4 * i, "Linkage");
                if (next_va < image_base_) break;
                std::uint64_t next = at_rva(next_va - image_base_, "gauge header");
                std::uint32_t next_name = bytes_.u32(next + 4, "gauge header");
                if (next_name < image_base_) break;
                image_.gauge.names.push_back(
                    bytes_.cstring(at_rva(next_name - image_base_, "gauge name"), "gauge name"));
                // root_bitmap handles Malformed itself and returns 0, so every name added above
                // gets its background entry and the two lists stay the same length.
                image_.gauge.background_ids.push_back(root_bitmap(next));
            } catch (const Malformed&) {
                break;
            }
        }
    }

    // Header word 3 leads to the element list, whose first entry is the
    // root element; its word 2 is the bitmap's resource number. A module
    // whose records lead nowhere still reads: the host's own checks at
    // load say what is wrong with them.
    std::uint32_t root_bitmap(std::uint64_t header) {
        try {
            std::uint32_t list_va = bytes_.u32(header + 8, "gauge header");
            if (list_va < image_base_) return 0;
            std::uint32_t root_va = bytes_.u32(at_rva(list_va - image_base_, "element list"), "element list");
            if (root_va < image_base_) return 0;
            return bytes_.u32(at_rva(root_va - image_base_, "root element") + 4, "root element");
        } catch (const Malformed&) {
            return 0;
        }
    }

    // 0 stands for "no such export"; read_gauge takes it as a module without a gauge.
    std::uint32_t export_rva(const std::string& name) {
        auto found = export_rvas_.find(name);
        if (found != export_rvas_.end()) return found->second;
        return 0;
    }

  private:
    Bytes bytes_;
    PeImage image_;
    std::vector<Section> sections_;
    std::uint32_t image_base_ = 0;
    std::uint64_t resource_base_ = 0;
    std::uint32_t resource_entries_ = 0;  // in every directory read so far
    std::uint64_t resource_bytes_ = 0;    // of the bitmaps gathered so far
    std::map<std::string, std::uint32_t> export_rvas_;
};

}  // namespace

// Only a complete read sets the image; after a failure it stays empty. `problem` is the bare
// reason, for callers that add the file name themselves, and `error` is the same text with `label`
// in front.
PeReadResult read_pe_bytes(const std::vector<std::uint8_t>& bytes, const std::string& label) {
    PeReadResult result;
    try {
        Reader reader(bytes);
        result.image = reader.read();
    } catch (const Malformed& e) {
        result.problem = e.what();
    } catch (const std::bad_alloc&) {
        result.problem = "is too large to read";
    }
    if (!result.problem.empty()) result.error = label + ": " + result.problem;
    return result;
}

PeReadResult read_pe_file(const std::string& path) {
    PeReadResult result;
    auto fail = [&](const std::string& problem) {
        result.problem = problem;
        result.error = path + ": " + problem;
        return result;
    };
    // Checked before opening, since opening or reading something like a pipe could block.
    if (auto why = unreadable_file(path, "module file", kMaxModuleFileBytes); !why.empty()) return fail(why);
    std::ifstream file(path, std::ios::binary);
    if (!file) return fail("cannot be opened");
    std::vector<std::uint8_t> bytes;
    try {
        char chunk[1 << 16];
        // The last, shorter chunk makes read fail but still delivers bytes, so gcount decides
        // whether to go on. A file of 100000 bytes comes as 65536, then 34464, then 0, which ends
        // the loop.
        while (file.read(chunk, sizeof chunk) || file.gcount() > 0)
            bytes.insert(bytes.end(), chunk, chunk + file.gcount());
    } catch (const std::bad_alloc&) {
        return fail("is too large to read");
    }
    // The loop ends on a read error as it does at the end of the file; only bad() tells them
    // apart, and without it a partly read file would be parsed as if it were whole.
    if (file.bad()) return fail("cannot be read");
    return read_pe_bytes(bytes, path);
}

}  // namespace panel_host

// The checks of a native module's file (elf_image.h): its headers and
// segments against the file, and every word of its dynamic section the
// loader follows against the loaded segments, read byte by byte. 64-bit
// little-endian shared objects only: the native host's own kind.
#include "load/elf_image.h"

#include <fstream>
#include <iterator>
#include <map>
#include <stdexcept>

#include "common/bytes.h"
#include "common/file_checks.h"
#include "load/pe_image.h"

namespace panel_host {

namespace {

// Thrown by whichever check fails first. elf_problem catches it and returns its text.
struct Damaged : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The dynamic section's tags the checks read.
enum : std::uint64_t {
    kNull = 0,
    kNeeded = 1,
    kPltRelSize = 2,
    kHash = 4,
    kStrTab = 5,
    kSymTab = 6,
    kRela = 7,
    kRelaSize = 8,
    kRelaEntry = 9,
    kStrSize = 10,
    kSymEntry = 11,
    kInit = 12,
    kFini = 13,
    kSoName = 14,
    kRPath = 15,
    kJmpRel = 23,
    kInitArray = 25,
    kFiniArray = 26,
    kInitArraySize = 27,
    kFiniArraySize = 28,
    kRunPath = 29,
    kPreinitArray = 32,
    kPreinitArraySize = 33,
    kGnuHash = 0x6ffffef5,
    kVerSym = 0x6ffffff0,
    kVerDef = 0x6ffffffc,
    kVerDefCount = 0x6ffffffd,
    kVerNeed = 0x6ffffffe,
    kVerNeedCount = 0x6fffffff,
};

constexpr std::uint64_t kSymbolBytes = 24, kRelaBytes = 24, kPhdrBytes = 56, kDynBytes = 16;
constexpr std::uint64_t kMaxWalk = 1u << 20;  // entries of a version chain or a hash chain

// Addresses are those written in the file, before the loader chooses where to place the module.
struct Segment {
    std::uint64_t offset, address, file_size, memory_size;
};

// The checks build on one another: check() collects the loaded segments, read_dynamic the tags,
// and check_tables follows those tags through the segments. The file's bytes are only referred to
// and must outlive the object.
class Checker {
  public:
    explicit Checker(const std::vector<std::uint8_t>& bytes) : bytes_(bytes) {}

    void check() {
        // 64 bytes is the whole ELF header, so the fixed fields read below are present.
        if (bytes_.size() < 64 || bytes_[0] != 0x7F || bytes_[1] != 'E' || bytes_[2] != 'L' || bytes_[3] != 'F')
            throw Damaged("not an ELF file (no ELF header)");
        if (bytes_[4] != 2 || bytes_[5] != 1) throw Damaged("not a 64-bit little-endian ELF file, as this host is");
        if (u16(16) != 3) throw Damaged("not a shared object (ELF type " + std::to_string(u16(16)) + ")");
        std::uint64_t table = u64(32), entry = u16(54), count = u16(56);
        if (entry != kPhdrBytes)
            throw Damaged("program header entries are " + std::to_string(entry) + " bytes, not 56");
        need(table, count * kPhdrBytes, "the program header table");
        const Segment* dynamic = nullptr;
        // A copy, since the loop's own segment ends with each turn. `dynamic` points at it and
        // also tells whether one was seen.
        Segment dynamic_segment{};
        for (std::uint64_t i = 0; i < count; ++i) {
            std::uint64_t at = table + i * kPhdrBytes;
            std::uint32_t type = u32(at);
            Segment s{u64(at + 8), u64(at + 16), u64(at + 32), u64(at + 40)};
            // Type 1 is a loaded segment, type 2 the dynamic section; the other types are not
            // looked at.
            if (type != 1 && type != 2) continue;
            const std::string what = "program header " + std::to_string(i);
            need(s.offset, s.file_size, (what + "'s data").c_str());
            // The sum is unsigned: address 0xFFFFFFFFFFFFF000 with 0x2000 bytes would come to
            // 0x1000.
            if (s.address + s.memory_size < s.address) throw Damaged(what + " wraps round the address space");
            if (type == 1) {
                // The reverse is normal: memory beyond the file's part starts as zeros.
                if (s.file_size > s.memory_size) throw Damaged(what + " holds more of the file than it loads");
                loads_.push_back(s);
            } else {
                if (dynamic != nullptr) throw Damaged("two dynamic sections");
                dynamic_segment = s;
                dynamic = &dynamic_segment;
            }
        }
        if (loads_.empty()) throw Damaged("no loaded segment");
        if (dynamic == nullptr) throw Damaged("no dynamic section");
        // Waits for the end of the loop, since the dynamic section's header may come before those
        // of the segments its addresses point into.
        read_dynamic(*dynamic);
        check_tables();
    }

  private:
    void need(std::uint64_t offset, std::uint64_t length, const char* what) const {
        // Written as a subtraction because offset + length could wrap and seem to fit.
        if (offset > bytes_.size() || length > bytes_.size() - offset)
            throw Damaged(std::string(what) + " lies past the end of the file");
    }
    std::uint16_t u16(std::uint64_t at) const {
        need(at, 2, "a field");
        return le16(&bytes_[at]);
    }
    std::uint32_t u32(std::uint64_t at) const {
        need(at, 4, "a field");
        return le32(&bytes_[at]);
    }
    std::uint64_t u64(std::uint64_t at) const {
        need(at, 8, "a field");
        return le32(&bytes_[at]) | std::uint64_t(le32(&bytes_[at + 4])) << 32;
    }

    // The file offset of `length` bytes at `address`, which must lie in the
    // file's part of one loaded segment.
    std::uint64_t file_at(std::uint64_t address, std::uint64_t length, const std::string& what) const {
        // The bounds subtract so that no sum can wrap. For a segment at offset 0x1000 and address
        // 0x2000 with 0x300 bytes in the file, 8 bytes at 0x2010 are found at 0x1010. A range that
        // runs on into a neighbouring segment is refused.
        for (const auto& s : loads_)
            if (address >= s.address && address - s.address <= s.file_size &&
                length <= s.file_size - (address - s.address))
                return s.offset + (address - s.address);
        throw Damaged(what + " (" + hex(address) + ", " + std::to_string(length) +
                      " bytes) lies outside the file's loaded segments");
    }
    // `length` bytes at `address` lie in what one segment loads.
    void loaded(std::uint64_t address, std::uint64_t length, const std::string& what) const {
        // Measures against the memory size, not the file size, so addresses in the zero-filled
        // part of a segment pass. It suits places that are written or run, not those the checks
        // read from the file.
        for (const auto& s : loads_)
            if (address >= s.address && address - s.address <= s.memory_size &&
                length <= s.memory_size - (address - s.address))
                return;
        throw Damaged(what + " (" + hex(address) + ") lies outside the loaded segments");
    }

    void read_dynamic(const Segment& dynamic) {
        for (std::uint64_t at = 0;; at += kDynBytes) {
            // The closing null entry must come within the segment, or the walk would run on into
            // other data.
            if (at + kDynBytes > dynamic.file_size) throw Damaged("the dynamic section does not end");
            std::uint64_t tag = u64(dynamic.offset + at), value = u64(dynamic.offset + at + 8);
            if (tag == kNull) break;
            // These tags hold string offsets, and a needed library appears once for each library,
            // so they go into a list. They are tested later, once the string table is known. Of
            // any other tag that is repeated, the last value counts.
            if (tag == kNeeded || tag == kSoName || tag == kRPath || tag == kRunPath)
                names_.push_back(value);
            else
                tags_[tag] = value;
        }
    }

    bool has(std::uint64_t tag) const { return tags_.count(tag) != 0; }
    // A missing tag reads as 0, so a table without its size tag is checked as having no bytes.
    std::uint64_t tag(std::uint64_t t) const { return has(t) ? tags_.at(t) : 0; }

    // A string of the dynamic string table, by its offset.
    void string_at(std::uint64_t offset, const std::string& what) const {
        // Testing the start is enough, because check_tables has made sure that the table's last
        // byte is a NUL, so a string that starts inside also ends inside.
        if (offset >= tag(kStrSize)) throw Damaged(what + " lies past the end of the string table");
    }

    void check_tables() {
        if (!has(kStrTab) || !has(kSymTab)) throw Damaged("the dynamic section names no symbol or string table");
        std::uint64_t strings = file_at(tag(kStrTab), tag(kStrSize), "the string table (DT_STRTAB, DT_STRSZ)");
        // The test for size 0 comes first, as the index would otherwise point before the table.
        if (tag(kStrSize) == 0 || bytes_[strings + tag(kStrSize) - 1] != 0)
            throw Damaged("the string table does not end in a NUL");
        for (std::uint64_t name : names_) string_at(name, "a library name of the dynamic section");
        if (has(kSymEntry) && tag(kSymEntry) != kSymbolBytes) throw Damaged("symbol entries are not 24 bytes");
        if (has(kRelaEntry) && tag(kRelaEntry) != kRelaBytes) throw Damaged("relocation entries are not 24 bytes");
        // The dynamic section gives no count of symbols, so only the first is tested here. The
        // others are tested as relocations and hash chains name them.
        file_at(tag(kSymTab), kSymbolBytes, "the symbol table (DT_SYMTAB)");
        for (const auto& [address, size] : {std::pair{kRela, kRelaSize}, std::pair{kJmpRel, kPltRelSize}})
            if (has(address)) check_relocations(tag(address), tag(size));
        for (const auto& [address, size] :
             {std::pair{kInitArray, kInitArraySize}, std::pair{kFiniArray, kFiniArraySize},
              std::pair{kPreinitArray, kPreinitArraySize}})
            if (has(address)) loaded(tag(address), tag(size), "a routine table of the dynamic section");
        for (std::uint64_t routine : {kInit, kFini})
            if (has(routine)) loaded(tag(routine), 1, "an init or fini routine");
        if (has(kHash)) {
            // The table starts with its two counts, so those 8 bytes are tested before they are
            // read. With 3 buckets and 10 chain words the whole is 8 + 4 * 13 = 60 bytes.
            std::uint64_t at = file_at(tag(kHash), 8, "the hash table (DT_HASH)");
            file_at(tag(kHash), 8 + 4 * (std::uint64_t(u32(at)) + u32(at + 4)), "the hash table (DT_HASH)");
        }
        if (has(kGnuHash)) check_gnu_hash();
        if (has(kVerSym)) file_at(tag(kVerSym), 2, "the symbol versions (DT_VERSYM)");
        if (has(kVerNeed)) check_versions(tag(kVerNeed), tag(kVerNeedCount), kNeededVersions);
        if (has(kVerDef)) check_versions(tag(kVerDef), tag(kVerDefCount), kDefinedVersions);
    }

    void symbol(std::uint64_t index, const std::string& what) const {
        // The name's offset is the first word of the symbol's entry.
        std::uint64_t at =
            file_at(tag(kSymTab) + index * kSymbolBytes, kSymbolBytes, what + ": symbol " + std::to_string(index));
        string_at(u32(at), what + ": the name of symbol " + std::to_string(index));
    }

    // The loader writes each relocation into the loaded image and reads the
    // symbol it names.
    void check_relocations(std::uint64_t address, std::uint64_t size) const {
        // This covers the whole table, so the entries can be read by offset without another
        // lookup.
        std::uint64_t at = file_at(address, size, "a relocation table");
        for (std::uint64_t i = 0; i + kRelaBytes <= size; i += kRelaBytes) {
            const std::string what = "relocation " + std::to_string(i / kRelaBytes) + " at " + hex(address + i);
            loaded(u64(at + i), 8, what + ": its target");
            // The upper half of the second word is the symbol's number; 0 means that the
            // relocation needs no symbol.
            if (std::uint64_t index = u64(at + i + 8) >> 32; index != 0) symbol(index, what);
        }
    }

    // The table a symbol is looked up by: its buckets name symbols, whose
    // chains end in a word with the low bit set.
    void check_gnu_hash() const {
        const std::string what = "the symbol hash table (DT_GNU_HASH)";
        // Four words head the table: the bucket count, the number of the first symbol it covers,
        // the count of 8-byte filter words, and a shift that is not needed here.
        std::uint64_t at = file_at(tag(kGnuHash), 16, what);
        std::uint64_t buckets = u32(at), offset = u32(at + 4), bloom = u32(at + 8);
        std::uint64_t bucket_at = file_at(tag(kGnuHash) + 16 + bloom * 8, buckets * 4, what + "'s buckets");
        // One chain word follows for each symbol from `offset` on. For a table at 0x200 with 1
        // filter word and 3 buckets, the buckets start at 0x218 and the chains at 0x224; with
        // `offset` 5, symbol 7 has its word at 0x22C.
        std::uint64_t chains = tag(kGnuHash) + 16 + bloom * 8 + buckets * 4;
        for (std::uint64_t b = 0; b < buckets; ++b) {
            std::uint64_t index = u32(bucket_at + b * 4);
            if (index == 0) continue;
            // A smaller index would make index - offset below wrap round to a huge number.
            if (index < offset)
                throw Damaged(what + ": bucket " + std::to_string(b) + " names a symbol before its first");
            // A chain is a run of consecutive symbols. Each one's entry and name are tested before
            // its chain word says whether to go on.
            for (std::uint64_t walked = 0;; ++index, ++walked) {
                if (walked > kMaxWalk) throw Damaged(what + ": a chain does not end");
                symbol(index, what);
                if (u32(file_at(chains + (index - offset) * 4, 4, what + "'s chains")) & 1u) break;
            }
        }
    }

    // Where a version record keeps its fields: the needed versions
    // (Verneed, Vernaux) and the defined ones (Verdef, Verdaux).
    struct VersionForm {
        // Apart from `what`, these are byte sizes of the two kinds of record and byte offsets
        // within them, so that one walk serves both forms.
        const char* what;
        std::uint64_t record, count_at, aux_at, next_at, aux_size, name_at, aux_next_at;
    };
    static constexpr VersionForm kNeededVersions{"the needed versions (DT_VERNEED)", 16, 2, 8, 12, 16, 8, 12};
    static constexpr VersionForm kDefinedVersions{"the defined versions (DT_VERDEF)", 20, 6, 12, 16, 8, 0, 4};

    // `count` records from `address`, each with its auxiliary records, each
    // of those naming a string.
    void check_versions(std::uint64_t address, std::uint64_t count, const VersionForm& form) const {
        if (count > kMaxWalk) throw Damaged(std::string(form.what) + " are too many");
        for (std::uint64_t n = 0; n < count; ++n) {
            std::uint64_t at = file_at(address, form.record, form.what);
            // The offset of the first auxiliary record counts from the start of its own record,
            // and each `next` from the record that holds it.
            std::uint64_t aux = address + u32(at + form.aux_at);
            for (std::uint64_t k = 0, auxes = u16(at + form.count_at); k < auxes; ++k) {
                std::uint64_t aux_file = file_at(aux, form.aux_size, form.what);
                string_at(u32(aux_file + form.name_at), std::string(form.what) + ": a name");
                std::uint32_t next = u32(aux_file + form.aux_next_at);
                // A 0 ends the list even when the count promises more; otherwise the same record
                // would be read again.
                if (next == 0) break;
                aux += next;
            }
            std::uint32_t next = u32(at + form.next_at);
            if (next == 0) break;
            // The new address is not tested here: file_at does it at the top of the next turn.
            address += next;
        }
    }

    const std::vector<std::uint8_t>& bytes_;
    std::vector<Segment> loads_;
    std::map<std::uint64_t, std::uint64_t> tags_;
    std::vector<std::uint64_t> names_;
};

}  // namespace

std::string elf_problem(const std::vector<std::uint8_t>& bytes) {
    try {
        // The checker lives for this one statement, well within the life of `bytes`.
        Checker(bytes).check();
    } catch (const Damaged& damaged) {
        return damaged.what();
    }
    return "";
}

std::string elf_file_problem(const std::string& path) {
    // Kind and size are tested before the file is opened, as its whole content is read into memory
    // below.
    if (auto why = unreadable_file(path, "module file", kMaxModuleFileBytes); !why.empty()) return why;
    std::ifstream file(path, std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // The iterators read from the stream's buffer and leave its flags alone, so this catches a
    // file that did not open.
    if (!file.eof() && file.fail()) return "cannot be read";
    return elf_problem(bytes);
}

}  // namespace panel_host

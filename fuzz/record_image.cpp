// A gauge's records to fuzz bytes and back (record_image.h): each record
// laid out in an arena, its pointers tagged as offsets, and the image's
// range for the host's load check.
#include "record_image.h"

#include <cstring>
#include <string>

namespace fuzz {

// Takes the copy, then rewrites tagged words in place, so header() can hand out the bytes as live
// records. An empty input still gets one byte of storage, but size_ stays 0 and range() is empty.
RecordImage::RecordImage(const std::uint8_t* data, std::size_t size)
    : bytes_(new unsigned char[size == 0 ? 1 : size]), size_(size) {
    // With size 0 the data pointer may be null, which memcpy does not allow even for no bytes.
    if (size > 0) std::memcpy(bytes_.get(), data, size);
    const auto base = reinterpret_cast<std::uintptr_t>(bytes_.get());
    // Only offsets that are multiples of the pointer size are looked at, and a tail shorter than a
    // word is left alone.
    for (std::size_t at = 0; at + sizeof(std::uintptr_t) <= size_; at += sizeof(std::uintptr_t)) {
        std::uint64_t word = 0;
        std::memcpy(&word, bytes_.get() + at, sizeof(std::uintptr_t));
        if ((word >> 48) != kPointerTag) continue;
        // The word 0x5EED000000000040 becomes base + 0x40. The offset is not compared with size_,
        // so the address may lie past the end; range() is what a reader has to tell by.
        std::uintptr_t address = base + static_cast<std::uintptr_t>(word & 0xFFFFFFFFFFFFull);
        std::memcpy(bytes_.get() + at, &address, sizeof address);
    }
}

// The end is one past the last input byte, taken from size_ and not from the storage.
panel_host::ImageRange RecordImage::range() const {
    auto begin = reinterpret_cast<std::uintptr_t>(bytes_.get());
    return panel_host::ImageRange{begin, begin + size_};
}

namespace {

// Hands out offsets and not pointers, because the vector may move its bytes whenever it grows.
class Arena {
  public:
    // Pads with zeros up to `align`, then appends: with 13 bytes held and an align of 8, the data
    // lands at 16. Records with pointers need the 8, as RecordImage finds tags only in aligned
    // words.
    std::size_t place(const void* data, std::size_t size, std::size_t align = 8) {
        while (bytes.size() % align != 0) bytes.push_back(0);
        std::size_t at = bytes.size();
        const auto* p = static_cast<const std::uint8_t*>(data);
        bytes.insert(bytes.end(), p, p + size);
        return at;
    }
    std::size_t zeros(std::size_t size) {
        std::vector<std::uint8_t> none(size, 0);
        return place(none.data(), size);
    }
    // The word at `at` points at offset `target`, or is 0.
    void point(std::size_t at, bool present, std::size_t target = 0) {
        // Offset 0 is still a pointer when present: the tag alone makes the word nonzero. The word
        // must already be placed, and its old content, an address in this process, is overwritten.
        std::uint64_t word = present ? (kPointerTag << 48) | target : 0;
        std::memcpy(bytes.data() + at, &word, sizeof(std::uintptr_t));
    }
    std::vector<std::uint8_t> bytes;
};

std::size_t record_size(UINT32 kind) {
    switch (kind) {
        case ELEMENT_TYPE_NEEDLE: return sizeof(ELEMENT_NEEDLE);
        case ELEMENT_TYPE_ICON: return sizeof(ELEMENT_ICON);
        case ELEMENT_TYPE_SLIDER: return sizeof(ELEMENT_SLIDER);
        default: return sizeof(ELEMENT_STATIC_IMAGE);
    }
}

// The routines differ in type, so a template takes each without a cast.
template <typename Routine>
bool present(Routine routine) {
    return routine != nullptr;
}

}  // namespace

// Copies the live records whole, then overwrites their pointers with tagged offsets. It reads
// through gauge.header and each element's header, so the module they belong to must still be
// loaded.
std::vector<std::uint8_t> record_bytes(const panel_host::CheckedGauge& gauge) {
    Arena arena;
    const GAUGE_HEADER* header = gauge.header;
    // Placed first in an empty arena, so it gets offset 0, where RecordImage::header() looks.
    const std::size_t header_at = arena.place(
        header, gauge.version == GAUGE_HEADER_VERSION_800 ? sizeof(GAUGE_HEADER_800) : sizeof(GAUGE_HEADER));
    const std::size_t name_at = arena.place(gauge.name.c_str(), gauge.name.size() + 1, 1);
    // Two words: the first element, filled in once the elements are placed, and the 0 that ends
    // the list.
    const std::size_t list_at = arena.zeros(2 * sizeof(void*));

    std::vector<std::size_t> element_at;
    // All elements are placed before any is linked, so that each can point forward to the next
    // one's offset.
    for (const auto& e : gauge.elements) element_at.push_back(arena.place(e.header, record_size(e.kind)));
    for (std::size_t i = 0; i < gauge.elements.size(); ++i) {
        const auto& e = gauge.elements[i];
        const std::size_t at = element_at[i];
        auto field = [&](std::size_t offset) { return at + offset; };
        arena.point(field(offsetof(ELEMENT_HEADER, gauge_header)), true, header_at);
        arena.point(field(offsetof(ELEMENT_HEADER, previous_element)), false);
        // A next list holds the following element and a closing 0. The last element, if it had a
        // list, gets an empty one, so null and empty stay apart.
        if (e.header->next_element != nullptr) {
            std::size_t next_at = arena.zeros(2 * sizeof(void*));
            if (i + 1 < gauge.elements.size()) arena.point(next_at, true, element_at[i + 1]);
            arena.point(field(offsetof(ELEMENT_HEADER, next_element)), true, next_at);
        }
        if (e.header->failure_systems != nullptr) {
            std::vector<FAILURE_ENTRY> table = e.failures;
            // The end row is added back here, since the copied table goes out without a count.
            table.push_back(FAILURE_ENTRY{0, 0});
            std::size_t table_at = arena.place(table.data(), table.size() * sizeof(FAILURE_ENTRY), 4);
            arena.point(field(offsetof(ELEMENT_HEADER, failure_systems)), true, table_at);
        }
        switch (e.kind) {
            case ELEMENT_TYPE_NEEDLE: {
                const auto* needle = reinterpret_cast<const ELEMENT_NEEDLE*>(e.header);
                // The rows come from the record itself, not from e.rows, so the count left in the
                // copied record still fits them.
                std::size_t rows_at = arena.place(needle->nonlinearity_table,
                                                  needle->nonlinearity_table_size * sizeof(NONLINEARITY_POINT));
                arena.point(field(offsetof(ELEMENT_NEEDLE, source_var.var_ptr)), false);
                arena.point(field(offsetof(ELEMENT_NEEDLE, nonlinearity_table)), true, rows_at);
                arena.point(field(offsetof(ELEMENT_NEEDLE, update_cb)), present(needle->update_cb), header_at);
                break;
            }
            case ELEMENT_TYPE_ICON: {
                const auto* icon = reinterpret_cast<const ELEMENT_ICON*>(e.header);
                arena.point(field(offsetof(ELEMENT_ICON, source_var.var_ptr)), false);
                arena.point(field(offsetof(ELEMENT_ICON, update_cb)), present(icon->update_cb), header_at);
                break;
            }
            case ELEMENT_TYPE_SLIDER: {
                const auto* slider = reinterpret_cast<const ELEMENT_SLIDER*>(e.header);
                arena.point(field(offsetof(ELEMENT_SLIDER, source_var_x.var_ptr)), false);
                arena.point(field(offsetof(ELEMENT_SLIDER, source_var_y.var_ptr)), false);
                arena.point(field(offsetof(ELEMENT_SLIDER, update_x)), present(slider->update_x), header_at);
                arena.point(field(offsetof(ELEMENT_SLIDER, update_y)), present(slider->update_y), header_at);
                break;
            }
            default: break;
        }
    }
    if (!element_at.empty()) arena.point(list_at, true, element_at[0]);

    std::size_t mouse_at = 0;
    const MOUSE_RECT* rows = header->mouse_rect;
    if (rows != nullptr) {
        // Counts the rows before the end row, which must exist for the walk to stop. Two such rows
        // give a count of 2 and three rows placed.
        std::size_t count = 0;
        while (rows[count].rect_type != MouseRectEnd) ++count;
        mouse_at = arena.place(rows, (count + 1) * sizeof(MOUSE_RECT));
        for (std::size_t i = 0; i < count; ++i)
            arena.point(mouse_at + i * sizeof(MOUSE_RECT) + offsetof(MOUSE_RECT, mouse_function),
                        present(rows[i].mouse_function), header_at);
    }

    // The header is patched last, when the offsets it needs are known. GAUGE_HEADER's offsets
    // serve the 800 header too, so both layouts must agree on these fields.
    auto header_field = [&](std::size_t offset) { return header_at + offset; };
    arena.point(header_field(offsetof(GAUGE_HEADER, gauge_name)), true, name_at);
    arena.point(header_field(offsetof(GAUGE_HEADER, elements_list)), true, list_at);
    arena.point(header_field(offsetof(GAUGE_HEADER, query_routine)), present(header->query_routine), header_at);
    arena.point(header_field(offsetof(GAUGE_HEADER, install_routine)), present(header->install_routine), header_at);
    arena.point(header_field(offsetof(GAUGE_HEADER, initialize_routine)), present(header->initialize_routine),
                header_at);
    arena.point(header_field(offsetof(GAUGE_HEADER, update_routine)), present(header->update_routine), header_at);
    arena.point(header_field(offsetof(GAUGE_HEADER, generate_routine)), present(header->generate_routine), header_at);
    arena.point(header_field(offsetof(GAUGE_HEADER, draw_routine)), present(header->draw_routine), header_at);
    arena.point(header_field(offsetof(GAUGE_HEADER, kill_routine)), present(header->kill_routine), header_at);
    arena.point(header_field(offsetof(GAUGE_HEADER, mouse_rect)), rows != nullptr, mouse_at);
    arena.point(header_field(offsetof(GAUGE_HEADER, gauge_callback)), present(header->gauge_callback), header_at);
    while (arena.bytes.size() % 8 != 0) arena.bytes.push_back(0);
    return arena.bytes;
}

}  // namespace fuzz

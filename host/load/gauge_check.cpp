// The load check of a gauge's records (gauge_check.h): one reader walking
// them once, bounded, each fault one line naming what and where.
#include "load/gauge_check.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <set>

#include "common/bytes.h"

namespace panel_host {

namespace {

// Walks a gauge's records in the module's memory, starting at its header, and copies what the host
// will use into a CheckedGauge. The header stage comes first because it supplies the root element
// and the header pointer from which the element and mouse stages start. Each stage tests a
// record's place in the image before reading its fields, and caps its loop so that a table with no
// end mark still finishes. Throughout, an empty string means no fault, and the first non-empty one
// ends the whole check.
const char* kind_name(UINT32 kind) {
    switch (kind) {
        case ELEMENT_TYPE_STATIC_IMAGE: return "static image";
        case ELEMENT_TYPE_NEEDLE: return "needle";
        case ELEMENT_TYPE_SLIDER: return "slider";
        case ELEMENT_TYPE_ICON: return "icon";
        default: return "element";
    }
}

// Where a record of type T at `address` (count of them) is wrong: "" when it
// lies wholly inside the image and is aligned for its type.
template <typename T>
std::string misplaced(const ImageRange& image, const void* address, std::size_t count = 1) {
    // The count is compared with the image size first so that the product sizeof(T) * count cannot
    // overflow and appear small. With 16-byte records in a 4096-byte image the limit is 257: a
    // count of 300 is refused before multiplying, and 257 itself is left for contains to refuse.
    if (count > (image.end - image.begin) / sizeof(T) + 1 || !image.contains(address, sizeof(T) * count))
        return "lies outside the module's image";
    // Reached only for an address already inside the image. With an alignment of 4, address 0x1002
    // leaves a remainder of 2 and is refused.
    if (reinterpret_cast<std::uintptr_t>(address) % alignof(T) != 0) return "is misaligned";
    return "";
}

// A routine address: 0, or inside the image.
bool routine_in(const ImageRange& image, const void* routine) { return routine == nullptr || image.contains(routine); }

// The routines have different function pointer types. Turning each into a plain address lets
// routine_in serve them all; the result is only compared and is not called through.
template <typename Routine>
const void* code_address(Routine routine) {
    return reinterpret_cast<const void*>(routine);
}

// A zero-terminated string inside the image, at most kMaxNameLength long.
bool read_name(const ImageRange& image, const char* text, std::string& name) {
    if (text == nullptr || !image.contains(text)) return false;
    // The bound is inclusive because the terminator may sit at index 255, after a name of the full
    // 255 characters. Each byte is tested before it is read, so a name running up to the image's
    // end without a terminator fails instead of being read past it.
    for (int i = 0; i <= kMaxNameLength; ++i) {
        if (!image.contains(text + i)) return false;
        if (text[i] == '\0') {
            name.assign(text, static_cast<std::size_t>(i));
            return true;
        }
    }
    return false;
}

// Holds nothing but the image range. What one stage finds reaches the next through the
// CheckedGauge passed by reference, so the stages depend on being called in the order run gives
// them.
class Checker {
  public:
    explicit Checker(const ImageRange& image) : image_(image) {}

    // A later stage runs only when the ones before it found nothing wrong, since check_chain
    // starts from gauge.root and check_mouse reads through gauge.header. After a fault the gauge
    // stays partly filled, so callers must look at ok() before using it.
    GaugeCheck run(GAUGE_HEADER* header) {
        GaugeCheck result;
        result.error = check_header(header, result.gauge);
        if (result.error.empty()) result.error = check_chain(result.gauge);
        if (result.error.empty()) result.error = check_mouse(result.gauge);
        return result;
    }

  private:
    std::string check_header(GAUGE_HEADER* header, CheckedGauge& gauge) {
        if (auto wrong = misplaced<GAUGE_HEADER>(image_, header); !wrong.empty()) return "the gauge header " + wrong;
        gauge.header = header;
        gauge.version = header->gauge_header_version;
        // The version decides how long the header record is, so it is settled before the longer
        // layout is considered. It can be read here because the fields of GAUGE_HEADER were just
        // found to lie inside the image.
        if (gauge.version != GAUGE_HEADER_VERSION_700 && gauge.version != GAUGE_HEADER_VERSION_800)
            return "gauge header version is " + std::to_string(gauge.version) + ", not 700 or 800";
        if (gauge.version == GAUGE_HEADER_VERSION_800 && !misplaced<GAUGE_HEADER_800>(image_, header).empty())
            return "the 800-version gauge header (50 words) runs past the end of the module's image";
        if (!read_name(image_, header->gauge_name, gauge.name))
            return "the gauge name is missing, outside the module's image or longer than " +
                   std::to_string(kMaxNameLength) + " characters";
        if (header->elements_list == nullptr) return "the gauge header has no element list";
        if (auto wrong = misplaced<ELEMENT_HEADER*>(image_, header->elements_list); !wrong.empty())
            return "the element list " + wrong;
        // The list's first entry is read only after the list's own place was checked. The root it
        // yields is tested here just for null; its place in the image is tested by check_chain, as
        // for every later element.
        gauge.root = header->elements_list[0];
        if (gauge.root == nullptr) return "the element list holds no root element";

        struct Routine {
            const char* name;
            const void* address;
        };
        // Gathered under their names so that one loop can check them all and name the one at
        // fault. A null entry passes, because routine_in takes 0 as a routine the gauge does not
        // have.
        const Routine routines[] = {
            {"query", code_address(header->query_routine)},
            {"install", code_address(header->install_routine)},
            {"initialize", code_address(header->initialize_routine)},
            {"update", code_address(header->update_routine)},
            {"generate", code_address(header->generate_routine)},
            {"draw", code_address(header->draw_routine)},
            {"kill", code_address(header->kill_routine)},
            {"gauge callback", code_address(header->gauge_callback)},
        };
        for (const auto& routine : routines)
            if (!routine_in(image_, routine.address))
                return std::string("the ") + routine.name + " routine lies outside the module's image";
        gauge.query = header->query_routine;
        gauge.install = header->install_routine;
        gauge.initialize = header->initialize_routine;
        gauge.update = header->update_routine;
        gauge.generate = header->generate_routine;
        gauge.draw = header->draw_routine;
        gauge.kill = header->kill_routine;
        gauge.callback = header->gauge_callback;
        return "";
    }

    // Follows the chain from the root, appending one CheckedElement for each record, so an
    // element's place in gauge.elements equals its index in the chain and in the error texts.
    std::string check_chain(CheckedGauge& gauge) {
        std::set<const ELEMENT_HEADER*> seen;
        ELEMENT_HEADER* element = gauge.root;
        for (int index = 0; element != nullptr; ++index) {
            // Indexes 0 to 255 are accepted, so a chain of exactly 256 elements passes if the last
            // one has no successor. The test comes before the record is touched.
            if (index >= kMaxElements)
                return "the element chain is longer than " + std::to_string(kMaxElements) + " elements";
            const std::string where = "element " + std::to_string(index);
            if (auto wrong = misplaced<ELEMENT_HEADER>(image_, element); !wrong.empty()) return where + " " + wrong;
            // The insertion fails when this address was already visited. The search for its first
            // index must end, because an element that entered the set has either been appended to
            // gauge.elements or ended the check.
            if (!seen.insert(element).second) {
                int first = 0;
                while (gauge.elements[static_cast<std::size_t>(first)].header != element) ++first;
                return "the element chain loops: element " + std::to_string(index) + " is element " +
                       std::to_string(first) + " again";
            }
            CheckedElement checked;
            std::string error = check_element(element, checked);
            if (!error.empty()) return where + " (" + kind_name(element->element_type) + "): " + error;
            gauge.elements.push_back(std::move(checked));

            // There are two ways to end the chain: no next list at all, which stops here, or a
            // list whose first entry is null, which stops the loop condition.
            ELEMENT_HEADER** next = element->next_element;
            if (next == nullptr) break;
            if (auto wrong = misplaced<ELEMENT_HEADER*>(image_, next); !wrong.empty())
                return where + ": its next list " + wrong;
            // Only the first entry is followed: every gauge's tree is a chain.
            element = next[0];
        }
        return "";
    }

    // The caller has only established that the common ELEMENT_HEADER fits. The kind read from it
    // gives the full record size, which must be tested before the record is cast to its larger
    // type and its own fields are read.
    std::string check_element(ELEMENT_HEADER* element, CheckedElement& checked) {
        checked.header = element;
        checked.kind = element->element_type;
        checked.bitmap_id = element->resource_id;
        checked.position = element->position;
        std::size_t size = 0;
        switch (checked.kind) {
            case ELEMENT_TYPE_STATIC_IMAGE: size = sizeof(ELEMENT_STATIC_IMAGE); break;
            case ELEMENT_TYPE_NEEDLE: size = sizeof(ELEMENT_NEEDLE); break;
            case ELEMENT_TYPE_SLIDER: size = sizeof(ELEMENT_SLIDER); break;
            case ELEMENT_TYPE_ICON: size = sizeof(ELEMENT_ICON); break;
            // An unknown kind has no known size, so it is refused before any cast. The caller's
            // text then reads, for kind 9 at index 3, "element 3 (element): unknown element kind
            // 9".
            default: return "unknown element kind " + std::to_string(checked.kind);
        }
        if (!image_.contains(element, size))
            return "its record (" + std::to_string(size / 4) + " words) runs past the end of the module's image";

        std::string error = check_failures(element->failure_systems, checked);
        if (!error.empty()) return error;

        switch (checked.kind) {
            case ELEMENT_TYPE_NEEDLE: return check_needle(reinterpret_cast<ELEMENT_NEEDLE*>(element), checked);
            case ELEMENT_TYPE_ICON: return check_icon(reinterpret_cast<ELEMENT_ICON*>(element), checked);
            case ELEMENT_TYPE_SLIDER: return check_slider(reinterpret_cast<ELEMENT_SLIDER*>(element), checked);
            default: return "";
        }
    }

    // The table has no count, just an end entry with key 0. That entry must be among the first 64,
    // which leaves room for 63 real entries. Each entry's place is checked before its key is read,
    // and a null table means no failures.
    std::string check_failures(FAILURE_ENTRY* table, CheckedElement& checked) {
        if (table == nullptr) return "";
        for (int i = 0;; ++i) {
            if (i >= kMaxFailureEntries)
                return "its failure table has no end entry within " + std::to_string(kMaxFailureEntries) + " entries";
            if (auto wrong = misplaced<FAILURE_ENTRY>(image_, table + i); !wrong.empty())
                return "its failure table " + wrong;
            if (table[i].key == 0) return "";
            checked.failures.push_back(table[i]);
        }
    }

    std::string check_needle(ELEMENT_NEEDLE* needle, CheckedElement& checked) {
        checked.var = &needle->source_var;
        checked.needle_routine = needle->update_cb;
        if (!routine_in(image_, code_address(needle->update_cb)))
            return "its update routine lies outside the module's image";
        // The count comes from the module, so it is held between 1 and kMaxTableRows before it is
        // used to measure the table or to loop over it.
        UINT32 count = needle->nonlinearity_table_size;
        if (count == 0) return "its table has 0 rows";
        if (count > static_cast<UINT32>(kMaxTableRows))
            return "its table has " + std::to_string(count) + " rows, more than " + std::to_string(kMaxTableRows);
        if (needle->nonlinearity_table == nullptr) return "its table pointer is 0";
        if (auto wrong = misplaced<NONLINEARITY_POINT>(image_, needle->nonlinearity_table, count); !wrong.empty())
            return "its table (" + std::to_string(count) + " rows) " + wrong;
        // Both stay true while neighbouring values are equal. Values 0, 10, 10, 20 clear only
        // falls and pass; 0, 10, 5 clear falls and then rises and are refused. A single row
        // passes.
        bool rises = true, falls = true;
        for (UINT32 i = 0; i < count; ++i) {
            const NONLINEARITY_POINT& point = needle->nonlinearity_table[i];
            const std::string row = "row " + std::to_string(i);
            // This must come before the comparisons below: every ordered comparison with a NaN is
            // false, so one such value would clear both flags and be reported as a fault of order.
            if (!std::isfinite(point.value)) return "its table " + row + " has a value that is not a number";
            if (point.pt.x == checked.position.x && point.pt.y == checked.position.y)
                return "its table " + row + " points at the pivot itself, so it has no direction";
            if (i > 0) {
                double before = checked.rows.back().value;
                rises = rises && point.value >= before;
                falls = falls && point.value <= before;
            }
            checked.rows.push_back(NeedleRow{point.value, point.pt});
        }
        if (!rises && !falls) return "its table values neither rise nor fall throughout";
        return "";
    }

    std::string check_icon(ELEMENT_ICON* icon, CheckedElement& checked) {
        // The address of the field inside the module's record is kept, not a copy of it, so the
        // host can read the value as it changes. The record must therefore stay loaded as long as
        // this pointer is used.
        checked.var = &icon->source_var;
        checked.icon_routine = icon->update_cb;
        checked.picture_count = icon->num_icons;
        if (!routine_in(image_, code_address(icon->update_cb)))
            return "its update routine lies outside the module's image";
        if (icon->num_icons == 0) return "its picture count is 0";
        if (icon->num_icons > static_cast<UINT32>(kMaxPictures))
            return "its picture count " + std::to_string(icon->num_icons) + " is more than " +
                   std::to_string(kMaxPictures);
        // The pictures use consecutive resource numbers from resource_id. Two pictures from 0xFFFE
        // end at 0xFFFF and pass; three would need 0x10000 and fail. Subtracting from 0xFFFF
        // avoids an overflowing sum, and the count limits above keep the subtraction from
        // wrapping.
        if (icon->header.resource_id > 0xFFFFu - (icon->num_icons - 1))
            return "its pictures " + hex(icon->header.resource_id) + " + " + std::to_string(icon->num_icons) +
                   " run past resource number 0xFFFF";
        return "";
    }

    std::string check_slider(ELEMENT_SLIDER* slider, CheckedElement& checked) {
        checked.var = &slider->source_var_x;
        checked.var_y = &slider->source_var_y;
        checked.slider_x_routine = slider->update_x;
        checked.slider_y_routine = slider->update_y;
        checked.scale_x = slider->scale_x;
        checked.scale_y = slider->scale_y;
        if (!routine_in(image_, code_address(slider->update_x)))
            return "its x update routine lies outside the module's image";
        if (!routine_in(image_, code_address(slider->update_y)))
            return "its y update routine lies outside the module's image";
        // Infinities are refused here as well as NaN, although the message speaks only of the
        // latter.
        if (!std::isfinite(slider->scale_x) || !std::isfinite(slider->scale_y)) return "its scale is not a number";
        return "";
    }

    // Reads rows until MouseRectEnd, which must be among the first kMaxMouseRows rows. A gauge
    // without a mouse table passes with no child rows and has_parent false.
    std::string check_mouse(CheckedGauge& gauge) {
        MOUSE_RECT* rows = gauge.header->mouse_rect;
        if (rows == nullptr) return "";
        for (int i = 0;; ++i) {
            const std::string where = "mouse row " + std::to_string(i);
            if (i >= kMaxMouseRows)
                return "the mouse table has no end row within " + std::to_string(kMaxMouseRows) + " rows";
            if (auto wrong = misplaced<MOUSE_RECT>(image_, rows + i); !wrong.empty()) return where + " " + wrong;
            const MOUSE_RECT& row = rows[i];
            if (row.rect_type == MouseRectEnd) return "";
            if (row.rect_type != MouseRectParent && row.rect_type != MouseRectChild &&
                row.rect_type != MouseRectEndParent)
                return where + " has unknown kind " + std::to_string(row.rect_type);
            if (!routine_in(image_, code_address(row.mouse_function)))
                return where + ": its mouse routine lies outside the module's image";
            MouseRow checked{row.rect_type, row.relative_box, row.cursor,
                             row.help_id,   row.mouse_flags,  row.mouse_function};
            // Child rows are kept in table order whatever parent they stand under. Only the first
            // parent row gives the box and help id; later parents and the end-parent rows are
            // checked but not kept.
            if (row.rect_type == MouseRectChild) gauge.child_rows.push_back(checked);
            if (row.rect_type == MouseRectParent && !gauge.has_parent) {
                gauge.has_parent = true;
                gauge.parent_box = row.relative_box;
                gauge.help_id = row.help_id;
            }
        }
    }

    const ImageRange& image_;
};

}  // namespace

// The Checker refers to the caller's image range without copying it, which holds because it lives
// only for this one expression.
GaugeCheck check_gauge(GAUGE_HEADER* header, const ImageRange& image) { return Checker(image).run(header); }

}  // namespace panel_host

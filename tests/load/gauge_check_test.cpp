// The load-time check of a gauge's records, on hand-made records: an
// "image" is one block of memory holding a small gauge, and each case breaks
// one thing in it. Nothing is followed outside the block, no walk runs
// unbounded, and each fault gives one line saying what and where.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "load/gauge_check.h"

namespace {

using panel_host::check_gauge;
using panel_host::ImageRange;

// A face, a needle and an icon, with a failure table and a mouse table.
struct Image {
    // The type leaves room for the 800 words although good_image states version 700, so a case
    // that changes only the version to 800 also needs a shortened range before it can fail.
    GAUGE_HEADER_800 header;
    ELEMENT_STATIC_IMAGE face;
    ELEMENT_NEEDLE needle;
    ELEMENT_ICON icon;
    // Each list has a second slot that good_image leaves zero: a null end after its single entry.
    ELEMENT_HEADER* list[2];
    ELEMENT_HEADER* face_next[2];
    ELEMENT_HEADER* needle_next[2];
    NONLINEARITY_POINT rows[3];
    FAILURE_ENTRY failures[2];
    // Room for exactly the parent, child, end-parent and end rows. When the end row is turned into
    // a child, the walk goes on to row 4, which would begin in name; those 8 bytes cannot hold a
    // row.
    MOUSE_RECT mouse[4];
    // Must stay the last member: the case that fills all 8 characters with 'x' relies on no zero
    // byte following before the image ends.
    char name[8];
};

// Memory that is not the image.
ELEMENT_STATIC_IMAGE elsewhere_element{};
// Static storage lies apart from the images, which good_image allocates on the heap. The
// failure-table case borrows these rows through a cast, since only their address matters there.
NONLINEARITY_POINT elsewhere_rows[3]{};
ELEMENT_HEADER* elsewhere_list[2]{};
// Only the addresses of these two routines are used: as code of the test program they lie outside
// the heap block. Their signatures match the needle and mouse fields, so only the header case
// needs a cast.
FLOAT64 GAUGE_CALL outside_routine(ELEMENT_NEEDLE*) { return 0.0; }
SINT32 GAUGE_CALL outside_mouse(PIXPOINT*, UINT32) { return 0; }

// Builds the gauge that each case spoils: a root list leading to the face, then the needle, then
// the icon. The caller owns the block. Its contents must not be copied to another Image, because
// the copy's pointers would still lead into the first one.
std::unique_ptr<Image> good_image() {
    auto image = std::make_unique<Image>();
    Image& m = *image;
    // Fields not set below remain zero, which ends the lists and the failure table and leaves the
    // routines null, as a good gauge may have them.
    std::memset(&m, 0, sizeof m);
    std::strcpy(m.name, "test");
    GAUGE_HEADER& h = m.header.header;
    h.gauge_header_version = 700;
    h.gauge_name = m.name;
    h.elements_list = m.list;
    h.mouse_rect = m.mouse;
    m.list[0] = &m.face.header;
    m.face.header.element_type = ELEMENT_TYPE_STATIC_IMAGE;
    m.face.header.next_element = m.face_next;
    m.face.header.failure_systems = m.failures;
    // One entry; failures[1] stays zero and ends the table, hence the size of 1 the well-formed
    // test expects.
    m.failures[0] = {20, 2};
    m.face_next[0] = &m.needle.header;
    m.needle.header.element_type = ELEMENT_TYPE_NEEDLE;
    // The pivot. Each good table row lies 40 pixels from it, the first at (90, 50).
    m.needle.header.position = {50, 50};
    m.needle.header.next_element = m.needle_next;
    m.needle.nonlinearity_table = m.rows;
    // Must agree with rows: the check takes the table's length from this number.
    m.needle.nonlinearity_table_size = 3;
    // Values run 0, 10, 20, since a table must rise or fall throughout. The case that sets row 2
    // to 5.0 gives 0, 10, 5, which does neither.
    m.rows[0] = {{90, 50}, 0.0, 0, 0};
    m.rows[1] = {{50, 90}, 10.0, 0, 0};
    m.rows[2] = {{10, 50}, 20.0, 0, 0};
    m.needle_next[0] = &m.icon.header;
    m.icon.header.element_type = ELEMENT_TYPE_ICON;
    m.icon.header.resource_id = 0x2000;
    m.icon.num_icons = 2;
    // Of these four rows only the child counts toward child_rows, hence the size of 1 expected
    // below.
    m.mouse[0].rect_type = MouseRectParent;
    m.mouse[1].rect_type = MouseRectChild;
    m.mouse[1].relative_box = {0, 0, 10, 10};
    m.mouse[2].rect_type = MouseRectEndParent;
    m.mouse[3].rect_type = MouseRectEnd;
    return image;
}

// The end is one past the last byte. The range holds plain numbers and keeps nothing alive, so the
// image has to outlive the check that uses it.
ImageRange range_of(const Image& image) {
    auto begin = reinterpret_cast<std::uintptr_t>(&image);
    return ImageRange{begin, begin + sizeof image};
}

// Supports the cases below: if the unspoiled image were refused, their errors could come from
// something other than the fault each one makes.
TEST(GaugeCheck, AWellFormedGaugeIsReadWhole) {
    auto image = good_image();
    auto check = check_gauge(&image->header.header, range_of(*image));
    ASSERT_TRUE(check.ok()) << check.error;
    EXPECT_EQ(check.gauge.name, "test");
    // Elements come out in chain order: 0 the face, 1 the needle, 2 the icon. ASSERT stops the
    // test on a wrong count, because the lines after it index the vector.
    ASSERT_EQ(check.gauge.elements.size(), 3u);
    EXPECT_EQ(check.gauge.elements[0].failures.size(), 1u);
    EXPECT_EQ(check.gauge.elements[1].rows.size(), 3u);
    EXPECT_EQ(check.gauge.elements[1].rows[1].value, 10.0);
    EXPECT_EQ(check.gauge.elements[1].rows[1].point.x, 50);
    EXPECT_EQ(check.gauge.elements[1].rows[1].point.y, 90);
    EXPECT_EQ(check.gauge.child_rows.size(), 1u);
}

TEST(GaugeCheck, EachFaultIsOneLineNamingWhatAndWhere) {
    struct Case {
        const char* error;
        std::function<void(Image&)> spoil;
    };
    // Some neighbouring cases differ only in which check answers. 40 rows is under the limit of
    // 1024 but runs past the block, so the range is at fault; 4294967295 rows meets the limit
    // instead. The two name cases begin alike, and the longer text tells the unterminated name
    // from the null one.
    const Case cases[] = {
        {"gauge header version is 650, not 700 or 800", [](Image& m) { m.header.header.gauge_header_version = 650; }},
        {"the gauge name is missing", [](Image& m) { m.header.header.gauge_name = nullptr; }},
        {"the gauge name is missing, outside", [](Image& m) { std::memset(m.name, 'x', sizeof m.name); }},
        {"the gauge header has no element list", [](Image& m) { m.header.header.elements_list = nullptr; }},
        {"the element list lies outside the module's image",
         [](Image& m) { m.header.header.elements_list = elsewhere_list; }},
        {"the element list holds no root element", [](Image& m) { m.list[0] = nullptr; }},
        {"the update routine lies outside the module's image",
         [](Image& m) { m.header.header.update_routine = reinterpret_cast<UPDATE_ROUTINE>(&outside_routine); }},
        {"element 0: its next list lies outside the module's image",
         [](Image& m) { m.face.header.next_element = elsewhere_list; }},
        {"element 0: its next list is misaligned",
         [](Image& m) {
             // One byte on is still inside the image, so only the alignment is wrong. The cast to
             // char* makes the step a byte rather than a whole pointer.
             m.face.header.next_element = reinterpret_cast<ELEMENT_HEADER**>(reinterpret_cast<char*>(m.face_next) + 1);
         }},
        {"element 1 lies outside the module's image", [](Image& m) { m.face_next[0] = &elsewhere_element.header; }},
        {"the element chain loops: element 1 is element 0 again", [](Image& m) { m.face_next[0] = &m.face.header; }},
        {"the element chain loops: element 3 is element 0 again",
         [](Image& m) {
             // Face, needle and icon are elements 0, 1 and 2, so the root met again is element 3.
             m.icon.header.next_element = m.list;  // back to the root
         }},
        {"element 1 (element): unknown element kind 2", [](Image& m) { m.needle.header.element_type = 2; }},
        {"element 1 (needle): its table has 0 rows", [](Image& m) { m.needle.nonlinearity_table_size = 0; }},
        {"element 1 (needle): its table pointer is 0", [](Image& m) { m.needle.nonlinearity_table = nullptr; }},
        {"element 1 (needle): its table (3 rows) lies outside the module's image",
         [](Image& m) { m.needle.nonlinearity_table = elsewhere_rows; }},
        {"element 1 (needle): its table (40 rows) lies outside the module's image",
         [](Image& m) { m.needle.nonlinearity_table_size = 40; }},
        {"element 1 (needle): its table has 4294967295 rows, more than 1024",
         [](Image& m) { m.needle.nonlinearity_table_size = 0xFFFFFFFFu; }},
        {"element 1 (needle): its table row 1 points at the pivot",
         [](Image& m) {
             // The same point as the needle's position in good_image; if that moves, this has to
             // move with it.
             m.rows[1].pt = {50, 50};
         }},
        {"element 1 (needle): its table row 2 has a value that is not a number",
         [](Image& m) { m.rows[2].value = NAN; }},
        {"element 1 (needle): its table values neither rise nor fall", [](Image& m) { m.rows[2].value = 5.0; }},
        {"element 1 (needle): its update routine lies outside the module's image",
         [](Image& m) { m.needle.update_cb = &outside_routine; }},
        {"element 0 (static image): its failure table lies outside the module's image",
         [](Image& m) { m.face.header.failure_systems = reinterpret_cast<FAILURE_ENTRY*>(elsewhere_rows); }},
        {"element 2 (icon): its picture count is 0", [](Image& m) { m.icon.num_icons = 0; }},
        {"mouse row 1 has unknown kind 9", [](Image& m) { m.mouse[1].rect_type = 9; }},
        {"mouse row 1: its mouse routine lies outside the module's image",
         [](Image& m) { m.mouse[1].mouse_function = &outside_mouse; }},
        {"mouse row 4 lies outside the module's image",  // no end row: the walk stops at the image's end
         [](Image& m) { m.mouse[3].rect_type = MouseRectChild; }},
        // Checked against an image that ends 8 bytes after the header's 30 words.
        {"the 800-version gauge header (50 words) runs past the end",
         [](Image& m) { m.header.header.gauge_header_version = 800; }},
    };
    for (const auto& c : cases) {
        auto image = good_image();
        c.spoil(*image);
        GAUGE_HEADER* header = &image->header.header;
        ImageRange range = range_of(*image);
        // The case is picked out by its message. Rewording that message would leave the full
        // range, where the 800 header fits and the size fault does not arise.
        if (std::string(c.error).find("800-version") != std::string::npos) {
            // An image that ends right after the 700 words of the header.
            auto begin = reinterpret_cast<std::uintptr_t>(header);
            // Leaves 8 bytes for the 20 words by which the 800 header is longer (50 against 30).
            // The name and the lists lie outside this range too, so the expected error also shows
            // that the header's size is checked before its pointers are followed.
            range = ImageRange{begin, begin + sizeof(GAUGE_HEADER) + 8};
        }
        auto check = check_gauge(header, range);
        EXPECT_FALSE(check.ok()) << c.error;
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test and the message may go on with more detail.
        EXPECT_EQ(check.error.rfind(c.error, 0), 0u) << "got: " << check.error;
        EXPECT_EQ(check.error.find('\n'), std::string::npos);
    }
}

TEST(GaugeCheck, AChainLongerThanTheBoundIsRefused) {
    struct Chain {
        GAUGE_HEADER header;
        ELEMENT_HEADER* list[1];
        ELEMENT_STATIC_IMAGE elements[300];
        ELEMENT_HEADER* next[300][1];
        char name[4];
    };
    auto chain = std::make_unique<Chain>();
    std::memset(chain.get(), 0, sizeof(Chain));
    std::strcpy(chain->name, "c");
    chain->header.gauge_header_version = 700;
    chain->header.gauge_name = chain->name;
    chain->header.elements_list = chain->list;
    chain->list[0] = &chain->elements[0].header;
    for (int i = 0; i < 300; ++i) {
        // Element 299 gets null, so the chain does end and no element repeats: 300 elements, 44
        // past the bound, are refused for their number alone.
        chain->elements[i].header.next_element = i + 1 < 300 ? chain->next[i] : nullptr;
        if (i + 1 < 300) chain->next[i][0] = &chain->elements[i + 1].header;
    }
    auto begin = reinterpret_cast<std::uintptr_t>(chain.get());
    auto check = check_gauge(&chain->header, ImageRange{begin, begin + sizeof(Chain)});
    EXPECT_EQ(check.error, "the element chain is longer than 256 elements");
}

}  // namespace

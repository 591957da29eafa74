// A module's bitmaps by resource id (the module's resources on win32, the
// build's bitmap files natively), their headers checked, and their pixels.
#include "load/bitmap_resources.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include "common/bytes.h"
#include "common/file_checks.h"

#if defined(_WIN32)
#include <windows.h>
#endif

namespace panel_host {

std::string bitmap_file_path(const std::string& module_path, UINT32 id) {
    auto slash = module_path.find_last_of("/\\");
    // A module path without a slash has its bitmaps looked for below the current folder, ".".
    std::string folder = slash == std::string::npos ? "." : module_path.substr(0, slash);
    return folder + "/" + module_name_of(module_path) + ".bitmaps/" + hex(id) + ".bmp";
}

// Takes the bytes over and checks the header only. Whether palette and pixels are all there is
// left to pixel_colour, which tests each access.
BitmapLoad read_dib(UINT32 id, std::vector<std::uint8_t> dib) {
    BitmapLoad result;
    result.bitmap.id = id;
    // BITMAPINFOHEADER: size, width, height, planes, bit count, ...
    if (dib.size() < 40 || le32(dib.data()) < 40 || le32(dib.data()) > dib.size()) {
        result.error = "bitmap " + hex(id) + " has no bitmap header";
        return result;
    }
    auto width = static_cast<std::int32_t>(le32(dib.data() + 4));
    auto height = static_cast<std::int32_t>(le32(dib.data() + 8));
    int depth = le16(dib.data() + 14);
    // INT32_MIN has no positive counterpart in 32 bits, so it is refused before the height is
    // negated below.
    if (width <= 0 || height == 0 || height == INT32_MIN || depth == 0) {
        result.error = "bitmap " + hex(id) + " has a bad size or depth";
        return result;
    }
    result.bitmap.width = width;
    // Only the number of rows is kept here. The sign, which tells the row order, stays in the
    // stored header, where pixel_colour reads it.
    result.bitmap.height = height < 0 ? -height : height;
    result.bitmap.depth = depth;
    result.bitmap.dib = std::move(dib);
    return result;
}

std::uint32_t dib_compression(const Bitmap& bitmap) {
    return bitmap.dib.size() >= 40 ? le32(bitmap.dib.data() + 16) : 0;
}

// Works out the pixel's place from the header on every call. Nothing is cached, so the bitmap's
// fields must go on matching its `dib`.
std::optional<std::uint32_t> pixel_colour(const Bitmap& bitmap, int x, int y) {
    const auto& dib = bitmap.dib;
    // The length is tested before any header field is read, as a Bitmap that did not pass through
    // read_dib may be empty.
    if (x < 0 || y < 0 || x >= bitmap.width || y >= bitmap.height || dib.size() < 40) return std::nullopt;
    std::uint32_t header = le32(dib.data());
    auto stored_height = static_cast<std::int32_t>(le32(dib.data() + 8));
    std::uint32_t compression = dib_compression(bitmap);
    int depth = bitmap.depth;
    if (compression != 0 || (depth != 8 && depth != 24 && depth != 32)) return std::nullopt;
    std::uint64_t palette_entries = 0;
    if (depth == 8) {
        // A stated colour count of 0 stands for the full 256 of an 8-bit bitmap.
        std::uint32_t used = le32(dib.data() + 32);
        palette_entries = used != 0 ? used : 256;
    }
    // Rows are padded to a multiple of 4 bytes: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32
    // * 4 = 16 bytes. The 64-bit sums keep large stated sizes from wrapping.
    std::uint64_t stride = (static_cast<std::uint64_t>(bitmap.width) * static_cast<std::uint64_t>(depth) + 31) / 32 * 4;
    // Rows are stored bottom-up unless the stored height is negative.
    std::uint64_t row =
        stored_height > 0 ? static_cast<std::uint64_t>(bitmap.height - 1 - y) : static_cast<std::uint64_t>(y);
    // With a 40-byte header, 24 bits and 5 by 2 pixels stored bottom-up, pixel (1, 0) is in stored
    // row 1, at 40 + 0 + 16 + 3 = 59.
    std::uint64_t at = header + palette_entries * 4 + row * stride +
                       static_cast<std::uint64_t>(x) * static_cast<std::uint64_t>(depth / 8);
    if (at + static_cast<std::uint64_t>(depth / 8) > dib.size()) return std::nullopt;
    const std::uint8_t* p = dib.data() + at;
    if (depth == 8) {
        // An index past the stated palette has no colour. The palette ends before the pixel just
        // tested against the length, so the lookup below stays inside `dib`.
        if (*p >= palette_entries) return std::nullopt;
        p = dib.data() + header + static_cast<std::uint64_t>(*p) * 4;
    }
    // Blue, green, red in both the palette and the pixels.
    return std::uint32_t(p[2]) << 16 | std::uint32_t(p[1]) << 8 | std::uint32_t(p[0]);
}

bool is_transparent(const Bitmap& bitmap, int x, int y) {
    // A pixel that cannot be read counts as not transparent.
    auto colour = pixel_colour(bitmap, x, y);
    return colour && *colour == kTransparentColour;
}

#if defined(_WIN32)

BitmapLoad load_bitmap(const LoadedModule& module, UINT32 id) {
    auto handle = static_cast<HMODULE>(module.library);
    HRSRC found = FindResourceA(handle, MAKEINTRESOURCEA(id), MAKEINTRESOURCEA(2) /* RT_BITMAP */);
    // Each step runs only if the one before it gave something, so the single test below covers a
    // failure of any of them.
    HGLOBAL loaded = found != nullptr ? LoadResource(handle, found) : nullptr;
    const void* data = loaded != nullptr ? LockResource(loaded) : nullptr;
    DWORD size = found != nullptr ? SizeofResource(handle, found) : 0;
    if (data == nullptr || size == 0) {
        BitmapLoad result;
        result.error = "bitmap " + hex(id) + " is missing from its resources";
        return result;
    }
    // The size is the file's word: the copy stops at the module's image,
    // whatever it says.
    if (!module.image.contains(data, size)) {
        BitmapLoad result;
        result.error = "bitmap " + hex(id) + " is stated as " + std::to_string(size) +
                       " bytes, which run past the end of the module's image";
        return result;
    }
    auto* bytes = static_cast<const std::uint8_t*>(data);
    // The bytes are copied, so the bitmap does not depend on the module staying loaded.
    return read_dib(id, std::vector<std::uint8_t>(bytes, bytes + size));
}

#else

BitmapLoad load_bitmap(const LoadedModule& module, UINT32 id) {
    const std::string path = bitmap_file_path(module.path, id);
    BitmapLoad result;
    FileStatus status = file_status(path);
    // Asked first so that a missing file gets a message of its own.
    if (status.kind == FileKind::missing) {
        result.error = "bitmap " + hex(id) + " is missing (no file " + path + ")";
        return result;
    }
    // As large as a module may carry in bitmaps; a pipe or a device is not
    // opened.
    if (auto why = unreadable_file(path, "bitmap file", kMaxBitmapFileBytes); !why.empty()) {
        result.error = "bitmap " + hex(id) + ": " + path + " " + why;
        return result;
    }
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        result.error = "bitmap " + hex(id) + " cannot be read (" + path + ")";
        return result;
    }
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // The 14 bytes are the .bmp file header, which starts with "BM". They are cut off below, so
    // that read_dib gets the same layout as from a resource.
    if (bytes.size() < 14 || bytes[0] != 'B' || bytes[1] != 'M') {
        result.error = "bitmap " + hex(id) + " is not a bitmap file (" + path + ")";
        return result;
    }
    return read_dib(id, std::vector<std::uint8_t>(bytes.begin() + 14, bytes.end()));
}

#endif

}  // namespace panel_host

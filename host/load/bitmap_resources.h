// A module's bitmaps, by resource number: on win32 from the module's
// resources through its handle, natively from the files the build writes
// beside the module (<folder>/<module>.bitmaps/0x<ID>.bmp, the id in
// upper-case hexadecimal).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "load/module_loader.h"
#include "load/pe_image.h"

namespace panel_host {

struct Bitmap {
    UINT32 id = 0;
    int width = 0;
    int height = 0;                 // rows, whichever way they are stored
    int depth = 0;                  // bits per pixel
    std::vector<std::uint8_t> dib;  // header, palette and pixels, as a resource holds them
};

// The host's transparent colour: pure black. Pixels of exactly this colour
// (0xRRGGBB) are not drawn for an element with ImageTransparent; a colour
// one step away from black is drawn.
inline constexpr std::uint32_t kTransparentColour = 0x000000;

// The colour of pixel (x, y), counted from the top-left corner, as 0xRRGGBB;
// nothing outside the bitmap or for a pixel format the host does not read
// (it reads uncompressed 8-, 24- and 32-bit bitmaps).
std::optional<std::uint32_t> pixel_colour(const Bitmap& bitmap, int x, int y);

// The compression method its header states (0: none); 0 for a bitmap too
// short to have a header.
std::uint32_t dib_compression(const Bitmap& bitmap);

// Whether pixel (x, y) is of the transparent colour.
bool is_transparent(const Bitmap& bitmap, int x, int y);

struct BitmapLoad {
    Bitmap bitmap;
    std::string error;  // what is wrong, without the module name; empty on success
    bool ok() const { return error.empty(); }
};

// The largest bitmap file read natively: as much as a module may carry in
// bitmaps in all.
inline constexpr std::uintmax_t kMaxBitmapFileBytes = kMaxResourceBytes;

// The bitmap `id` of `module`: on win32 never more than its image holds,
// natively only from a regular file of at most kMaxBitmapFileBytes.
BitmapLoad load_bitmap(const LoadedModule& module, UINT32 id);

// Reads the header of a device-independent bitmap (a resource's data, or a
// .bmp file after its 14-byte file header).
BitmapLoad read_dib(UINT32 id, std::vector<std::uint8_t> dib);

// Where the native build keeps bitmap `id` of the module at `module_path`.
std::string bitmap_file_path(const std::string& module_path, UINT32 id);

}  // namespace panel_host

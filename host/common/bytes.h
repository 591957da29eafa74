// Little-endian fields of the files the host reads (module images, bitmaps)
// and the hexadecimal form in which its messages name ids and offsets.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace panel_host {

inline std::uint16_t le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

inline std::uint32_t le32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

// "0x" and upper-case hexadecimal digits, as resource ids are written in the
// modules' tables and in the bitmap file names.
inline std::string hex(std::uint64_t value) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(value));
    return text;
}

}  // namespace panel_host

// A gauge's records as fuzz bytes, and back.
//
// The bytes are the module image: the gauge header at offset 0, the
// records after it. A pointer is a pointer-sized word whose top 16 bits are
// kPointerTag and whose low 48 bits are an offset into the bytes (or past
// them); every aligned word so tagged is turned into the address. A word of
// 0 stays 0; any other word stays what it is, an address far outside the
// image.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "load/gauge_check.h"

namespace fuzz {

inline constexpr std::uint64_t kPointerTag = 0x5EED;

class RecordImage {
  public:
    // A copy of exactly `size` bytes, so a read past the end is the
    // sanitizer's to see.
    RecordImage(const std::uint8_t* data, std::size_t size);
    GAUGE_HEADER* header() const { return reinterpret_cast<GAUGE_HEADER*>(bytes_.get()); }
    panel_host::ImageRange range() const;

  private:
    std::unique_ptr<unsigned char[]> bytes_;
    std::size_t size_;
};

// The records of a gauge the host has checked, laid out as such bytes:
// header, name, element list, elements, next lists, failure tables, needle
// tables and mouse rows. Routines become the offset of the header (code
// inside the image, never called); published-variable pointers become 0.
std::vector<std::uint8_t> record_bytes(const panel_host::CheckedGauge& gauge);

}  // namespace fuzz

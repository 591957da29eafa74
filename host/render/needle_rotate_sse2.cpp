// Turned drawing's loop in SSE2 (needle_rotate_kernels.h): two frame pixels
// at a time, each channel in 16 bits. The vertical step is exact in 16 bits
// (top * 128 + (bottom - top) * dy stays within 32640), the horizontal one
// pairs left and right for a multiply-add into 32 bits.
#include <emmintrin.h>

#include "render/needle_rotate_kernels.h"

namespace panel_host::turn {

namespace {

inline __m128i load_pair(const std::uint32_t* p) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)); }

// The sample at a point: its two neighbours side by side (left, right)
// interpolated with the two below at weight dy, then across at weight dx;
// four channels in 32 bits, and whether any neighbour has any coverage.
inline __m128i sample(const Span& s, std::int32_t x, std::int32_t y, bool& seen) {
    const __m128i zero = _mm_setzero_si128();
    const std::uint32_t* p = s.image + neighbour_at(s, x, y);
    __m128i top = load_pair(p), bottom = load_pair(p + s.stride);
    seen = _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_unpacklo_epi64(top, bottom), zero)) != 0xFFFF;
    int dx = (x >> 9) & 0x7F, dy = (y >> 9) & 0x7F;
    __m128i t = _mm_unpacklo_epi8(top, zero), b = _mm_unpacklo_epi8(bottom, zero);
    __m128i v = _mm_add_epi16(_mm_slli_epi16(t, 7), _mm_mullo_epi16(_mm_sub_epi16(b, t), _mm_set1_epi16(dy)));
    __m128i pairs = _mm_unpacklo_epi16(v, _mm_srli_si128(v, 8));  // left and right of each channel together
    return _mm_srai_epi32(_mm_madd_epi16(pairs, _mm_set1_epi32((dx << 16) | (128 - dx))), 14);
}

// Frame pixels (a channel a word) with the samples (likewise) over them:
// the result's bytes.
inline __m128i over_frame(__m128i source, __m128i frame) {
    const __m128i zero = _mm_setzero_si128();
    __m128i alpha = _mm_shufflehi_epi16(_mm_shufflelo_epi16(source, 0xFF), 0xFF);
    __m128i kept = _mm_mulhi_epu16(
        _mm_adds_epu16(_mm_mullo_epi16(frame, _mm_xor_si128(alpha, _mm_set1_epi16(0x00FF))), _mm_set1_epi16(0x0080)),
        _mm_set1_epi16(0x0101));
    return _mm_adds_epu8(_mm_packus_epi16(source, zero), _mm_packus_epi16(kept, zero));
}

}  // namespace

#if defined(__i386__)
// A 32-bit Windows caller keeps the stack at 4 bytes.
__attribute__((force_align_arg_pointer))
#endif
void span_sse2(const Span& s) {
    const __m128i zero = _mm_setzero_si128();
    std::int32_t x = s.x, y = s.y;
    int i = 0;
    for (; i + 2 <= s.count; i += 2) {
        std::int32_t qx = advance(x, s.ux), qy = advance(y, s.uy);
        bool p_seen, q_seen;
        __m128i p = sample(s, x, y, p_seen), q = sample(s, qx, qy, q_seen);
        x = advance(qx, s.ux);
        y = advance(qy, s.uy);
        if (!p_seen && !q_seen) continue;
        auto* out = reinterpret_cast<__m128i*>(s.out + i);
        _mm_storel_epi64(out, over_frame(_mm_packs_epi32(p, q), _mm_unpacklo_epi8(_mm_loadl_epi64(out), zero)));
    }
    if (i < s.count) {
        bool seen;
        __m128i p = sample(s, x, y, seen);
        if (!seen) return;
        __m128i frame = _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(s.out[i])), zero);
        s.out[i] = static_cast<std::uint32_t>(_mm_cvtsi128_si32(over_frame(_mm_packs_epi32(p, zero), frame)));
    }
}

}  // namespace panel_host::turn

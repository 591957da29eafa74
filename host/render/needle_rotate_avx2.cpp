// Turned drawing's loop in AVX2 (needle_rotate_kernels.h): four frame
// pixels at a time, their neighbour pairs loaded side by side, the vertical step a
// byte multiply-add: top * (127 - dy) + bottom * dy + top, which is the
// exact top * (128 - dy) + bottom * dy with both weights in a signed byte.
#include <immintrin.h>

#include "render/needle_rotate_kernels.h"

namespace panel_host::turn {

namespace {

// The neighbour pairs (left, right) at four places of a row.
inline __m256i pairs(const std::uint32_t* row, const std::int32_t* at) {
    auto two = [&](int i) {
        __m128d low = _mm_castsi128_pd(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + at[i])));
        return _mm_castpd_si128(_mm_loadh_pd(low, reinterpret_cast<const double*>(row + at[i + 1])));
    };
    return _mm256_inserti128_si256(_mm256_castsi128_si256(two(0)), two(2), 1);
}

}  // namespace

#if defined(__i386__)
// A 32-bit Windows caller keeps the stack at 4 bytes.
__attribute__((force_align_arg_pointer))
#endif
void span_avx2(const Span& s) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i k0080 = _mm256_set1_epi16(0x0080), k0101 = _mm256_set1_epi16(0x0101);
    const __m256i k00ff = _mm256_set1_epi16(0x00FF);
    // Within each pixel's pair of neighbours: each channel's left and right together.
    const __m256i channels_paired = _mm256_setr_epi8(0, 4, 1, 5, 2, 6, 3, 7, 8, 12, 9, 13, 10, 14, 11, 15, 0, 4, 1, 5,
                                                     2, 6, 3, 7, 8, 12, 9, 13, 10, 14, 11, 15);
    // The pixels' weights to the registers holding them: pixels 0 and 2 in
    // the low halves of the lanes, 1 and 3 in the high halves.
    const __m256i even = _mm256_setr_epi32(0, 0, 0, 0, 2, 2, 2, 2), odd = _mm256_setr_epi32(1, 1, 1, 1, 3, 3, 3, 3);
    const __m128i k7f = _mm_set1_epi32(0x7F), k127 = _mm_set1_epi32(127), k128 = _mm_set1_epi32(128);
    const __m128i stride = _mm_set1_epi32(static_cast<int>(s.stride));
    const __m128i low = _mm_set1_epi32(-2), x_high = _mm_set1_epi32(s.width), y_high = _mm_set1_epi32(s.height);
    // Wrapping, as past the span's end the points may leave the range.
    const __m128i step_x = _mm_slli_epi32(_mm_set1_epi32(s.ux), 2), step_y = _mm_slli_epi32(_mm_set1_epi32(s.uy), 2);
    const __m128i lanes = _mm_setr_epi32(0, 1, 2, 3);
    __m128i x = _mm_add_epi32(_mm_set1_epi32(s.x), _mm_mullo_epi32(lanes, _mm_set1_epi32(s.ux)));
    __m128i y = _mm_add_epi32(_mm_set1_epi32(s.y), _mm_mullo_epi32(lanes, _mm_set1_epi32(s.uy)));
    for (int i = 0; i < s.count; i += 4) {
        // The neighbours held to the margin, as neighbour_at holds them.
        __m128i left = _mm_min_epi32(_mm_max_epi32(_mm_srai_epi32(x, 16), low), x_high);
        __m128i top = _mm_min_epi32(_mm_max_epi32(_mm_srai_epi32(y, 16), low), y_high);
        alignas(16) std::int32_t at[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(at), _mm_add_epi32(_mm_mullo_epi32(top, stride), left));
        __m256i above = pairs(s.image, at), below = pairs(s.image + s.stride, at);
        __m128i dx = _mm_and_si128(_mm_srai_epi32(x, 9), k7f), dy = _mm_and_si128(_mm_srai_epi32(y, 9), k7f);
        x = _mm_add_epi32(x, step_x);
        y = _mm_add_epi32(y, step_y);
        if (_mm256_testz_si256(_mm256_or_si256(above, below), _mm256_or_si256(above, below))) continue;
        // (127 - dy, dy) as bytes, twice in each 32 bits; (128 - dx, dx) as words.
        __m128i down = _mm_or_si128(_mm_slli_epi32(dy, 8), _mm_sub_epi32(k127, dy));
        down = _mm_or_si128(down, _mm_slli_epi32(down, 16));
        __m128i across = _mm_or_si128(_mm_slli_epi32(dx, 16), _mm_sub_epi32(k128, dx));
        __m256i down4 = _mm256_castsi128_si256(down), across4 = _mm256_castsi128_si256(across);
        above = _mm256_shuffle_epi8(above, channels_paired);
        below = _mm256_shuffle_epi8(below, channels_paired);
        __m256i even_v = _mm256_add_epi16(
            _mm256_maddubs_epi16(_mm256_unpacklo_epi8(above, below), _mm256_permutevar8x32_epi32(down4, even)),
            _mm256_unpacklo_epi8(above, zero));
        __m256i odd_v = _mm256_add_epi16(
            _mm256_maddubs_epi16(_mm256_unpackhi_epi8(above, below), _mm256_permutevar8x32_epi32(down4, odd)),
            _mm256_unpackhi_epi8(above, zero));
        __m256i even_s = _mm256_srai_epi32(_mm256_madd_epi16(even_v, _mm256_permutevar8x32_epi32(across4, even)), 14);
        __m256i odd_s = _mm256_srai_epi32(_mm256_madd_epi16(odd_v, _mm256_permutevar8x32_epi32(across4, odd)), 14);
        __m256i source = _mm256_packs_epi32(even_s, odd_s);  // pixels 0 1 | 2 3, a channel a word
        __m256i alpha = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(source, 0xFF), 0xFF);
        // The frame's pixels of the span only: the last four may run past it.
        __m128i held = _mm_cmpgt_epi32(_mm_set1_epi32(s.count - i), lanes);
        auto* out = reinterpret_cast<int*>(s.out + i);
        __m256i frame = _mm256_cvtepu8_epi16(_mm_maskload_epi32(out, held));
        __m256i kept = _mm256_mulhi_epu16(
            _mm256_adds_epu16(_mm256_mullo_epi16(frame, _mm256_xor_si256(alpha, k00ff)), k0080), k0101);
        __m256i both = _mm256_packus_epi16(source, kept);  // per lane: the source's two pixels, then the kept
        __m256i sum = _mm256_adds_epu8(both, _mm256_srli_si256(both, 8));
        _mm_maskstore_epi32(out, held, _mm256_castsi256_si128(_mm256_permute4x64_epi64(sum, 0x08)));
    }
}

}  // namespace panel_host::turn

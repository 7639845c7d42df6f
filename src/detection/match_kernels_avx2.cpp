// AVX2 versions of the matcher's inner loops. Each function carries its own
// target attribute (GCC, Clang) so that the rest of the program stays baseline
// x86-64 and these run only after the processor check.

#include "detection/match_kernels.h"

#if (defined(__x86_64__) || defined(_M_X64)) && \
    (defined(__GNUC__) || defined(__clang__) || defined(_MSC_VER))
#define METERLOCK_HAVE_AVX2_KERNELS 1
#include <immintrin.h>
#if defined(_MSC_VER) && !defined(__clang__)
#include <intrin.h>
#define METERLOCK_AVX2 /* MSVC compiles AVX2 intrinsics without a target switch */
#else
#define METERLOCK_AVX2 __attribute__((target("avx2,fma")))
#endif
#else
// Other targets build only the avx2_kernels at the end that returns nullptr, so a caller has to
// handle null.
#define METERLOCK_HAVE_AVX2_KERNELS 0
#endif

namespace detection::kernels {

#if METERLOCK_HAVE_AVX2_KERNELS
namespace {

// Unaligned load: p needs no alignment, but eight elements must be readable from it.
METERLOCK_AVX2 inline __m256i load8(const std::uint32_t* p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

// Table difference between two rows at column x, for eight neighbouring windows at once.
// Subtracting two such values at different columns gives a box sum; wrap-around in the 32-bit
// tables cancels out as long as the box sum itself fits.
METERLOCK_AVX2 inline __m256i column_diff(const std::uint32_t* top, const std::uint32_t* bottom,
                                          int x) {
    return _mm256_sub_epi32(load8(bottom + x), load8(top + x));
}

// Lower bound on the squared difference between the template and each of the eight windows
// starting at x0 to x0 + 7 in row y. Per cell and channel, the squared difference of the sums
// divided by the cell's area cannot exceed the true value: four pixels with sums 40 and 20 give 20
// * 20 / 4 = 100. With use_deviation, the squared gap between the deviations of window and
// template is added; it covers the part that the means cannot see.
METERLOCK_AVX2 inline __m256 level_bound_vec(const FrameIntegrals& ints, const BoundLevel& level,
                                             int x0, int y) {
    const __m256 zero = _mm256_setzero_ps();
    const __m256 rel_error = _mm256_set1_ps(DEVIATION_REL_ERROR);
    __m256 acc = zero;
    __m256 energy = zero;
    for (int cy = 0; cy < level.gy; ++cy) {
        const std::size_t r0 =
            static_cast<std::size_t>(y + level.yb[cy]) * ints.stride + static_cast<std::size_t>(x0);
        const std::size_t r1 = static_cast<std::size_t>(y + level.yb[cy + 1]) * ints.stride +
                               static_cast<std::size_t>(x0);
        const std::uint32_t* top[3] = {ints.sum[0].data() + r0, ints.sum[1].data() + r0,
                                       ints.sum[2].data() + r0};
        const std::uint32_t* bottom[3] = {ints.sum[0].data() + r1, ints.sum[1].data() + r1,
                                          ints.sum[2].data() + r1};
        const std::uint32_t* q_top = ints.sq32.data() + r0;
        const std::uint32_t* q_bottom = ints.sq32.data() + r1;
        const int xa = level.xb[0];
        // A cell's right edge is the next cell's left edge, so each column difference is computed
        // once and carried along in prev.
        __m256i prev[3] = {column_diff(top[0], bottom[0], xa), column_diff(top[1], bottom[1], xa),
                           column_diff(top[2], bottom[2], xa)};
        __m256i prev_q =
            level.use_deviation ? column_diff(q_top, q_bottom, xa) : _mm256_setzero_si256();
        const int first_cell = cy * level.gx;
        for (int cx = 0; cx < level.gx; ++cx) {
            const int xe = level.xb[cx + 1];
            const int cell = first_cell + cx;
            const __m256 inv = _mm256_set1_ps(level.inv_area[cell]);
            const std::int32_t* ts = level.cell_sum.data() + cell * 3;
            __m256 sum_sq_over_n = zero;
            for (int c = 0; c < 3; ++c) {
                const __m256i cur = column_diff(top[c], bottom[c], xe);
                const __m256i s = _mm256_sub_epi32(cur, prev[c]);
                prev[c] = cur;
                const __m256 d = _mm256_cvtepi32_ps(_mm256_sub_epi32(s, _mm256_set1_epi32(ts[c])));
                acc = _mm256_fmadd_ps(_mm256_mul_ps(d, inv), d, acc);
                const __m256 sf = _mm256_cvtepi32_ps(s);
                sum_sq_over_n = _mm256_fmadd_ps(_mm256_mul_ps(sf, inv), sf, sum_sq_over_n);
            }
            if (level.use_deviation) {
                const __m256i cur_q = column_diff(q_top, q_bottom, xe);
                // The conversion reads signed lanes, so a cell's energy must stay below 2^31. At 3
                // * 255 * 255 = 195075 per pixel, that allows 11008 fully bright pixels in a cell.
                const __m256 e = _mm256_cvtepi32_ps(_mm256_sub_epi32(cur_q, prev_q));
                prev_q = cur_q;
                energy = _mm256_add_ps(energy, e);
                const __m256 dev_sq = _mm256_sub_ps(e, sum_sq_over_n);
                // On a nearly flat cell e and sum_sq_over_n almost cancel, which magnifies float
                // rounding. The deviation is therefore kept as a range from dev_lo to dev_hi, and
                // the clamp at zero keeps the square root from producing NaN.
                const __m256 slack = _mm256_mul_ps(e, rel_error);
                const __m256 dev_lo =
                    _mm256_sqrt_ps(_mm256_max_ps(_mm256_sub_ps(dev_sq, slack), zero));
                const __m256 dev_hi =
                    _mm256_sqrt_ps(_mm256_max_ps(_mm256_add_ps(dev_sq, slack), zero));
                const __m256 a = _mm256_set1_ps(level.templ_deviation[cell]);
                // Only a template deviation outside the range adds to the bound: 10 against 12 to
                // 13 gives lo = 2 and adds 4, 10 against 7 to 8 gives hi = 2 and adds 4, and 10
                // against 9 to 11 adds nothing.
                const __m256 lo = _mm256_max_ps(_mm256_sub_ps(dev_lo, a), zero);
                const __m256 hi = _mm256_max_ps(_mm256_sub_ps(a, dev_hi), zero);
                acc = _mm256_fmadd_ps(lo, lo, acc);
                acc = _mm256_fmadd_ps(hi, hi, acc);
            }
        }
    }
    // Takes off an allowance for rounding that grows with the energies, so a near-perfect window
    // can end below zero. Without use_deviation, energy stays zero and only the template's share
    // counts.
    const __m256 slack = _mm256_mul_ps(_mm256_set1_ps(level.energy_slack),
                                       _mm256_add_ps(energy, _mm256_set1_ps(level.templ_energy)));
    return _mm256_sub_ps(_mm256_mul_ps(acc, _mm256_set1_ps(level.safety)), slack);
}

METERLOCK_AVX2 void level_bound_avx2(const FrameIntegrals& ints, const BoundLevel& level, int x0,
                                     int y, float* out) {
    _mm256_storeu_ps(out, level_bound_vec(ints, level, x0, y));
}

// Writes the bound and the root of the energy for each window of row y. Whole groups of eight are
// read and written: 13 windows fill 16 floats in both outputs, so the buffers and the integral
// rows need room for the rounded-up count.
METERLOCK_AVX2 void bound_row_avx2(const FrameIntegrals& ints, const BoundLevel& level, int y,
                                   int window_count, int templ_width, int templ_height,
                                   float* bound_out, float* norm_out) {
    const double* top = ints.sq.data() + static_cast<std::size_t>(y) * ints.stride;
    const double* bottom = top + static_cast<std::size_t>(templ_height) * ints.stride;
    const __m256i lane_index = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    for (int x0 = 0; x0 < window_count; x0 += LANES) {
        _mm256_storeu_ps(bound_out + x0, level_bound_vec(ints, level, x0, y));
        const double* t = top + x0;
        const double* b = bottom + x0;
        // Window energy from the four corners of the table. Doubles fit four to a register, so the
        // eight windows take two halves.
        const __m256d e_lo =
            _mm256_add_pd(_mm256_sub_pd(_mm256_loadu_pd(b + templ_width), _mm256_loadu_pd(b)),
                          _mm256_sub_pd(_mm256_loadu_pd(t), _mm256_loadu_pd(t + templ_width)));
        const __m256d e_hi = _mm256_add_pd(
            _mm256_sub_pd(_mm256_loadu_pd(b + templ_width + 4), _mm256_loadu_pd(b + 4)),
            _mm256_sub_pd(_mm256_loadu_pd(t + 4), _mm256_loadu_pd(t + templ_width + 4)));
        const __m256 norm = _mm256_set_m128(_mm256_cvtpd_ps(_mm256_sqrt_pd(e_hi)),
                                            _mm256_cvtpd_ps(_mm256_sqrt_pd(e_lo)));
        // Lanes past the last window get the norm -1, which no real window can have. With 13
        // windows and x0 = 8 the test is 5 > lane, so lanes 5 to 7 are marked. survivor_masks_avx2
        // turns the mark into a limit of -scale.
        const __m256i valid = _mm256_cmpgt_epi32(_mm256_set1_epi32(window_count - x0), lane_index);
        _mm256_storeu_ps(norm_out + x0,
                         _mm256_blendv_ps(_mm256_set1_ps(-1.0f), norm, _mm256_castsi256_ps(valid)));
    }
}

// Bit i of masks[g] stands for window g * LANES + i and is set when its bound is at most scale *
// norm. Equality survives: with scale 0.5 and norm 100, a bound of 50 stays and 51 goes. The
// ordered comparison drops NaN.
METERLOCK_AVX2 void survivor_masks_avx2(const float* bound, const float* norm, float scale,
                                        int groups, std::uint8_t* masks) {
    const __m256 k = _mm256_set1_ps(scale);
    for (int g = 0; g < groups; ++g) {
        const __m256 thr = _mm256_mul_ps(k, _mm256_loadu_ps(norm + g * LANES));
        const __m256 keep = _mm256_cmp_ps(_mm256_loadu_ps(bound + g * LANES), thr, _CMP_LE_OQ);
        masks[g] = static_cast<std::uint8_t>(_mm256_movemask_ps(keep));
    }
}

// Exact sum of squared byte differences when the result is at most limit. Above it, the return
// value may cover only the first rows, so it tells the caller no more than that the limit was
// passed.
METERLOCK_AVX2 std::uint64_t ssd_avx2(const std::uint8_t* frame, std::size_t frame_step,
                                      const std::uint8_t* templ, std::size_t templ_step,
                                      int row_bytes, int rows, std::uint64_t limit) {
    const __m256i zero = _mm256_setzero_si256();
    std::uint64_t total = 0;
    for (int r = 0; r < rows; ++r) {
        const std::uint8_t* f = frame + static_cast<std::size_t>(r) * frame_step;
        const std::uint8_t* t = templ + static_cast<std::size_t>(r) * templ_step;
        // Starts afresh on each row, because the 32-bit lanes are folded into one 32-bit sum
        // before being widened. That sum holds up to 66051 bytes that all differ by 255.
        __m256i acc = _mm256_setzero_si256();
        int i = 0;
        for (; i + 32 <= row_bytes; i += 32) {
            const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(f + i));
            const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(t + i));
            // Absolute difference of unsigned bytes: one of the two saturating subtractions is
            // zero. For 10 and 250 they give 0 and 240, and the OR gives 240.
            const __m256i d = _mm256_or_si256(_mm256_subs_epu8(a, b), _mm256_subs_epu8(b, a));
            const __m256i lo = _mm256_unpacklo_epi8(d, zero);
            const __m256i hi = _mm256_unpackhi_epi8(d, zero);
            // Squares the 16-bit values and adds them in pairs. The unpacking interleaves within
            // 128-bit halves, but the order is irrelevant to a sum.
            acc = _mm256_add_epi32(acc, _mm256_madd_epi16(lo, lo));
            acc = _mm256_add_epi32(acc, _mm256_madd_epi16(hi, hi));
        }
        __m128i acc128 =
            _mm_add_epi32(_mm256_castsi256_si128(acc), _mm256_extracti128_si256(acc, 1));
        // At most one 16-byte step remains, then up to 15 single bytes: a row of 60 bytes is
        // handled as 32 + 16 + 12.
        if (i + 16 <= row_bytes) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(f + i));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + i));
            const __m128i d = _mm_or_si128(_mm_subs_epu8(a, b), _mm_subs_epu8(b, a));
            const __m128i lo = _mm_unpacklo_epi8(d, _mm_setzero_si128());
            const __m128i hi = _mm_unpackhi_epi8(d, _mm_setzero_si128());
            acc128 = _mm_add_epi32(acc128, _mm_madd_epi16(lo, lo));
            acc128 = _mm_add_epi32(acc128, _mm_madd_epi16(hi, hi));
            i += 16;
        }
        acc128 = _mm_add_epi32(acc128, _mm_shuffle_epi32(acc128, _MM_SHUFFLE(1, 0, 3, 2)));
        acc128 = _mm_add_epi32(acc128, _mm_shuffle_epi32(acc128, _MM_SHUFFLE(2, 3, 0, 1)));
        // The cast to unsigned keeps a sum of 2^31 or more from being sign-extended into the
        // 64-bit total.
        std::uint64_t row_sum = static_cast<std::uint32_t>(_mm_cvtsi128_si32(acc128));
        for (; i < row_bytes; ++i) {
            const int d = static_cast<int>(f[i]) - static_cast<int>(t[i]);
            row_sum += static_cast<std::uint64_t>(d * d);
        }
        total += row_sum;
        // Checked once per row, which keeps the branch out of the inner loop.
        if (total > limit) {
            return total;
        }
    }
    return total;
}

bool cpu_has_avx2_fma() {
#if defined(_MSC_VER) && !defined(__clang__)
    int info[4];
    __cpuid(info, 0);
    // Leaf 7, which reports AVX2, may only be queried if the processor lists it.
    if (info[0] < 7) {
        return false;
    }
    __cpuid(info, 1);
    const bool fma = (info[2] & (1 << 12)) != 0;
    const bool osxsave = (info[2] & (1 << 27)) != 0;
    // The order matters: _xgetbv faults unless OSXSAVE is set. Both bits of 0x6 must be on, as
    // they show that the operating system preserves the XMM and YMM registers across thread
    // switches.
    if (!fma || !osxsave || (_xgetbv(0) & 0x6) != 0x6) {
        return false;
    }
    __cpuidex(info, 7, 0);
    return (info[1] & (1 << 5)) != 0;
#else
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
#endif
}

}  // namespace

// The integrals come from the scalar kernel; the other entries are the functions above. The
// processor is asked once, on the first call, and the returned pointer stays valid because the
// table is static.
const Kernels* avx2_kernels() {
    static const Kernels kernels{scalar_kernels().build_integrals, bound_row_avx2, level_bound_avx2,
                                 survivor_masks_avx2, ssd_avx2};
    static const bool supported = cpu_has_avx2_fma();
    return supported ? &kernels : nullptr;
}

#else

const Kernels* avx2_kernels() {
    return nullptr;
}

#endif

}  // namespace detection::kernels

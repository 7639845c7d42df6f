// AVX2 versions of the matcher's inner loops. Each function carries its own
// target attribute (GCC, Clang) so that the rest of the program stays baseline
// x86-64 and these run only after the processor check.

#include "matching/internal/match_kernels.h"

#include <algorithm>

#if (defined(__x86_64__) || defined(_M_X64)) && \
    (defined(__GNUC__) || defined(__clang__) || defined(_MSC_VER))
// The value 1 compiles the whole AVX2 section below. With 0 only the stub of avx2_kernels() at the
// end remains, so callers need no conditional code of their own.
#define METERLOCK_HAVE_AVX2_KERNELS 1
#include <immintrin.h>
#if defined(_MSC_VER) && !defined(__clang__)
#include <intrin.h>
#define METERLOCK_AVX2 /* MSVC compiles AVX2 intrinsics without a target switch */
#else
// GCC and Clang refuse to inline an AVX2 or FMA intrinsic into a function compiled without those
// features, so every function below that uses one must carry this attribute, the small inline
// helpers included.
#define METERLOCK_AVX2 __attribute__((target("avx2,fma")))
#endif
#else
#define METERLOCK_HAVE_AVX2_KERNELS 0
#endif

namespace matching::kernels {

#if METERLOCK_HAVE_AVX2_KERNELS
namespace {

// The load is unaligned because window positions and cell boundaries fall on arbitrary columns.
METERLOCK_AVX2 inline __m256i load8(const std::uint32_t* p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

// For 8 neighbouring windows, the sum over the rows between top and bottom of all columns left of
// boundary x. One such value means little alone: it may have wrapped modulo 2^32, and only the
// difference of two of them gives a box sum.
METERLOCK_AVX2 inline __m256i column_diff(const std::uint32_t* top, const std::uint32_t* bottom,
                                          int x) {
    return _mm256_sub_epi32(load8(bottom + x), load8(top + x));
}

// The three channel planes and the energy plane are walked with explicit
// registers: a loop over the channels makes compilers keep the running column
// sums in memory, which costs more than the arithmetic.
template <bool DEVIATION>
METERLOCK_AVX2 inline __m256 level_bound_impl(const FrameIntegrals& ints, const BoundLevel& level,
                                              int x0, int y) {
    const __m256 zero = _mm256_setzero_ps();
    const __m256 rel_error = _mm256_set1_ps(DEVIATION_REL_ERROR);
    // acc gathers the bound itself. energy adds up the cell energies and stays zero without the
    // deviation term; it is needed only for the slack at the end.
    __m256 acc = zero;
    __m256 energy = zero;
    // Shifting the planes by x0 once makes lane i stand for window x0 + i, so the boundaries in xb
    // can be used as offsets from each window's own left edge.
    const std::uint32_t* plane0 = ints.sum[0].data() + x0;
    const std::uint32_t* plane1 = ints.sum[1].data() + x0;
    const std::uint32_t* plane2 = ints.sum[2].data() + x0;
    const std::uint32_t* plane_q = ints.sq32.data() + x0;
    const int* xb = level.xb.data();
    for (int cy = 0; cy < level.gy; ++cy) {
        // The boundaries in yb count from the window's top row, so adding y gives rows of the
        // integral; r0 is the upper edge of the cell row and r1 its lower edge.
        const std::size_t r0 = static_cast<std::size_t>(y + level.yb[cy]) * ints.stride;
        const std::size_t r1 = static_cast<std::size_t>(y + level.yb[cy + 1]) * ints.stride;
        const std::uint32_t* t0 = plane0 + r0;
        const std::uint32_t* b0 = plane0 + r1;
        const std::uint32_t* t1 = plane1 + r0;
        const std::uint32_t* b1 = plane1 + r1;
        const std::uint32_t* t2 = plane2 + r0;
        const std::uint32_t* b2 = plane2 + r1;
        const std::uint32_t* tq = plane_q + r0;
        const std::uint32_t* bq = plane_q + r1;
        const int xa = xb[0];
        // The column values at a cell's right edge are also those at the next cell's left edge.
        // Keeping them in prev means one new boundary per cell: with boundaries 0, 5, 10 the
        // second cell is the value at 10 minus the value at 5.
        __m256i prev0 = column_diff(t0, b0, xa);
        __m256i prev1 = column_diff(t1, b1, xa);
        __m256i prev2 = column_diff(t2, b2, xa);
        // Without the deviation term the energy plane is not read at all.
        __m256i prev_q = DEVIATION ? column_diff(tq, bq, xa) : _mm256_setzero_si256();
        const int first_cell = cy * level.gx;
        const std::int32_t* ts = level.cell_sum.data() + static_cast<std::size_t>(first_cell) * 3;
        const float* inv_area = level.inv_area.data() + first_cell;
        const float* templ_deviation = level.templ_deviation.data() + first_cell;
        for (int cx = 0; cx < level.gx; ++cx, ts += 3) {
            const int xe = xb[cx + 1];
            const __m256 inv = _mm256_set1_ps(inv_area[cx]);
            const __m256i cur0 = column_diff(t0, b0, xe);
            const __m256i cur1 = column_diff(t1, b1, xe);
            const __m256i cur2 = column_diff(t2, b2, xe);
            // The subtraction undoes any wrap of the integrals as long as the cell's sum fits in
            // 31 bits: a current value of 5 and a previous one of 4294967290 give 11.
            const __m256i s0 = _mm256_sub_epi32(cur0, prev0);
            const __m256i s1 = _mm256_sub_epi32(cur1, prev1);
            const __m256i s2 = _mm256_sub_epi32(cur2, prev2);
            prev0 = cur0;
            prev1 = cur1;
            prev2 = cur2;
            // The template's sum is subtracted while both are integers, so the difference is exact
            // and only its conversion can round. Converted first, 20000001 and 20000000 would
            // become the same float and their difference of 1 would vanish.
            const __m256 d0 = _mm256_cvtepi32_ps(_mm256_sub_epi32(s0, _mm256_set1_epi32(ts[0])));
            const __m256 d1 = _mm256_cvtepi32_ps(_mm256_sub_epi32(s1, _mm256_set1_epi32(ts[1])));
            const __m256 d2 = _mm256_cvtepi32_ps(_mm256_sub_epi32(s2, _mm256_set1_epi32(ts[2])));
            __m256 cell_acc = _mm256_mul_ps(d0, d0);
            cell_acc = _mm256_fmadd_ps(d1, d1, cell_acc);
            cell_acc = _mm256_fmadd_ps(d2, d2, cell_acc);
            // The mean term of the cell: the squared sum differences divided by its area.
            // Differences of 30, 0 and -10 over 10 pixels add (900 + 100) / 10 = 100.
            acc = _mm256_fmadd_ps(cell_acc, inv, acc);
            if constexpr (DEVIATION) {
                // The deviation needs the window's own channel sums, not their differences from
                // the template's.
                const __m256 f0 = _mm256_cvtepi32_ps(s0);
                const __m256 f1 = _mm256_cvtepi32_ps(s1);
                const __m256 f2 = _mm256_cvtepi32_ps(s2);
                __m256 sum_sq = _mm256_mul_ps(f0, f0);
                sum_sq = _mm256_fmadd_ps(f1, f1, sum_sq);
                sum_sq = _mm256_fmadd_ps(f2, f2, sum_sq);
                const __m256i cur_q = column_diff(tq, bq, xe);
                const __m256 e = _mm256_cvtepi32_ps(_mm256_sub_epi32(cur_q, prev_q));
                prev_q = cur_q;
                energy = _mm256_add_ps(energy, e);
                // Cell energy minus the part explained by the channel means. For a nearly flat
                // cell two almost equal numbers cancel here, so the rounding error is relative to
                // e rather than to the result, which may even come out slightly negative.
                const __m256 dev_sq = _mm256_fnmadd_ps(sum_sq, inv, e);
                const __m256 slack = _mm256_mul_ps(e, rel_error);
                // dev_lo and dev_hi enclose the true deviation despite that rounding. The clamp at
                // zero keeps the square root from turning a negative rounding residue into NaN,
                // which would spoil the whole lane's bound.
                const __m256 dev_lo =
                    _mm256_sqrt_ps(_mm256_max_ps(_mm256_sub_ps(dev_sq, slack), zero));
                const __m256 dev_hi =
                    _mm256_sqrt_ps(_mm256_max_ps(_mm256_add_ps(dev_sq, slack), zero));
                const __m256 a = _mm256_set1_ps(templ_deviation[cx]);
                // At most one of lo and hi is above zero, since dev_lo never exceeds dev_hi. With
                // a window deviation between 9.9 and 10.1, a template deviation of 7 adds 2.9
                // squared, while one of 10 lies inside the interval and adds nothing, so the bound
                // never claims more than is certain.
                const __m256 lo = _mm256_max_ps(_mm256_sub_ps(dev_lo, a), zero);
                const __m256 hi = _mm256_max_ps(_mm256_sub_ps(a, dev_hi), zero);
                acc = _mm256_fmadd_ps(lo, lo, acc);
                acc = _mm256_fmadd_ps(hi, hi, acc);
            }
        }
    }
    // This slack is absolute, so it comes off after the safety factor has been applied. The result
    // can therefore be negative, which is still a valid lower bound for a sum of squares.
    const __m256 slack = _mm256_mul_ps(_mm256_set1_ps(level.energy_slack),
                                       _mm256_add_ps(energy, _mm256_set1_ps(level.templ_energy)));
    return _mm256_sub_ps(_mm256_mul_ps(acc, _mm256_set1_ps(level.safety)), slack);
}

// The choice is made once per lane group, so the loop over the cells contains no run-time test for
// the deviation term.
METERLOCK_AVX2 inline __m256 level_bound_vec(const FrameIntegrals& ints, const BoundLevel& level,
                                             int x0, int y) {
    return level.use_deviation ? level_bound_impl<true>(ints, level, x0, y)
                               : level_bound_impl<false>(ints, level, x0, y);
}

// All 8 lanes are computed even when some lie past the last window of the row; their reads land in
// the repeated columns at the end of each integral row.
METERLOCK_AVX2 void level_bound_avx2(const FrameIntegrals& ints, const BoundLevel& level, int x0,
                                     int y, float* out) {
    _mm256_storeu_ps(out, level_bound_vec(ints, level, x0, y));
}

METERLOCK_AVX2 void bound_row_avx2(const FrameIntegrals& ints, const BoundLevel& level, int y,
                                   int window_count, int templ_width, int templ_height,
                                   float* bound_out, float* norm_out) {
    // Window energies come from the double plane, since the energy of a whole window may be too
    // large for the 32-bit one.
    const double* top = ints.sq.data() + static_cast<std::size_t>(y) * ints.stride;
    const double* bottom = top + static_cast<std::size_t>(templ_height) * ints.stride;
    const __m256i lane_index = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    // The loop writes whole groups, so both outputs need room for window_count rounded up to a
    // multiple of 8: 13 windows write 16 entries.
    for (int x0 = 0; x0 < window_count; x0 += LANES) {
        _mm256_storeu_ps(bound_out + x0, level_bound_vec(ints, level, x0, y));
        const double* t = top + x0;
        const double* b = bottom + x0;
        // The four corners of the box for lanes 0 to 3: bottom right minus bottom left, plus top
        // left minus top right. The next statement does the same for lanes 4 to 7, as a register
        // holds only four doubles.
        const __m256d e_lo =
            _mm256_add_pd(_mm256_sub_pd(_mm256_loadu_pd(b + templ_width), _mm256_loadu_pd(b)),
                          _mm256_sub_pd(_mm256_loadu_pd(t), _mm256_loadu_pd(t + templ_width)));
        const __m256d e_hi = _mm256_add_pd(
            _mm256_sub_pd(_mm256_loadu_pd(b + templ_width + 4), _mm256_loadu_pd(b + 4)),
            _mm256_sub_pd(_mm256_loadu_pd(t + 4), _mm256_loadu_pd(t + templ_width + 4)));
        // The square root is taken in double and only then narrowed. The upper half comes first in
        // the argument list of _mm256_set_m128, hence e_hi before e_lo.
        const __m256 norm = _mm256_set_m128(_mm256_cvtpd_ps(_mm256_sqrt_pd(e_hi)),
                                            _mm256_cvtpd_ps(_mm256_sqrt_pd(e_lo)));
        // Marks the lanes that are real windows: with 13 windows and x0 = 8, 5 exceeds lane
        // numbers 0 to 4, and lanes 5 to 7 get the norm -1.
        const __m256i valid = _mm256_cmpgt_epi32(_mm256_set1_epi32(window_count - x0), lane_index);
        _mm256_storeu_ps(norm_out + x0,
                         _mm256_blendv_ps(_mm256_set1_ps(-1.0f), norm, _mm256_castsi256_ps(valid)));
    }
}

METERLOCK_AVX2 void survivor_masks_avx2(const float* bound, const float* norm, float scale,
                                        int groups, std::uint8_t* masks) {
    const __m256 k = _mm256_set1_ps(scale);
    for (int g = 0; g < groups; ++g) {
        const __m256 thr = _mm256_mul_ps(k, _mm256_loadu_ps(norm + g * LANES));
        // Equality keeps the window, so one whose bound just meets the threshold goes on to the
        // next check. Lane i becomes bit i: a mask of 5 means windows 0 and 2 of the group are
        // left.
        const __m256 keep = _mm256_cmp_ps(_mm256_loadu_ps(bound + g * LANES), thr, _CMP_LE_OQ);
        masks[g] = static_cast<std::uint8_t>(_mm256_movemask_ps(keep));
    }
}

METERLOCK_AVX2 int row_minimum_avx2(const float* bound, const float* norm, float slack,
                                    float templ_energy, int count, float below, float* ratio_out) {
    const __m256 k = _mm256_set1_ps(slack);
    const __m256 te = _mm256_set1_ps(templ_energy);
    const __m256 zero = _mm256_setzero_ps();
    __m256 best = _mm256_set1_ps(below);
    // Each lane tracks its own minimum over every eighth window; -1 marks a lane that has not yet
    // found a ratio under the starting limit.
    __m256i best_x = _mm256_set1_epi32(-1);
    __m256i x = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i step = _mm256_set1_epi32(LANES);
    // Whole lane groups: the padding past `count` has norm -1 and never wins.
    for (int x0 = 0; x0 < count; x0 += LANES) {
        const __m256 n = _mm256_loadu_ps(norm + x0);
        // Adds back the slack that the bound kernel subtracted, so that windows are ranked by the
        // plain estimate and not by the size of their rounding allowance.
        const __m256 raw =
            _mm256_fmadd_ps(k, _mm256_fmadd_ps(n, n, te), _mm256_loadu_ps(bound + x0));
        const __m256 ratio = _mm256_div_ps(raw, n);
        // The test on n discards the quotients of windows with zero energy, where the division
        // gives infinity or NaN, along with the padding. The strict comparison keeps the earliest
        // window of a lane on a tie.
        const __m256 better = _mm256_and_ps(_mm256_cmp_ps(n, zero, _CMP_GT_OQ),
                                            _mm256_cmp_ps(ratio, best, _CMP_LT_OQ));
        best = _mm256_blendv_ps(best, ratio, better);
        best_x = _mm256_blendv_epi8(best_x, x, _mm256_castps_si256(better));
        x = _mm256_add_epi32(x, step);
    }
    alignas(32) float ratios[LANES];
    alignas(32) std::int32_t xs[LANES];
    _mm256_store_ps(ratios, best);
    _mm256_store_si256(reinterpret_cast<__m256i*>(xs), best_x);
    float r = below;
    int bx = -1;
    // On a tie between lanes the lower lane wins, which need not be the smaller x: equal ratios at
    // x = 9 (lane 1) and x = 2 (lane 2) return 9. If no lane found anything, the result is -1 and
    // *ratio_out receives the starting limit.
    for (int lane = 0; lane < LANES; ++lane) {
        if (xs[lane] >= 0 && ratios[lane] < r) {
            r = ratios[lane];
            bx = xs[lane];
        }
    }
    *ratio_out = r;
    return bx;
}

METERLOCK_AVX2 std::uint64_t ssd_avx2(const std::uint8_t* frame, std::size_t frame_step,
                                      const std::uint8_t* templ, std::size_t templ_step,
                                      int row_bytes, int rows, std::uint64_t limit) {
    const __m256i zero = _mm256_setzero_si256();
    std::uint64_t total = 0;
    for (int r = 0; r < rows; ++r) {
        const std::uint8_t* f = frame + static_cast<std::size_t>(r) * frame_step;
        const std::uint8_t* t = templ + static_cast<std::size_t>(r) * templ_step;
        // The 32-bit lanes start from zero for every row and are then added to the 64-bit total,
        // so the number of rows cannot overflow them. One row's vector part must stay below 2^32,
        // which holds up to 66051 bytes at the largest difference of 255.
        __m256i acc = _mm256_setzero_si256();
        int i = 0;
        for (; i + 32 <= row_bytes; i += 32) {
            const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(f + i));
            const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(t + i));
            // The absolute difference of unsigned bytes: one of the two saturating subtractions is
            // always 0. For 10 and 14 they give 0 and 4, and the OR gives 4.
            const __m256i d = _mm256_or_si256(_mm256_subs_epu8(a, b), _mm256_subs_epu8(b, a));
            // Unpacking works within each 128-bit half and so changes the order of the bytes,
            // which does not matter for a sum. The widened values are at most 255, so the signed
            // 16-bit multiply is exact.
            const __m256i lo = _mm256_unpacklo_epi8(d, zero);
            const __m256i hi = _mm256_unpackhi_epi8(d, zero);
            acc = _mm256_add_epi32(acc, _mm256_madd_epi16(lo, lo));
            acc = _mm256_add_epi32(acc, _mm256_madd_epi16(hi, hi));
        }
        __m128i acc128 =
            _mm_add_epi32(_mm256_castsi256_si128(acc), _mm256_extracti128_si256(acc, 1));
        // At most one 16-byte step follows the 32-byte ones, leaving up to 15 bytes to the scalar
        // loop: a row of 60 bytes splits into 32 + 16 + 12.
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
        // Adds the swapped halves, then the swapped neighbours, after which lane 0 holds the sum
        // of all four.
        acc128 = _mm_add_epi32(acc128, _mm_shuffle_epi32(acc128, _MM_SHUFFLE(1, 0, 3, 2)));
        acc128 = _mm_add_epi32(acc128, _mm_shuffle_epi32(acc128, _MM_SHUFFLE(2, 3, 0, 1)));
        // The cast to an unsigned 32-bit value comes before the widening, so a sum with its top
        // bit set is not sign-extended.
        std::uint64_t row_sum = static_cast<std::uint32_t>(_mm_cvtsi128_si32(acc128));
        for (; i < row_bytes; ++i) {
            const int d = static_cast<int>(f[i]) - static_cast<int>(t[i]);
            row_sum += static_cast<std::uint64_t>(d * d);
        }
        total += row_sum;
        // The limit is tested once per row. A total equal to it continues, so any result up to the
        // limit is the complete sum, while a larger one may cover only the rows so far.
        if (total > limit) {
            return total;
        }
    }
    return total;
}

// Rows up to this width keep their running energy below 2^31 (3 * 255^2 per
// pixel), as the signed conversion to double needs.
constexpr int MAX_VECTOR_ROW_PX = 11000;

// Inclusive prefix sum of 8 lanes plus `carry` (all lanes equal).
METERLOCK_AVX2 inline __m256i prefix8(__m256i x, __m256i carry) {
    // Traced for 1 to 8 with no carry: the first step gives 1 3 5 7 and 5 11 13 15, the second 1 3
    // 6 10 and 5 11 18 26. The byte shifts do not cross the 128-bit halves, so the low half's
    // total, 10, is then added to the high half alone: 15 21 28 36.
    x = _mm256_add_epi32(x, _mm256_slli_si256(x, 4));
    x = _mm256_add_epi32(x, _mm256_slli_si256(x, 8));
    const __m256i low_total = _mm256_shuffle_epi32(x, _MM_SHUFFLE(3, 3, 3, 3));
    x = _mm256_add_epi32(x, _mm256_permute2x128_si256(low_total, low_total, 0x08));
    return _mm256_add_epi32(x, carry);
}

// Spreads the running total to all lanes, the form in which prefix8 expects its carry.
METERLOCK_AVX2 inline __m256i last_lane(__m256i x) {
    return _mm256_permutevar8x32_epi32(x, _mm256_set1_epi32(7));
}

METERLOCK_AVX2 inline void store8(std::uint32_t* p, __m256i v) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
}

// Rows of 8 pixels at a time: the 24 bytes split into channels with byte
// shuffles, prefix sums in registers, added to the row above.
METERLOCK_AVX2 void build_integrals_avx2(const std::uint8_t* data, std::size_t step,
                                         FrameIntegrals& out) {
    // At the limit the largest row energy is 11000 * 195075 = 2145825000, just below 2^31. Wider
    // rows take the scalar version, which gives the same sums.
    if (out.width > MAX_VECTOR_ROW_PX) {
        scalar_kernels().build_integrals(data, step, out);
        return;
    }
    const int width = out.width;
    const std::size_t stride = out.stride;
    std::uint32_t* s0 = out.sum[0].data();
    std::uint32_t* s1 = out.sum[1].data();
    std::uint32_t* s2 = out.sum[2].data();
    std::uint32_t* q = out.sq32.data();
    double* sq = out.sq.data();
    // Row 0 stays zero, so a box that starts at the top of the frame needs no special case.
    std::fill_n(s0, stride, 0u);
    std::fill_n(s1, stride, 0u);
    std::fill_n(s2, stride, 0u);
    std::fill_n(q, stride, 0u);
    std::fill_n(sq, stride, 0.0);
    constexpr char Z = -128;  // shuffle index that yields 0
    // From bytes 0..15 and from bytes 8..23 of the 8 pixels.
    const __m128i b_lo = _mm_setr_epi8(0, 3, 6, 9, 12, 15, Z, Z, Z, Z, Z, Z, Z, Z, Z, Z);
    // Indexes into the register that starts at byte 8 of the group: pixel 6 has its first channel
    // at byte 18, hence index 10. The paired shuffles fill different lanes and zero the rest, so
    // an OR joins them.
    const __m128i b_hi = _mm_setr_epi8(Z, Z, Z, Z, Z, Z, 10, 13, Z, Z, Z, Z, Z, Z, Z, Z);
    const __m128i g_lo = _mm_setr_epi8(1, 4, 7, 10, 13, Z, Z, Z, Z, Z, Z, Z, Z, Z, Z, Z);
    const __m128i g_hi = _mm_setr_epi8(Z, Z, Z, Z, Z, 8, 11, 14, Z, Z, Z, Z, Z, Z, Z, Z);
    const __m128i r_lo = _mm_setr_epi8(2, 5, 8, 11, 14, Z, Z, Z, Z, Z, Z, Z, Z, Z, Z, Z);
    const __m128i r_hi = _mm_setr_epi8(Z, Z, Z, Z, Z, 9, 12, 15, Z, Z, Z, Z, Z, Z, Z, Z);
    const int whole = width / LANES * LANES;
    for (int y = 0; y < out.height; ++y) {
        const std::uint8_t* p = data + static_cast<std::size_t>(y) * step;
        const std::size_t above = static_cast<std::size_t>(y) * stride;
        const std::size_t row = above + stride;
        // Column 0 is zero for the same reason as row 0: a box at the left edge reads it like any
        // other boundary.
        s0[row] = s1[row] = s2[row] = q[row] = 0;
        sq[row] = 0.0;
        __m256i c0 = _mm256_setzero_si256(), c1 = c0, c2 = c0, cq = c0;
        for (int x = 0; x < whole; x += LANES) {
            // The two loads take 16 and 8 bytes, exactly the 24 bytes of 8 pixels, so the last
            // group never reads past the end of the row.
            const __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 3 * x));
            const __m128i hi = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + 3 * x + 16));
            const __m128i hi_shifted = _mm_unpacklo_epi64(_mm_srli_si128(lo, 8), hi);
            const __m256i b = _mm256_cvtepu8_epi32(
                _mm_or_si128(_mm_shuffle_epi8(lo, b_lo), _mm_shuffle_epi8(hi_shifted, b_hi)));
            const __m256i g = _mm256_cvtepu8_epi32(
                _mm_or_si128(_mm_shuffle_epi8(lo, g_lo), _mm_shuffle_epi8(hi_shifted, g_hi)));
            const __m256i r = _mm256_cvtepu8_epi32(
                _mm_or_si128(_mm_shuffle_epi8(lo, r_lo), _mm_shuffle_epi8(hi_shifted, r_hi)));
            const __m256i energy = _mm256_add_epi32(
                _mm256_add_epi32(_mm256_mullo_epi32(b, b), _mm256_mullo_epi32(g, g)),
                _mm256_mullo_epi32(r, r));
            // The prefixes run along the current row only; adding the integral row above turns
            // them into sums over all rows so far.
            const __m256i p0 = prefix8(b, c0);
            const __m256i p1 = prefix8(g, c1);
            const __m256i p2 = prefix8(r, c2);
            const __m256i pq = prefix8(energy, cq);
            c0 = last_lane(p0);
            c1 = last_lane(p1);
            c2 = last_lane(p2);
            cq = last_lane(pq);
            const std::size_t i = row + static_cast<std::size_t>(x) + 1;
            const std::size_t a = above + static_cast<std::size_t>(x) + 1;
            store8(s0 + i, _mm256_add_epi32(load8(s0 + a), p0));
            store8(s1 + i, _mm256_add_epi32(load8(s1 + a), p1));
            store8(s2 + i, _mm256_add_epi32(load8(s2 + a), p2));
            store8(q + i, _mm256_add_epi32(load8(q + a), pq));
            // The row prefix of energies stays below 2^31 for rows under 11000
            // pixels; sq holds the exact column-summed value in double.
            _mm256_storeu_pd(sq + i, _mm256_add_pd(_mm256_loadu_pd(sq + a),
                                                   _mm256_cvtepi32_pd(_mm256_castsi256_si128(pq))));
            _mm256_storeu_pd(sq + i + 4,
                             _mm256_add_pd(_mm256_loadu_pd(sq + a + 4),
                                           _mm256_cvtepi32_pd(_mm256_extracti128_si256(pq, 1))));
        }
        // Every lane of a carry holds the same running total, so lane 0 is enough for the scalar
        // loop to continue from. For a width of 21 the vectors cover pixels 0 to 15 and the loop
        // below the other 5.
        std::uint32_t r0 = static_cast<std::uint32_t>(_mm256_extract_epi32(c0, 0));
        std::uint32_t r1 = static_cast<std::uint32_t>(_mm256_extract_epi32(c1, 0));
        std::uint32_t r2 = static_cast<std::uint32_t>(_mm256_extract_epi32(c2, 0));
        std::uint64_t rq = static_cast<std::uint32_t>(_mm256_extract_epi32(cq, 0));
        for (int x = whole; x < width; ++x) {
            const std::uint32_t b = p[3 * x], g = p[3 * x + 1], r = p[3 * x + 2];
            r0 += b;
            r1 += g;
            r2 += r;
            rq += b * b + g * g + r * r;
            const std::size_t i = static_cast<std::size_t>(x) + 1;
            s0[row + i] = s0[above + i] + r0;
            s1[row + i] = s1[above + i] + r1;
            s2[row + i] = s2[above + i] + r2;
            q[row + i] = q[above + i] + static_cast<std::uint32_t>(rq);
            sq[row + i] = sq[above + i] + static_cast<double>(rq);
        }
        // Fills the rest of the stride with the last column's sums, so boxes reaching past the
        // frame read defined values instead of leftovers from an earlier frame.
        for (std::size_t i = static_cast<std::size_t>(width) + 1; i < stride; ++i) {
            s0[row + i] = s0[row + width];
            s1[row + i] = s1[row + width];
            s2[row + i] = s2[row + width];
            q[row + i] = q[row + width];
            sq[row + i] = sq[row + width];
        }
    }
}

bool cpu_has_avx2_fma() {
#if defined(_MSC_VER) && !defined(__clang__)
    int info[4];
    __cpuid(info, 0);
    // Leaf 0 reports the highest leaf the processor supports; leaf 7, queried last, holds the AVX2
    // bit.
    if (info[0] < 7) {
        return false;
    }
    __cpuid(info, 1);
    const bool fma = (info[2] & (1 << 12)) != 0;
    const bool osxsave = (info[2] & (1 << 27)) != 0;
    // The order matters: _xgetbv may run only when the OSXSAVE bit is set. The mask 0x6 then
    // checks that the operating system saves both the XMM and the YMM registers on a context
    // switch.
    if (!fma || !osxsave || (_xgetbv(0) & 0x6) != 0x6) {
        return false;
    }
    __cpuidex(info, 7, 0);
    return (info[1] & (1 << 5)) != 0;
#else
    // Needed when the first query comes from a static initialiser, before the runtime has filled
    // in the processor data itself.
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
#endif
}

}  // namespace

const Kernels* avx2_kernels() {
    // The entries are positional and must follow the field order of Kernels; a field added there
    // needs its function at the same place here.
    static const Kernels kernels{build_integrals_avx2, bound_row_avx2,   level_bound_avx2,
                                 survivor_masks_avx2,  row_minimum_avx2, ssd_avx2};
    // The processor is asked once, on the first call; the initialisation of a local static is
    // thread-safe, so concurrent first searches are fine.
    static const bool supported = cpu_has_avx2_fma();
    return supported ? &kernels : nullptr;
}

#else

// Keeps the function defined on every platform; its null result tells callers that there are no
// AVX2 kernels.
const Kernels* avx2_kernels() {
    return nullptr;
}

#endif

}  // namespace matching::kernels

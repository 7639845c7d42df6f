/*
 * Searches a shrunken frame for a shrunken template to find promising places early, then has the
 * windows around them checked at full resolution. reduced_search picks the block size, lets
 * reduce_frame and reduce_template fill the scratch buffers with block means and energies, and
 * ranks the block positions by normalised difference. evaluate_area then passes the neighbourhood
 * of each kept position to check_group. The frame integrals in s_.ints and the template integral
 * in tp_ must be built beforehand, since the means are read from them rather than from pixels.
 */
#include "matching/internal/exact_search.h"

#include <algorithm>
#include <array>
#include <limits>

namespace matching::detail {

// Block means of frame and template (blocks of f x f pixels), the
// normalised squared difference at every block position, and the
// neighbourhoods of the best few block positions checked at full
// resolution. Only a guess for the limit: any outcome is exact.
void Search::reduced_search() {
    // The tighter of the two dimensions decides the block size. Were both minimums 8, a 40 x 24
    // template would allow min(5, 3) = 3, subject to the cap.
    const int f = std::clamp(
        std::min(templ_.cols / REDUCED_MIN_TEMPL_WIDTH, templ_.rows / REDUCED_MIN_TEMPL_HEIGHT), 1,
        MAX_REDUCTION);
    if (f < 2) {
        return;
    }
    // Division drops incomplete blocks at the right and bottom: a frame 103 wide with f = 4 has 25
    // blocks and leaves 3 columns out.
    const int fw = frame_.cols / f, fh = frame_.rows / f;
    const int tw = templ_.cols / f, th = templ_.rows / f;
    reduce_frame(f, fw, fh);
    reduce_template(f, tw, th);
    const std::uint64_t t2 = s_.reduced_templ_energy;
    // Zero means that each block mean rounded to 0, which leaves no template energy to normalise
    // by.
    if (t2 == 0) {
        return;
    }
    const std::size_t row_bytes = static_cast<std::size_t>(fw) * 3;
    std::array<Candidate, REDUCED_CANDIDATES> top{};
    for (Candidate& c : top) {
        // Index -1 marks an unused slot; it remains when there are fewer block positions than
        // slots and is skipped further down.
        c = {std::numeric_limits<float>::infinity(), -1};
    }
    const std::uint64_t* e = s_.reduced_energy.data();
    const std::size_t estride = static_cast<std::size_t>(fw) + 1;
    for (int v = 0; v + th <= fh; ++v) {
        for (int u = 0; u + tw <= fw; ++u) {
            const std::uint64_t i2 = e[(v + th) * estride + u + tw] - e[v * estride + u + tw] -
                                     e[(v + th) * estride + u] + e[v * estride + u];
            // With the largest possible limit the sum cannot stop early, so the ranking compares
            // complete differences.
            const std::uint64_t ssd =
                k_.ssd(s_.reduced_frame.data() + v * row_bytes + 3 * u, row_bytes,
                       s_.reduced_templ.data(), static_cast<std::size_t>(tw) * 3, tw * 3, th,
                       std::numeric_limits<std::uint64_t>::max());
            const float value = static_cast<float>(normalised_sqdiff(ssd, t2, i2));
            // `top` stays sorted with the smallest ratio first. Inserting 0.2 into 0.1, 0.3, 0.5
            // drops 0.5, shifts 0.3 and lands in the middle; on a tie the earlier position stays
            // ahead.
            if (value < top.back().ratio) {
                std::size_t pos = top.size() - 1;
                while (pos > 0 && top[pos - 1].ratio > value) {
                    top[pos] = top[pos - 1];
                    --pos;
                }
                // Packed with the full block width fw and unpacked with the same divisor below.
                // With fw = 25, v = 2 and u = 3 the index is 53, which gives back 3 and 2.
                top[pos] = {value, v * fw + u};
            }
        }
    }
    // Every window within f pixels of the best block positions.
    for (const Candidate& c : top) {
        if (c.index >= 0) {
            evaluate_area((c.index % fw) * f, (c.index / fw) * f, f);
        }
    }
}

// Every window within `radius` of (cx, cy), a lane group at a time.
void Search::evaluate_area(int cx, int cy, int radius) {
    // Clamped to valid window positions; if the area lies wholly outside them, the loops do not
    // run.
    const int x_first = std::max(0, cx - radius);
    const int x_last = std::min(nx_ - 1, cx + radius);
    for (int y = std::max(0, cy - radius); y <= std::min(ny_ - 1, cy + radius); ++y) {
        for (int x0 = x_first; x0 <= x_last; x0 += LANES) {
            // The last group may be partial: with 3 windows left the mask is 0b111, so lanes
            // beyond x_last are not requested.
            const int lanes = std::min(LANES, x_last - x0 + 1);
            check_group(x0, y, (1u << lanes) - 1u);
        }
    }
}

// Each block mean costs four table reads per channel, whatever the block size.
void Search::reduce_frame(int f, int fw, int fh) {
    ensure_size(s_.reduced_frame, static_cast<std::size_t>(fw) * fh * 3);
    ensure_size(s_.reduced_energy, static_cast<std::size_t>(fw + 1) * (fh + 1));
    const FrameIntegrals& ints = s_.ints;
    const std::size_t estride = static_cast<std::size_t>(fw) + 1;
    std::fill_n(s_.reduced_energy.begin(), estride, 0);
    const std::uint32_t area = static_cast<std::uint32_t>(f * f);
    for (int v = 0; v < fh; ++v) {
        const std::size_t r0 = static_cast<std::size_t>(v * f) * ints.stride;
        const std::size_t r1 = r0 + static_cast<std::size_t>(f) * ints.stride;
        std::uint64_t run = 0;
        s_.reduced_energy[(v + 1) * estride] = 0;
        for (int u = 0; u < fw; ++u) {
            const std::size_t x0 = static_cast<std::size_t>(u * f),
                              x1 = x0 + static_cast<std::size_t>(f);
            for (int c = 0; c < 3; ++c) {
                const std::uint32_t* p = ints.sum[c].data();
                const std::uint32_t sum = p[r1 + x1] - p[r0 + x1] - p[r1 + x0] + p[r0 + x0];
                // Rounds to nearest: sum 10 over 4 pixels gives 12 / 4 = 3. A sum of at most 255 *
                // area cannot round above 255, so the byte cast loses nothing.
                const std::uint32_t mean = (sum + area / 2) / area;
                s_.reduced_frame[(static_cast<std::size_t>(v) * fw + u) * 3 + c] =
                    static_cast<std::uint8_t>(mean);
                run += mean * mean;
            }
            // Energies come from the rounded means, the same values that the block comparison
            // sees, so difference and energy agree.
            s_.reduced_energy[(v + 1) * estride + u + 1] =
                s_.reduced_energy[v * estride + u + 1] + run;
        }
    }
}

void Search::reduce_template(int f, int tw, int th) {
    ensure_size(s_.reduced_templ, static_cast<std::size_t>(tw) * th * 3);
    const std::vector<std::int64_t>& ti = tp_.integral;
    // Rows of the integral span the full template width plus one, not tw blocks.
    const std::size_t row_len = static_cast<std::size_t>(templ_.cols + 1) * TEMPL_ENTRY;
    auto at = [&](int y, int x, int c) {
        return ti[static_cast<std::size_t>(y) * row_len +
                  static_cast<std::size_t>(x) * TEMPL_ENTRY + static_cast<std::size_t>(c)];
    };
    const std::int64_t area = static_cast<std::int64_t>(f) * f;
    std::uint64_t energy = 0;
    for (int v = 0; v < th; ++v) {
        for (int u = 0; u < tw; ++u) {
            const int x0 = u * f, x1 = x0 + f, y0 = v * f, y1 = y0 + f;
            for (int c = 0; c < 3; ++c) {
                const std::int64_t sum =
                    at(y1, x1, c) - at(y0, x1, c) - at(y1, x0, c) + at(y0, x0, c);
                // Must round exactly as reduce_frame does, so that equal blocks give equal means
                // and a difference of zero.
                const std::int64_t mean = (sum + area / 2) / area;
                s_.reduced_templ[(static_cast<std::size_t>(v) * tw + u) * 3 + c] =
                    static_cast<std::uint8_t>(mean);
                energy += static_cast<std::uint64_t>(mean * mean);
            }
        }
    }
    s_.reduced_templ_energy = energy;
}

}  // namespace matching::detail

#pragma once

// What the exact search keeps on a thread between searches: the templates it
// prepared, with the hints that the frames before left for the next one, and
// the scratch buffers of the frame. Internal to the matching library.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include <opencv2/core.hpp>

#include "matching/internal/match_kernels.h"

namespace matching::detail {

using kernels::BoundLevel;
using kernels::FrameIntegrals;

// What the frames before (on one thread, with the same sizes) suggest for the
// next one; only speed depends on it.
//
// Which bound the pass over every window takes: cell means alone are cheap and
// rule out almost every window of a frame that holds the template; in most
// frames without it they rule out little, and the bound with the deviation
// term, which the next pass needs anyway, is cheaper taken at once.
//
// Whether the bounds are tried at all: on textured content (fine grain in
// both the frame and the template) they rule out nothing, and the Fourier
// search is taken at once while the frames stay like that, unless the window
// where the template last matched matches again, which makes the limit tight
// from the start (a game draws its meter in the same place every time), and
// that tight limit has not failed the bounds before (on noise every window's
// value is low, and none is tight enough).
enum class FirstPass { CellMeans, WithDeviation };
enum class BoundsOutlook { Promising, FailedLastFrame };

struct SearchHint {
    FirstPass pass = FirstPass::CellMeans;
    BoundsOutlook outlook = BoundsOutlook::Promising;
    int match_index = -1;              // the last window with a value up to MATCH_LIKE_VALUE
    bool match_failed_bounds = false;  // the bounds gave up although it matched
    bool last_within_cap = true;       // some window of the last frame was within the cap
    cv::Size frame_size;
    cv::Size templ_size;
};

// A value this low (a score of at least 0.9) makes a window the place where the
// template shows.
inline constexpr double MATCH_LIKE_VALUE = 0.1;

// Cell means go first again when the deviation bound leaves under this share
// of the windows; the deviation bound goes first when cell means leave over
// the other share.
inline constexpr double CELL_MEANS_FIRST_BELOW_SHARE = 0.05;
inline constexpr double DEVIATION_FIRST_ABOVE_SHARE = 0.5;

// What the search keeps of a template, per template and thread: a copy of its
// pixels (an entry is reused only for the same pixels), its integral, energy
// and bound levels, and the hints of the frames before. Each template keeps its
// own hints, or one template's outlook would steer the next one's search.
struct PreparedTemplate {
    cv::Mat pixels;
    std::vector<std::int64_t> integral;  // (h + 1) x (w + 1) x (3 sums, energy)
    std::uint64_t energy = 0;
    std::vector<BoundLevel> levels;
    // One per kind of search (exact, a decision's capped one, a capped check
    // of a shown score), so that the occasional search for a score shown does
    // not mislead the decisions and back.
    std::array<SearchHint, 3> hints;
    std::uint64_t last_use = 0;
};

// Templates kept per thread: a run decides each frame against a few templates
// in turn; the least recently used entry goes when more take turns.
inline constexpr std::size_t PREPARED_TEMPLATES = 4;

struct Scratch {
    FrameIntegrals ints;
    // The frame the integrals were built from in the last search on this
    // thread (nullptr when that search built none).
    const std::uint8_t* integrals_data = nullptr;
    cv::Size integrals_size;
    std::size_t integrals_step = 0;
    std::array<PreparedTemplate, PREPARED_TEMPLATES> templates;
    std::uint64_t template_uses = 0;
    std::vector<float> coarse_bound;  // per window row, padded to whole lane groups
    std::vector<float> window_norm;   // sqrt of window energy, -1 in the padding
    std::vector<float> middle_bound;  // level 1 bound, +inf where level 0 ruled out
    std::vector<std::uint8_t> masks;
    std::vector<std::uint8_t> reduced_frame;  // block means, 3 channels
    std::vector<std::uint8_t> reduced_templ;
    std::vector<std::uint64_t> reduced_energy;  // integral of the reduced frame's energy
    std::uint64_t reduced_templ_energy = 0;
};

// Per-thread scratch buffers, grown to the largest frame seen.
Scratch& thread_scratch();

template <typename T>
void ensure_size(std::vector<T>& v, std::size_t n) {
    if (v.size() < n) {
        v.resize(n);
    }
}

// Template integral entries: three channel sums and the energy.
inline constexpr std::size_t TEMPL_ENTRY = 4;

// The integral of the template ((h + 1) x (w + 1) x TEMPL_ENTRY); returns its energy.
std::uint64_t build_template_integral(const cv::Mat& templ, std::vector<std::int64_t>& out);

// The template prepared on this thread: a kept entry with the same pixels, or
// a new one.
PreparedTemplate& prepare_template(Scratch& s, const cv::Mat& templ);

// Coarse to fine grids of cells, each refining the one before.
void configure_levels(std::vector<BoundLevel>& levels, int w, int h,
                      const std::vector<std::int64_t>& ti, std::uint64_t templ_energy);
}  // namespace matching::detail

#include "matching/internal/fourier_correlation.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "matching/internal/same_pixels.h"
#include "matching/thread_buffers.h"

namespace matching {
namespace {

constexpr int CHANNELS = 3;

// Bound on the error of the computed correlation. Following the usual
// analysis of transforms in floating point, every value of the correlation
// computed through forward transforms, products, a sum over channels and an
// inverse transform is off by at most about
//   eta * (|f|_1 * |t|_2 + |f|_2 * |t|_1)
// with |.|_1 and |.|_2 the sum and Euclidean norms of frame and template over
// all channels and eta the relative error of one transform of the padded size:
// log2(N) times the error of its twiddle factors and butterflies, which for
// the recursively computed factors of cv::dft stays below N * 2^-53 * log2(N)
// (about 1e-11 for a 4K frame). This constant is ten times that.
constexpr double RELATIVE_ERROR_BOUND = 1e-10;

struct Norms {
    double sum = 0.0;     // |.|_1: all values are non-negative
    double energy = 0.0;  // |.|_2 squared
    void add(const Norms& other) {
        sum += other.sum;
        energy += other.energy;
    }
};

// The spectra of one template at one transform size.
struct TemplateSpectra {
    // The template these spectra belong to, to tell when it changes.
    cv::Mat templ_copy;
    cv::Size transform_size;
    std::array<cv::Mat, CHANNELS> templ_spectra;
    Norms templ_norms;
    std::uint64_t last_use = 0;
};

// A run may decide each frame against several templates in turn: the spectra
// of this many stay, so that taking turns does not transform them afresh for
// every frame; the least recently used go first.
constexpr std::size_t SPECTRA_TEMPLATES = 4;

struct Storage {
    std::array<TemplateSpectra, SPECTRA_TEMPLATES> templates;
    std::uint64_t uses = 0;
    cv::Mat plane;  // one channel of the frame, padded, as double
    cv::Mat frame_spectrum;
    cv::Mat product;
    cv::Mat sum;
    cv::Mat correlation;
};

// The smallest length >= n of the form 2^a * 3^b * 5^c with b, c <= 2: cv::dft
// handles these fastest (getOptimalDFTSize may pick 625 = 5^4 for 621, which
// takes half as long again as 640).
int transform_length(int n) {
    int best = cv::getOptimalDFTSize(n) * 2;
    for (const int odd : {1, 3, 5, 9, 15, 25, 45, 75}) {
        int length = odd;
        while (length < n) length *= 2;
        best = std::min(best, length);
    }
    return best;
}

Storage& thread_storage() {
    return detail::PerThread<Storage>::local();
}

// Channel c of `image`, as double, into the top left corner of `plane` (zero
// elsewhere); returns that channel's norms.
Norms load_channel(const cv::Mat& image, int c, cv::Mat& plane) {
    std::uint64_t sum = 0;
    std::uint64_t energy = 0;
    for (int y = 0; y < image.rows; ++y) {
        const std::uint8_t* in = image.ptr<std::uint8_t>(y) + c;
        double* out = plane.ptr<double>(y);
        for (int x = 0; x < image.cols; ++x) {
            const std::uint32_t v = in[CHANNELS * x];
            out[x] = v;
            sum += v;
            energy += v * v;
        }
        std::fill(out + image.cols, out + plane.cols, 0.0);
    }
    plane.rowRange(image.rows, plane.rows).setTo(0.0);
    return {static_cast<double>(sum), static_cast<double>(energy)};
}

const TemplateSpectra& prepare_template(Storage& s, const cv::Mat& templ, cv::Size transform_size) {
    ++s.uses;
    TemplateSpectra* entry = &s.templates[0];
    for (TemplateSpectra& candidate : s.templates) {
        if (candidate.transform_size == transform_size &&
            detail::same_pixels(candidate.templ_copy, templ)) {
            candidate.last_use = s.uses;
            return candidate;
        }
        if (candidate.last_use < entry->last_use) entry = &candidate;
    }
    entry->templ_copy = templ.clone();
    entry->transform_size = transform_size;
    entry->last_use = s.uses;
    s.plane.create(transform_size, CV_64F);
    entry->templ_norms = {};
    for (int c = 0; c < CHANNELS; ++c) {
        entry->templ_norms.add(load_channel(templ, c, s.plane));
        cv::dft(s.plane, entry->templ_spectra[static_cast<std::size_t>(c)], 0, templ.rows);
    }
    return *entry;
}

}  // namespace

void detail::release_fourier_storage() {
    detail::PerThread<Storage>::release();
}

Correlation correlate_in_frequency_domain(const cv::Mat& frame, const cv::Mat& templ) {
    CV_Assert(frame.type() == CV_8UC3 && templ.type() == CV_8UC3);
    CV_Assert(!templ.empty() && templ.cols <= frame.cols && templ.rows <= frame.rows);
    Storage& s = thread_storage();
    // Windows never reach past the frame, so a transform the size of the frame
    // has no wrap-around in the windows that are read.
    const cv::Size transform_size(transform_length(frame.cols), transform_length(frame.rows));
    const TemplateSpectra& spectra = prepare_template(s, templ, transform_size);
    s.plane.create(transform_size, CV_64F);
    Norms frame_norms;
    for (int c = 0; c < CHANNELS; ++c) {
        frame_norms.add(load_channel(frame, c, s.plane));
        cv::dft(s.plane, s.frame_spectrum, 0, frame.rows);
        // The first channel's product starts the sum over channels.
        cv::Mat& product = c == 0 ? s.sum : s.product;
        cv::mulSpectrums(s.frame_spectrum, spectra.templ_spectra[static_cast<std::size_t>(c)],
                         product, 0, true);
        if (c > 0) s.sum += s.product;
    }
    const int window_rows = frame.rows - templ.rows + 1;
    cv::dft(s.sum, s.correlation, cv::DFT_INVERSE | cv::DFT_SCALE | cv::DFT_REAL_OUTPUT,
            window_rows);
    Correlation out;
    out.values = s.correlation(cv::Rect(0, 0, frame.cols - templ.cols + 1, window_rows));
    const Norms& t = spectra.templ_norms;
    out.error_bound = RELATIVE_ERROR_BOUND * (frame_norms.sum * std::sqrt(t.energy) +
                                              std::sqrt(frame_norms.energy) * t.sum);
    return out;
}

}  // namespace matching

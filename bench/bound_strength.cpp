// bound_strength: how much of the squared difference candidate lower bounds
// prove on frames without the template, where the decision only needs a proof
// that every window is above the cap. For each frame it prints the best
// window's true value (ssd / sqrt(E_T * E_I)) and, per bound, the value the
// bound proves there, that as a share of the true value, the smallest value it
// proves over all windows and the share of windows (or groups of windows) it
// rules out against the cap of the default threshold.
//
// Bounds, on a fixed grid of f x f frame blocks (windows meet it with the
// template at one of f * f phases, the template padded with zeros):
//   grid mean+dev   per block, channel means plus |dev_T| * |dev_I| on the
//                   deviations from them (Cauchy-Schwarz); per window
//   grid block norm per block, |T_b| * |I_b|; per window
//   group max phase the mean+dev bound with every template block's numbers
//                   maximised over the phases, once for the f * f windows
//                   whose corner lies in one block
// Each gives corr <= bound, so ssd >= E_T + E_I - 2 bound with the exact window
// energy. Brute force in double; the true values from cv::matchTemplate.
// Figures only: nothing here is part of the matcher.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "meter_scenes.h"
#include "meter_sim/court_scene.h"

namespace {

// The default threshold 0.90 and the exact band 0.15: values above 0.25 need
// no exact answer.
constexpr double VALUE_CAP = 0.25;
constexpr int CHANNELS = 3;

// Channel means and deviation norms of the f x f blocks of an image placed at
// (ox, oy) on a zero canvas.
struct Blocks {
    int cols = 0;
    int rows = 0;
    std::vector<double> mean[CHANNELS];
    std::vector<double> dev;
    std::vector<double> energy;
};

Blocks cut_blocks(const cv::Mat& image, int f, int ox, int oy) {
    Blocks b;
    b.cols = (image.cols + ox + f - 1) / f;
    b.rows = (image.rows + oy + f - 1) / f;
    const std::size_t n = static_cast<std::size_t>(b.cols) * b.rows;
    for (auto& m : b.mean) m.assign(n, 0.0);
    b.dev.assign(n, 0.0);
    b.energy.assign(n, 0.0);
    for (int y = 0; y < image.rows; ++y) {
        for (int x = 0; x < image.cols; ++x) {
            const std::size_t i = static_cast<std::size_t>((y + oy) / f) * b.cols + (x + ox) / f;
            const cv::Vec3b p = image.at<cv::Vec3b>(y, x);
            for (int c = 0; c < CHANNELS; ++c) {
                b.mean[c][i] += p[c];
                b.energy[i] += static_cast<double>(p[c]) * p[c];
            }
        }
    }
    const double area = static_cast<double>(f) * f;
    for (std::size_t i = 0; i < n; ++i) {
        double dev_sq = b.energy[i];
        for (auto& m : b.mean) {
            dev_sq -= m[i] * m[i] / area;
            m[i] /= area;
        }
        b.dev[i] = std::sqrt(std::max(0.0, dev_sq));
    }
    return b;
}

struct Frame {
    std::string label;
    cv::Mat image;
    cv::Mat templ;
};

class Windows {
  public:
    Windows(const cv::Mat& frame, const cv::Mat& templ) : templ_(templ) {
        cv::Mat wide;
        frame.convertTo(wide, CV_64FC3);
        cv::Mat energy;
        cv::transform(wide.mul(wide), energy, cv::Matx13d(1, 1, 1));
        cv::integral(energy, integral_, CV_64F);
        templ_energy_ = cv::norm(templ, cv::NORM_L2SQR);
        cv::matchTemplate(frame, templ, ssd_, cv::TM_SQDIFF);
        nx_ = frame.cols - templ.cols + 1;
        ny_ = frame.rows - templ.rows + 1;
    }
    int nx() const { return nx_; }
    int ny() const { return ny_; }
    double templ_energy() const { return templ_energy_; }
    double energy(int x, int y) const {
        const int w = templ_.cols, h = templ_.rows;
        return integral_.at<double>(y + h, x + w) - integral_.at<double>(y, x + w) -
               integral_.at<double>(y + h, x) + integral_.at<double>(y, x);
    }
    double value(int x, int y) const {
        return ssd_.at<float>(y, x) / std::sqrt(templ_energy_ * energy(x, y));
    }
    // The value that a bound on the correlation proves for window (x, y).
    double proven(double corr_bound, int x, int y) const {
        const double e = energy(x, y);
        return (templ_energy_ + e - 2.0 * corr_bound) / std::sqrt(templ_energy_ * e);
    }

  private:
    const cv::Mat& templ_;
    cv::Mat integral_;
    cv::Mat ssd_;
    double templ_energy_ = 0.0;
    int nx_ = 0;
    int ny_ = 0;
};

enum class BlockBound { MeanDeviation, BlockNorm };

double block_term(const Blocks& t, std::size_t ti, const Blocks& f, std::size_t fi, double area,
                  BlockBound kind) {
    double means = 0.0;
    for (int c = 0; c < CHANNELS; ++c) means += t.mean[c][ti] * f.mean[c][fi];
    if (kind == BlockBound::MeanDeviation) return area * means + t.dev[ti] * f.dev[fi];
    return std::sqrt(t.energy[ti] * f.energy[fi]);
}

void report(const char* name, int f, double at_best, double best, double smallest, long ruled_out,
            long count) {
    std::printf(
        "  %-16s f=%-2d proves %6.3f at the best window (%4.0f%% of it), at least %6.3f "
        "anywhere, rules out %5.1f%% of %ld\n",
        name, f, at_best, 100.0 * at_best / best, smallest,
        100.0 * static_cast<double>(ruled_out) / static_cast<double>(count), count);
}

void per_window(const Frame& frame, const Windows& w, int f, BlockBound kind, int best_x,
                int best_y, double best) {
    const Blocks grid = cut_blocks(frame.image, f, 0, 0);
    std::vector<Blocks> phases;
    for (int py = 0; py < f; ++py) {
        for (int px = 0; px < f; ++px) phases.push_back(cut_blocks(frame.templ, f, px, py));
    }
    const double area = static_cast<double>(f) * f;
    double smallest = 1e9, at_best = 0.0;
    long ruled_out = 0;
    for (int y = 0; y < w.ny(); ++y) {
        for (int x = 0; x < w.nx(); ++x) {
            const Blocks& t = phases[static_cast<std::size_t>((y % f) * f + x % f)];
            double corr = 0.0;
            for (int j = 0; j < t.rows; ++j) {
                for (int i = 0; i < t.cols; ++i) {
                    corr += block_term(t, static_cast<std::size_t>(j) * t.cols + i, grid,
                                       static_cast<std::size_t>(y / f + j) * grid.cols + x / f + i,
                                       area, kind);
                }
            }
            const double v = w.proven(corr, x, y);
            smallest = std::min(smallest, v);
            if (v > VALUE_CAP) ++ruled_out;
            if (x == best_x && y == best_y) at_best = v;
        }
    }
    report(kind == BlockBound::MeanDeviation ? "grid mean+dev" : "grid block norm", f, at_best,
           best, smallest, ruled_out, static_cast<long>(w.nx()) * w.ny());
}

void per_group(const Frame& frame, const Windows& w, int f, int best_x, int best_y, double best) {
    const Blocks grid = cut_blocks(frame.image, f, 0, 0);
    Blocks most = cut_blocks(frame.templ, f, f - 1, f - 1);
    for (auto& m : most.mean) std::fill(m.begin(), m.end(), 0.0);
    std::fill(most.dev.begin(), most.dev.end(), 0.0);
    for (int py = 0; py < f; ++py) {
        for (int px = 0; px < f; ++px) {
            const Blocks t = cut_blocks(frame.templ, f, px, py);
            for (int j = 0; j < t.rows; ++j) {
                for (int i = 0; i < t.cols; ++i) {
                    const std::size_t ti = static_cast<std::size_t>(j) * t.cols + i;
                    const std::size_t mi = static_cast<std::size_t>(j) * most.cols + i;
                    for (int c = 0; c < CHANNELS; ++c) {
                        most.mean[c][mi] = std::max(most.mean[c][mi], t.mean[c][ti]);
                    }
                    most.dev[mi] = std::max(most.dev[mi], t.dev[ti]);
                }
            }
        }
    }
    const double area = static_cast<double>(f) * f;
    double smallest = 1e9, at_best = 0.0;
    long ruled_out = 0, groups = 0;
    for (int v = 0; v * f < w.ny(); ++v) {
        for (int u = 0; u * f < w.nx(); ++u) {
            double corr = 0.0;
            for (int j = 0; j < most.rows && v + j < grid.rows; ++j) {
                for (int i = 0; i < most.cols && u + i < grid.cols; ++i) {
                    corr += block_term(most, static_cast<std::size_t>(j) * most.cols + i, grid,
                                       static_cast<std::size_t>(v + j) * grid.cols + u + i, area,
                                       BlockBound::MeanDeviation);
                }
            }
            double group_smallest = 1e9;
            for (int y = v * f; y < std::min(v * f + f, w.ny()); ++y) {
                for (int x = u * f; x < std::min(u * f + f, w.nx()); ++x) {
                    const double value = w.proven(corr, x, y);
                    group_smallest = std::min(group_smallest, value);
                    if (x == best_x && y == best_y) at_best = value;
                }
            }
            ++groups;
            smallest = std::min(smallest, group_smallest);
            if (group_smallest > VALUE_CAP) ++ruled_out;
        }
    }
    report("group max phase", f, at_best, best, smallest, ruled_out, groups);
}

void measure(const Frame& frame) {
    const Windows w(frame.image, frame.templ);
    double best = 1e9;
    int best_x = 0, best_y = 0;
    for (int y = 0; y < w.ny(); ++y) {
        for (int x = 0; x < w.nx(); ++x) {
            const double v = w.value(x, y);
            if (v < best) {
                best = v;
                best_x = x;
                best_y = y;
            }
        }
    }
    std::printf("%s: frame %dx%d, template %dx%d, best value %.3f at (%d, %d), cap %.2f\n",
                frame.label.c_str(), frame.image.cols, frame.image.rows, frame.templ.cols,
                frame.templ.rows, best, best_x, best_y, VALUE_CAP);
    for (const int f : {2, 4, 8})
        per_window(frame, w, f, BlockBound::MeanDeviation, best_x, best_y, best);
    per_window(frame, w, 4, BlockBound::BlockNorm, best_x, best_y, best);
    for (const int f : {2, 4, 8}) per_group(frame, w, f, best_x, best_y, best);
}

// The court scene as the end-to-end benchmark shows it: the window inside a
// 621x456 region of a plain desktop, the meter filling.
cv::Mat court_frame(const meter_sim::CourtScene& court, double time_ms) {
    cv::Mat window;
    meter_sim::MeterState meter;
    meter.fill = 0.3;
    court.render(time_ms, meter, meter_sim::CourtScene::MeterLayer::Drawn, window);
    cv::Mat region(456, 621, CV_8UC3, cv::Scalar(40, 30, 20));
    window.copyTo(region(cv::Rect(30, 28, window.cols, window.rows)));
    return region;
}

}  // namespace

int main() {
    std::vector<Frame> frames;
    // matcher_bench's meter-absent cases at 621x456 (same seeds).
    const cv::Size templ_sizes[] = {{32, 16}, {80, 24}, {160, 40}, {300, 80}};
    std::uint64_t seed = 1008;
    for (const cv::Size ts : templ_sizes) {
        bench::SceneImages scene =
            bench::make_scene(bench::Scene::MeterAbsent, {621, 456}, ts, seed++);
        frames.push_back({"meter-absent", scene.frame, scene.templ});
    }
    const meter_sim::CourtScene court;
    for (const double t : {100.0, 5000.0}) {
        frames.push_back({"court, dunk template", court_frame(court, t),
                          meter_sim::render_release_template(meter_sim::MeterKind::Dunk)});
    }
    frames.push_back({"court, free-throw template", court_frame(court, 2500.0),
                      meter_sim::render_release_template(meter_sim::MeterKind::FreeThrow)});
    for (const Frame& frame : frames) measure(frame);
    return 0;
}

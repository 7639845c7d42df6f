#include "matching/internal/exact_search.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "matching/internal/fourier_correlation.h"

namespace matching::detail {

// The correlation of every window in double precision through the Fourier
// domain, which with the exact window energies gives each window's squared
// difference to within twice the correlation's error bound; then the exact
// value of every window whose lower estimate does not exceed the smallest
// upper estimate, in row order.
void Search::verify_fourier_estimate() {
    Correlation correlation = correlate_in_frequency_domain(frame_, templ_);
    const double ssd_error = 2.0 * correlation.error_bound;
    const double t2 = static_cast<double>(templ_energy_);
    // Each window's lower estimate (in place of its correlation), and the
    // smallest upper estimate of any window's value. Windows of zero
    // energy have the value 1 and are left out: a window with that value
    // comes first anyway (0, 0 was evaluated at the start).
    double upper_min = limit_value();
    for (int y = 0; y < ny_; ++y) {
        double* row = correlation.values.ptr<double>(y);
        for (int x = 0; x < nx_; ++x) {
            const double i2 = static_cast<double>(window_energy(x, y));
            const double denom = std::sqrt(t2 * i2);
            if (denom > 0.0) {
                const double ssd = t2 + i2 - 2.0 * row[x];
                upper_min = std::min(upper_min, (ssd + ssd_error) / denom);
                row[x] = (ssd - ssd_error) / denom;
            } else {
                row[x] = std::numeric_limits<double>::infinity();
            }
        }
    }
    const double limit = upper_min * (1.0 + EXACT_MARGIN);
    for (int y = 0; y < ny_; ++y) {
        const double* row = correlation.values.ptr<double>(y);
        for (int x = 0; x < nx_; ++x) {
            if (row[x] <= limit) {
                evaluate(x, y);
            }
        }
    }
}

}  // namespace matching::detail

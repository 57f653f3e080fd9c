/*
 * Checks a flow run's velocity, pressure and exchange-coefficient fields for values that are not
 * finite, and also E and epsilon when the E-eps closure is on. check_flow_fields calls check_field
 * once per field. check_field walks k outermost and i innermost, so it names the first bad cell by
 * lowest k, then j, then i. It throws RunFailure with step, cell and the value in E format with
 * four decimals.
 */
#include "model/run_failure.h"

#include <cmath>

#include "common/fixed_format.h"
#include "common/text.h"

namespace zephlo {

std::string step_and_cell(const ModelState& s, int i, int j, int k) {
    return "step " + std::to_string(s.run.step) + ", cell (" + std::to_string(i) + ", " + std::to_string(j) + ", " +
           std::to_string(k) + ")";
}

namespace {

void check_field(const ModelState& s, const Real3& a, const char* name, const char* unit) {
    for (int k = 1; k <= a.n3(); ++k)
        for (int j = 1; j <= a.n2(); ++j)
            for (int i = 1; i <= a.n1(); ++i)
                if (!std::isfinite(a(i, j, k)))
                    throw RunFailure(step_and_cell(s, i, j, k) + ": " + name + " " +
                                     trim_blanks(fmt_e(a(i, j, k), 12, 4)) + " " + unit + " is not finite");
}

}  // namespace

void check_flow_fields(const ModelState& s) {
    check_field(s, s.u, "u", "m/s");
    check_field(s, s.v, "v", "m/s");
    check_field(s, s.w, "w", "m/s");
    check_field(s, s.p, "pressure", "Pa");
    check_field(s, s.km, "K_m", "m**2/s");
    check_field(s, s.kh, "K_h", "m**2/s");
    // E and epsilon are only checked in E-eps runs; a K-model run skips both fields.
    if (s.run.eeps) {
        check_field(s, s.e, "E", "m**2/s**2");
        check_field(s, s.eps, "epsilon", "m**2/s**3");
    }
}

}  // namespace zephlo

// Whole flow runs on small domains: homogeneity over flat ground, symmetry of
// the flow around a cube and its turned copy, and complete runs of the
// program to stationarity and to a time limit.
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>

#include "flow_case.h"
#include "common/paths.h"
#include "model/result_files.h"
#include "model/run_guards.h"

namespace zephlo {
namespace {

using test::FlowCase;
using test::FlowLayout;

// Net outflow through the lateral sides and the sum of |flux| for scale.
void boundary_fluxes(const ModelState& s, double* net, double* gross) {
    *net = 0.0;
    *gross = 0.0;
    for (int k = 2; k <= s.nk - 2; ++k) {
        for (int j = 2; j <= s.nj - 2; ++j) {
            const double a = s.dz(k) * s.dy(j);
            const double e = s.u(s.ni - 1, j, k) * s.mask_u(s.ni - 1, j, k) * a;
            const double w = s.u(2, j, k) * s.mask_u(2, j, k) * a;
            *net += e - w;
            *gross += std::fabs(e) + std::fabs(w);
        }
        for (int i = 2; i <= s.ni - 2; ++i) {
            const double a = s.dz(k) * s.dx(i);
            const double n = s.v(i, s.nj - 1, k) * s.mask_v(i, s.nj - 1, k) * a;
            const double so = s.v(i, 2, k) * s.mask_v(i, 2, k) * a;
            *net += n - so;
            *gross += std::fabs(n) + std::fabs(so);
        }
    }
}

bool all_finite(const ModelState& s) {
    for (const Real3* a : {&s.u, &s.v, &s.w, &s.p, &s.km, &s.kh, &s.e, &s.eps})
        for (int k = 1; k <= s.nk - 1; ++k)
            for (int j = 1; j <= s.nj - 1; ++j)
                for (int i = 1; i <= s.ni - 1; ++i)
                    if (!std::isfinite((*a)(i, j, k))) return false;
    return true;
}

// Steps a run, checking after every projection the outflow balance and that
// closed faces carry exactly 0.
void run_steps(ModelState& s, int steps) {
    for (int n = 0; n < steps; ++n) {
        test::flow_step(s);
        if (s.sor_sweeps > 0 && s.pres_delta != 0.0f) {
            double net, gross;
            boundary_fluxes(s, &net, &gross);
            ASSERT_LE(std::fabs(net), 1e-5 * gross) << "step " << s.run.step;
        }
        ASSERT_TRUE(all_finite(s)) << "step " << s.run.step;
    }
    for (int k = 1; k <= s.nk; ++k)
        for (int j = 1; j <= s.nj; ++j)
            for (int i = 1; i <= s.ni; ++i) {
                if (s.mask_u(i, j, k) == 0) { ASSERT_EQ(s.u(i, j, k), 0.0f); }
                if (s.mask_v(i, j, k) == 0) { ASSERT_EQ(s.v(i, j, k), 0.0f); }
                if (s.mask_w(i, j, k) == 0) { ASSERT_EQ(s.w(i, j, k), 0.0f); }
            }
}

FlowLayout open_layout(int n, char closure) {
    FlowLayout f;
    f.x = test::lines(0.0f, 5.0f, n);
    f.y = test::lines(0.0f, 5.0f, n);
    f.z = {0.0f, 2.0f, 5.0f, 9.0f, 14.0f, 20.0f, 28.0f, 40.0f, 60.0f};
    f.rows.assign(n, std::vector<int>(n, 0));
    f.closure = closure;
    f.winku = 200.0f;  // oblique to the grid
    return f;
}

// Largest difference of u, v, w between interior columns; with along_x only
// columns in the same grid column i are compared.
float column_spread(const ModelState& s, bool along_x) {
    float worst = 0.0f;
    for (int k = 2; k <= s.nk - 2; ++k)
        for (int j = 2; j <= s.nj - 2; ++j)
            for (int i = 2; i <= s.ni - 2; ++i) {
                const int ir = along_x ? i : 2;
                worst = std::fmax(worst, std::fabs(s.u(i, j, k) - s.u(ir, 2, k)));
                worst = std::fmax(worst, std::fabs(s.v(i, j, k) - s.v(ir, 2, k)));
                worst = std::fmax(worst, std::fabs(s.w(i, j, k) - s.w(ir, 2, k)));
            }
    return worst;
}

void report_lowest_layers(const ModelState& s, char closure) {
    for (int k = 2; k <= 4; ++k) {
        const float speed = std::hypot(s.u(3, 3, k), s.v(3, 3, k));
        const float inflow = std::hypot(s.u_in(k), s.v_in(k));
        std::printf("closure %c layer %d: speed %.4f m/s, inflow %.4f m/s, %+.2f %%\n", closure, k, speed, inflow,
                    100.0f * (speed - inflow) / inflow);
    }
}

// With the mixing-length closure every column equals every other.
TEST(Homogeneous, MixingLengthDomainStaysHorizontallyHomogeneous) {
    const FlowLayout layout = open_layout(8, 'k');
    FlowCase fc(layout);
    ModelState s;
    test::set_up(s, fc);
    run_steps(s, 300);
    const float worst = column_spread(s, false);
    EXPECT_LE(worst, 1.0e-4f * layout.uv0);
    report_lowest_layers(s, 'k');
    std::printf("closure k: largest column difference %.3g m/s\n", worst);
}

// With the E-epsilon closure the inflow boundary cells keep the start values
// of E and eps while the interior settles to its own balance, so the fields
// change along the flow. Across it the side boundary cells copy or keep their
// values by the sign of a transverse wind that is only rounding here, which
// leaves differences of a few 10^-4 of the wind speed.
TEST(Homogeneous, EEpsDomainStaysHomogeneousAcrossTheFlow) {
    FlowLayout layout = open_layout(8, 'e');
    layout.winku = 180.0f;  // along +x
    FlowCase fc(layout);
    ModelState s;
    test::set_up(s, fc);
    run_steps(s, 300);
    const float across = column_spread(s, true);
    EXPECT_LE(across, 1.0e-3f * layout.uv0);
    report_lowest_layers(s, 'e');
    std::printf("closure e: largest difference across the flow %.3g m/s, along the flow %.3g m/s\n", across,
                column_spread(s, false));
}

// A cube of 3 x 3 cells and 3 layers in the middle of a square domain.
FlowLayout cube_layout(float winku) {
    FlowLayout f;
    const int n = 15;
    f.x = test::lines(0.0f, 4.0f, n);
    f.y = test::lines(0.0f, 4.0f, n);
    f.z = {0.0f, 4.0f, 8.0f, 12.0f, 16.0f, 21.0f, 28.0f, 38.0f, 52.0f, 70.0f};
    f.rows.assign(n, std::vector<int>(n, 0));
    for (int r = 6; r <= 8; ++r)
        for (int c = 6; c <= 8; ++c) f.rows[r][c] = 3;
    f.winku = winku;
    f.uv0 = 3.0f;
    f.zanem = 10.0f;
    return f;
}

TEST(FlowRun, CubeFlowIsSymmetricAndTurnsWithTheWind) {
    FlowCase fx(cube_layout(180.0f));  // toward +x
    FlowCase fy(cube_layout(90.0f));   // toward +y
    ModelState a, b;
    test::set_up(a, fx);
    test::set_up(b, fy);
    const int steps = 250;
    run_steps(a, steps);
    run_steps(b, steps);
    const int n = a.ni - 1;  // cells 1..n, the same in both directions
    ASSERT_EQ(a.nj - 1, n);
    const int kb = 4;        // top layer of the cube (layers 2..4 solid)
    const float scale = std::fabs(a.u_in(kb));
    const float tol = 0.01f * scale;
    float mirror = 0.0f, turned = 0.0f;
    for (int k = 2; k <= a.nk - 2; ++k)
        for (int j = 2; j <= n - 1; ++j)
            for (int i = 2; i <= n; ++i) {
                // Mirror about the centre line y = const.
                mirror = std::fmax(mirror, std::fabs(a.u(i, j, k) - a.u(i, n + 1 - j, k)));
                if (i <= n - 1) {
                    mirror = std::fmax(mirror, std::fabs(a.v(i, j, k) + a.v(i, n + 2 - j, k)));
                    mirror = std::fmax(mirror, std::fabs(a.w(i, j, k) - a.w(i, n + 1 - j, k)));
                }
                // Turned by 90 degrees: (x, y) -> (-y, x), (u, v) -> (-v, u).
                turned = std::fmax(turned, std::fabs(b.v(n + 1 - j, i, k) - a.u(i, j, k)));
                if (i <= n - 1) {
                    turned = std::fmax(turned, std::fabs(b.u(n + 2 - j, i, k) + a.v(i, j, k)));
                    turned = std::fmax(turned, std::fabs(b.w(n + 1 - j, i, k) - a.w(i, j, k)));
                }
            }
    EXPECT_LE(mirror, tol);
    EXPECT_LE(turned, tol);
    std::printf("cube: mirror difference %.3g, turned difference %.3g, 1 %% of inflow %.3g m/s\n", mirror, turned,
                tol);
    // Building: configuration cells 7..9 are model columns 8..10; the centre row j = 9.
    const int jc = 9;
    EXPECT_LT(a.u(12, jc, 2), 0.0f) << "recirculation behind the building";
    float lift = -1.0f;  // in front of the building, below the roof and just above it
    for (int k = 3; k <= 6; ++k) lift = std::fmax(lift, a.w(7, jc, k));
    EXPECT_GT(lift, 0.0f) << "upwind stagnation lifts the flow";
    EXPECT_LT(b.v(jc, 12, 2), 0.0f);
}

// Complete program runs in a temporary program folder.
struct RunResult {
    int status = -1;
    float time = 0.0f, time_limit = 0.0f;
    bool finite = false;
    bool stationary_message = false;
};

// Reads the wind result of a finished run; true when every u, v, w and p is finite.
bool read_finite_wind(const std::string& path, float& time, float& time_limit) {
    ModelState s;
    s.run.files.wind_in = path;
    read_wind_file(s, time, time_limit);
    for (const Real3* a : {&s.u, &s.v, &s.w, &s.p})
        for (int k = 1; k <= s.nk - 1; ++k)
            for (int j = 1; j <= s.nj - 1; ++j)
                for (int i = 1; i <= s.ni - 1; ++i)
                    if (!std::isfinite((*a)(i, j, k))) return false;
    return true;
}

RunResult run_program(const FlowLayout& layout) {
    FlowCase fc(layout);
    RunResult r;
    test::in_folder(fc.dir(), [&] {
        r.status = run_model();
        if (r.status != 0) return;
        r.finite = read_finite_wind("AUS/result.zwu", r.time, r.time_limit);
        std::FILE* log = std::fopen("AUS/result.prs", "r");
        if (log) {
            char line[512];
            while (std::fgets(line, sizeof line, log))
                if (std::string(line).find("Stationaritaetskriterium erreicht") != std::string::npos)
                    r.stationary_message = true;
            std::fclose(log);
        }
    });
    return r;
}

class ProgramRun : public ::testing::TestWithParam<char> {};

TEST_P(ProgramRun, ReachesStationarity) {
    FlowLayout layout = cube_layout(200.0f);
    layout.closure = GetParam();
    layout.steps = 2000;
    const RunResult r = run_program(layout);
    ASSERT_EQ(r.status, 0);
    EXPECT_TRUE(r.finite);
    EXPECT_TRUE(r.stationary_message);
}

INSTANTIATE_TEST_SUITE_P(Closures, ProgramRun, ::testing::Values('e', 'k'));

// A value a step beyond its bound is shown apart from the bound: value and
// bounds get the decimals that tell them apart.
TEST(FlowGuard, RangeMessagesShowTheValueApartFromItsBound) {
    FlowLayout layout = cube_layout(200.0f);
    FlowCase fc(layout);
    ModelState base;
    test::set_up(base, fc);
    base.run.step = 3;
    const struct {
        void (*poison)(ModelState&);
        const char* message;
    } cases[] = {
        {[](ModelState& s) { s.u(5, 7, 4) = std::nextafter(1000.0f, 2000.0f); },
         "step 3, cell (5, 7, 4): u 0.10000001E+04 m/s lies outside the range the result files hold, "
         "-0.10000000E+04 to 0.10000000E+04 m/s"},
        {[](ModelState& s) { s.run.time = 10000001.0f; },
         "step 3: model time 0.10000001E+08 s lies outside the range the result files hold, 0.00000000E+00 to "
         "0.10000000E+08 s"},
        {[](ModelState& s) { s.n2_run = -1.5f; },
         "step 3: N**2 of the run -0.1500E+01 1/s**2 lies outside the range the result files hold, -0.1000E+01 to "
         "0.1000E+01 1/s**2"},
    };
    for (const auto& c : cases) {
        ModelState s = base;
        c.poison(s);
        try {
            check_flow_fields(s);
            check_model_time(s);
            ADD_FAILURE() << c.message << " not caught";
        } catch (const RunFailure& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
}

// A value that is not finite in any field the result files hold ends the run
// at once, naming step, field and place, whichever field went first.
TEST(FlowGuard, ValueTheResultFilesCannotHoldEndsTheRunWithStepAndCell) {
    FlowLayout layout = cube_layout(200.0f);
    FlowCase fc(layout);
    ModelState base;
    test::set_up(base, fc);
    test::flow_step(base);
    test::flow_step(base);
    using Poison = void (*)(ModelState&, float);
    constexpr float kNone = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        Poison poison;
        const char* message;  // start of the message
        float beyond;         // finite, outside what the result files hold; kNone: any finite value is written
    };
    const Case cases[] = {
        {[](ModelState& s, float x) { s.u(5, 7, 4) = x; }, "step 2, cell (5, 7, 4): u ", 1001.0f},
        {[](ModelState& s, float x) { s.v(5, 7, 4) = x; }, "step 2, cell (5, 7, 4): v ", -1001.0f},
        {[](ModelState& s, float x) { s.w(5, 7, 4) = x; }, "step 2, cell (5, 7, 4): w ", 2000.0f},
        {[](ModelState& s, float x) { s.p(5, 7, 4) = x; }, "step 2, cell (5, 7, 4): pressure ", kNone},
        {[](ModelState& s, float x) { s.km(5, 7, 4) = x; }, "step 2, cell (5, 7, 4): K_m ", -1.0f},
        {[](ModelState& s, float x) { s.kh(5, 7, 4) = x; }, "step 2, cell (5, 7, 4): K_h ", 1.1e5f},
        {[](ModelState& s, float x) { s.e(5, 7, 4) = x; }, "step 2, cell (5, 7, 4): E ", -1.0f},
        {[](ModelState& s, float x) { s.eps(5, 7, 4) = x; }, "step 2, cell (5, 7, 4): epsilon ", 2e8f},
        {[](ModelState& s, float x) { s.s2(5, 7, 4) = x; }, "step 2, cell (5, 7, 4): shear production ", -1.0f},
        {[](ModelState& s, float x) { s.n2(5, 7, 4) = x; }, "step 2, cell (5, 7, 4): N**2 ", 1.5f},
        {[](ModelState& s, float x) { s.fm_vface(5, 7) = x; }, "step 2, column (5, 7): f_m at the north face ", -0.5f},
        {[](ModelState& s, float x) { s.fm_uface(5, 7) = x; }, "step 2, column (5, 7): f_m at the east face ", 2e4f},
        {[](ModelState& s, float x) { s.fm_ground(5, 7) = x; }, "step 2, column (5, 7): f_m ", -1.0f},
        {[](ModelState& s, float x) { s.fh_ground(5, 7) = x; }, "step 2, column (5, 7): f_h ", -1.0f},
        {[](ModelState& s, float x) { s.ustar_ground(5, 7) = x; }, "step 2, column (5, 7): u* ", -0.1f},
        {[](ModelState& s, float x) { s.n2_run = x; }, "step 2: N**2 of the run ", -2.0f},
        {[](ModelState& s, float x) { s.u_in(4) = x; }, "step 2, layer 4: inflow u ", 1e4f},
        {[](ModelState& s, float x) { s.v_in(4) = x; }, "step 2, layer 4: inflow v ", -1e4f},
        {[](ModelState& s, float x) { s.ref_speed = x; }, "step 2: wind speed at the anemometer ", 1001.0f},
        {[](ModelState& s, float x) { s.div_criterion = x; }, "step 2: divergence criterion ", kNone},
    };
    for (const Case& c : cases) {
        for (const float bad : {std::numeric_limits<float>::quiet_NaN(), -std::numeric_limits<float>::infinity()}) {
            ModelState s = base;
            c.poison(s, bad);
            try {
                check_flow_fields(s);
                ADD_FAILURE() << c.message << " not caught";
            } catch (const RunFailure& e) {
                EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << e.what();
                EXPECT_NE(std::string(e.what()).find("is not finite"), std::string::npos) << e.what();
            }
        }
        // A finite value the run's own readers would refuse is not written either.
        if (std::isnan(c.beyond)) continue;
        ModelState s = base;
        c.poison(s, c.beyond);
        try {
            check_flow_fields(s);
            ADD_FAILURE() << c.message << c.beyond << " not caught";
        } catch (const RunFailure& e) {
            EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << e.what();
            EXPECT_NE(std::string(e.what()).find("lies outside the range the result files hold"), std::string::npos)
                << e.what();
        }
    }
    // Inside a step: a NaN spreads from the velocities and the step throws
    // instead of reporting stationarity.
    ModelState s = base;
    s.u(6, 6, 5) = std::numeric_limits<float>::quiet_NaN();
    EXPECT_THROW(test::flow_step(s), RunFailure);
    EXPECT_FALSE(s.run.stationary);
    // A ground roughness of -0 (as a stored result may hold it) gives a
    // surface layer that is not finite; with the mixing-length closure the
    // wind stays finite.
    {
        FlowLayout l = cube_layout(200.0f);
        l.closure = 'k';
        FlowCase f(l);
        ModelState r;
        test::set_up(r, f);
        test::flow_step(r);
        r.z0(4, 4) = -0.0f;
        try {
            test::flow_step(r);
            ADD_FAILURE() << "not caught";
        } catch (const RunFailure& e) {
            EXPECT_EQ(std::string(e.what()).rfind("step 2, column (4, 4): f_m ", 0), 0u) << e.what();
        }
    }
}

// Inputs a new user may try: a negative ground roughness, and two equal x
// grid lines (a cell of zero width). Either the reader refuses them or the
// run ends on its first non-finite value; neither writes a result.
TEST(FlowGuard, UnsoundConfigurationsEndWithStatusOneAndNoResults) {
    FlowLayout rough = cube_layout(200.0f);
    FlowLayout flat = cube_layout(200.0f);
    flat.x[5] = flat.x[4];
    for (const FlowLayout* layout : {&rough, &flat}) {
        FlowCase fc(*layout);
        test::in_folder(fc.dir(), [&] {
            if (layout == &rough) {  // ground roughness -10 cm, the inflow profile keeps 10 cm
                std::string inp = read_file("EIN/case.inp");
                const size_t at = inp.rfind("j\n");
                ASSERT_NE(at, std::string::npos);
                inp = inp.substr(0, at) + "j\n-10.0 1.0\n";
                write_file_atomic("EIN/case.inp", inp);
            }
            testing::internal::CaptureStdout();
            testing::internal::CaptureStderr();
            const int status = run_model();
            const std::string console = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
            EXPECT_EQ(status, 1) << console;
            const size_t m = console.find(" zephlo32: Fehler: ");
            EXPECT_NE(m, std::string::npos) << console;
            if (m != std::string::npos) std::printf("%s", console.substr(m).c_str());
            for (const char* name : {"AUS/result.zwu", "AUS/result.zwt", "AUS/result.uvw", "AUS/result.tur"})
                EXPECT_FALSE(std::filesystem::exists(name)) << name;
            std::ifstream log("AUS/result.prs");
            std::string l;
            while (std::getline(log, l)) EXPECT_EQ(l.find("erreicht"), std::string::npos) << l;
        });
    }
}

// The run log replaces what its name holds, like every other result file: a
// symbolic link is replaced by the new log, and the file it points to (here
// outside the program folder) keeps its content; an earlier log keeps its
// content under another name it has. A FIFO, a socket or a link to a folder
// in its place ends the run before anything is written, naming the file,
// instead of hanging on the FIFO or writing through it.
TEST(FlowRun, RunLogReplacesWhatItsNameHoldsAndRefusesWhatIsNoFile) {
    namespace fs = std::filesystem;
    enum Found { Log, Refused };
    const struct {
        const char* name;
        void (*make)();  // in the program folder, for AUS/result.prs
        Found found;
        const char* message;
    } cases[] = {
        {"link to a file outside the program folder", [] { fs::create_symlink("../O2/keep.txt", "AUS/result.prs"); },
         Log, ""},
        {"link to nothing", [] { fs::create_symlink("../O2/none.txt", "AUS/result.prs"); }, Log, ""},
        {"earlier log with a second name",
         [] {
             write_file_atomic("AUS/result.prs", "earlier log\n");
             fs::create_hard_link("AUS/result.prs", "O2/copy.prs");
         },
         Log, ""},
        {"FIFO", [] { ASSERT_EQ(::mkfifo("AUS/result.prs", 0644), 0); }, Refused,
         "AUS/result.prs: cannot be written (not a regular file)"},
        {"socket",
         [] {
             const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
             sockaddr_un a{};
             a.sun_family = AF_UNIX;
             std::strcpy(a.sun_path, "AUS/result.prs");
             ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
             ::close(fd);
         },
         Refused, "AUS/result.prs: cannot be written (not a regular file)"},
        {"link to a folder", [] { fs::create_directory_symlink("../O2", "AUS/result.prs"); }, Refused,
         "AUS/result.prs: cannot be written (Is a directory)"},
    };
    FlowLayout layout = cube_layout(200.0f);
    layout.steps = 2;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FlowCase fc(layout);
        test::in_folder(fc.dir(), [&] {
            fs::create_directories("O2");
            write_file_atomic("O2/keep.txt", "precious\n");
            c.make();
            const fs::file_type before = fs::symlink_status("AUS/result.prs").type();
            // A reader keeps a FIFO from blocking the run, should it be opened.
            const int reader = ::open("AUS/result.prs", O_RDONLY | O_NONBLOCK);
            testing::internal::CaptureStdout();
            testing::internal::CaptureStderr();
            const int status = run_model();
            const std::string console = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
            if (reader >= 0) ::close(reader);
            EXPECT_EQ(read_file("O2/keep.txt"), "precious\n");
            EXPECT_FALSE(fs::exists("O2/none.txt"));
            if (c.found == Log) {
                EXPECT_EQ(status, 0) << console;
                EXPECT_TRUE(fs::is_regular_file(fs::symlink_status("AUS/result.prs")));
                EXPECT_EQ(read_file("AUS/result.prs").rfind(" STARTPARAMETER\n", 0), 0u);
                if (fs::exists("O2/copy.prs")) {
                    EXPECT_EQ(read_file("O2/copy.prs"), "earlier log\n");
                }
                return;
            }
            EXPECT_EQ(status, 1) << console;
            EXPECT_NE(console.find(" zephlo32: Fehler: " + std::string(c.message)), std::string::npos) << console;
            EXPECT_EQ(fs::symlink_status("AUS/result.prs").type(), before);
            std::vector<std::string> names;
            for (const auto& e : fs::directory_iterator("AUS")) names.push_back(e.path().filename().string());
            EXPECT_EQ(names, std::vector<std::string>{"result.prs"});
            EXPECT_EQ(std::distance(fs::directory_iterator("O2"), fs::directory_iterator()), 1);
        });
    }
}

// A grid rotation and a transfer-table entry far beyond what real data
// needs (which used to end the run at its first step with a message about a
// cell, a NaN wind or an f_m of 2e37) are refused where they are read, with
// file and line: exit status 1, nothing written, no NaN or Infinity shown.
TEST(FlowGuard, RotationAndTransferTableBeyondTheirBoundsAreRefusedWhereRead) {
    const struct {
        const char* name;
        float rotation;
        const char* table_entry;  // replaces the first value of line 5 of qurel.tab
        const char* message;
    } cases[] = {
        {"rotation 3.4e38", 3.4e38f, nullptr,
         "EIN/case.inp, line 1: expected a grid rotation from -720 to 720 degrees, found 3.4e+38"},
        {"rotation -1e6", -1.0e6f, nullptr,
         "EIN/case.inp, line 1: expected a grid rotation from -720 to 720 degrees, found -1e+06"},
        {"table entry 2.6e37", 0.0f, "2.6e37",
         "EIN/qurel.tab, line 5: expected a table value from 1 to 10000, found 2.6e+37"},
        {"table entry 1e5", 0.0f, "1e5", "EIN/qurel.tab, line 5: expected a table value from 1 to 10000, found 1e+05"},
        {"table entry 1e-30", 0.0f, "1e-30",
         "EIN/qurel.tab, line 5: expected a table value from 1 to 10000, found 1e-30"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FlowLayout layout = cube_layout(200.0f);
        layout.rotation = c.rotation;
        layout.steps = 2;
        FlowCase fc(layout);
        test::in_folder(fc.dir(), [&] {
            if (c.table_entry) {
                std::string table = read_file("EIN/qurel.tab");
                size_t at = 0;
                for (int line = 1; line < 5; ++line) at = table.find('\n', at) + 1;
                at = table.find_first_not_of(' ', at);
                table.replace(at, table.find(' ', at) - at, c.table_entry);
                write_file_atomic("EIN/qurel.tab", table);
            }
            testing::internal::CaptureStdout();
            testing::internal::CaptureStderr();
            const int status = run_model();
            const std::string console = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
            EXPECT_EQ(status, 1) << console;
            EXPECT_NE(console.find(" zephlo32: Fehler: " + std::string(c.message)), std::string::npos) << console;
            EXPECT_EQ(console.find("NaN"), std::string::npos) << console;
            EXPECT_EQ(console.find("Infinity"), std::string::npos) << console;
            EXPECT_TRUE(std::filesystem::is_empty("AUS"));
        });
    }
}

TEST(FlowRun, TimeLimitEndsTheRun) {
    FlowLayout layout = cube_layout(200.0f);
    layout.abbr = "60";
    layout.steps = 2000;
    const RunResult r = run_program(layout);
    ASSERT_EQ(r.status, 0);
    EXPECT_TRUE(r.finite);
    EXPECT_EQ(r.time_limit, 60.0f);
    EXPECT_GE(r.time, 60.0f);
    EXPECT_LT(r.time, 65.0f);  // the step that reached the limit was the last
}

}  // namespace
}  // namespace zephlo

namespace zephlo {
namespace {

// The delivered example (EIN/strasse.inp with the control file stroem.ini),
// with the closure letter and the criterion replaced.
RunResult run_example(char closure, const std::string& criterion) {
    namespace fs = std::filesystem;
    const test::TempDir tmp;
    const std::string& dir = tmp.path();
    fs::create_directories(dir + "/EIN");
    fs::create_directories(dir + "/AUS");
    const std::string src = std::string(ZEPHLO_SOURCE_DIR) + "/data/EIN";
    for (const auto& e : fs::directory_iterator(src)) fs::copy_file(e.path(), dir + "/EIN/" + e.path().filename().string());
    std::ifstream in(src + "/stroem.ini", std::ios::binary);
    std::ofstream out(dir + "/zephlo.ini", std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("eeps", 0) == 0) line = line.substr(0, 69) + closure;
        if (line.rfind("abbr", 0) == 0) line = line.substr(0, 69) + criterion;
        out << line << '\n';
    }
    out.close();
    RunResult r;
    test::in_folder(dir, [&] {
        r.status = run_model();
        if (r.status != 0) return;
        r.finite = read_finite_wind("AUS/strasse.zwu", r.time, r.time_limit);
        std::ifstream log("AUS/strasse.prs");
        std::string l;
        while (std::getline(log, l))
            if (l.find("Stationaritaetskriterium erreicht") != std::string::npos) r.stationary_message = true;
    });
    return r;
}

TEST(ExampleRun, BothClosuresReachStationarityAndTheTimeLimitStops) {
    for (char closure : {'e', 'k'}) {
        const RunResult r = run_example(closure, "s");
        ASSERT_EQ(r.status, 0) << closure;
        EXPECT_TRUE(r.finite) << closure;
        EXPECT_TRUE(r.stationary_message) << closure;
    }
    const RunResult r = run_example('e', "60");
    ASSERT_EQ(r.status, 0);
    EXPECT_TRUE(r.finite);
    EXPECT_EQ(r.time_limit, 60.0f);
    EXPECT_GE(r.time, 60.0f);
    EXPECT_LT(r.time, 65.0f);
}

}  // namespace
}  // namespace zephlo

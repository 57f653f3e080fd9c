// The example job (the flow runs of stroem.ini and stroemq.ini and the
// dispersion run of ausbr.ini on the delivered data) against stored SHA-256
// fingerprints of every result file. A change meant to leave the results bit
// for bit as they were must pass unchanged; a change of results on purpose
// updates tests/model/data/example_job.sha256 in the same commit (the failure
// prints the new content of that file; "sha256sum AUS/*" in the program
// folder of scripts/demo gives the same lines).
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "common/paths.h"
#include "dispersion_grid.h"
#include "flow_case.h"
#include "model/routines.h"
#include "sha256.h"

namespace zephlo {
namespace {

namespace fs = std::filesystem;

TEST(ExampleJob, ResultFilesMatchTheStoredFingerprints) {
    test::TempDir dir;
    fs::copy(fs::path(ZEPHLO_SOURCE_DIR) / "data" / "EIN", fs::path(dir.path()) / "EIN");
    fs::create_directory(fs::path(dir.path()) / "AUS");
    test::in_folder(dir.path(), [&] {
        for (const char* job : {"stroem.ini", "stroemq.ini", "ausbr.ini"}) {
            fs::copy_file(fs::path("EIN") / job, "zephlo.ini", fs::copy_options::overwrite_existing);
            testing::internal::CaptureStdout();
            const int status = run_model();
            testing::internal::GetCapturedStdout();
            ASSERT_EQ(status, 0) << job;
        }
    });

    // One line per result file, as sha256sum writes it, in name order.
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(fs::path(dir.path()) / "AUS")) names.insert(e.path().filename().string());
    std::string actual;
    for (const std::string& name : names)
        actual += test::sha256_hex(read_file(dir.file("AUS/" + name))) + "  AUS/" + name + "\n";

    const std::string stored_path = std::string(ZEPHLO_SOURCE_DIR) + "/tests/model/data/example_job.sha256";
    const std::string stored = read_file(stored_path);
    EXPECT_EQ(actual, stored) << "The example job's results differ from " << stored_path
                              << ". If the change is meant, replace that file's content with:\n"
                              << actual;
}

// The example job is neutral. Small flow runs in stable and unstable
// stratification, each closure once, cover the stratified paths of the inflow
// profile and the surface layer, against the fingerprints stored in
// tests/model/data/stratified_flow.sha256 (the failure prints the new content).
TEST(StratifiedFlowRuns, ResultFilesMatchTheStoredFingerprints) {
    struct Case {
        const char* name;
        float dtdz;  // K/100 m
        char closure;
    };
    const Case cases[] = {{"stable-e", 3.0f, 'e'}, {"stable-k", 3.0f, 'k'},
                          {"unstable-e", -3.0f, 'e'}, {"unstable-k", -3.0f, 'k'}};
    std::string actual;
    for (const Case& c : cases) {
        test::FlowLayout layout;
        layout.x = test::lines(0.0f, 5.0f, 10);
        layout.y = test::lines(0.0f, 5.0f, 10);
        layout.z = {0.0f, 1.0f, 2.0f, 4.0f, 7.0f, 11.0f, 16.0f, 23.0f, 33.0f, 50.0f};
        layout.rows.assign(10, std::vector<int>(10, 0));
        for (int r = 4; r <= 5; ++r)
            for (int col = 3; col <= 5; ++col) layout.rows[r][col] = 4;
        layout.winku = 250.0f;
        layout.uv0 = 2.0f;
        layout.dtdz = c.dtdz;
        layout.closure = c.closure;
        layout.abbr = "30";
        test::FlowCase fc(layout);
        test::in_folder(fc.dir(), [&] {
            testing::internal::CaptureStdout();
            const int status = run_model();
            testing::internal::GetCapturedStdout();
            ASSERT_EQ(status, 0) << c.name;
        });
        std::set<std::string> names;
        for (const auto& e : fs::directory_iterator(fs::path(fc.dir()) / "AUS")) names.insert(e.path().filename().string());
        for (const std::string& name : names)
            actual += test::sha256_hex(read_file(fc.dir() + "/AUS/" + name)) + "  " + c.name + "/" + name + "\n";
    }
    const std::string stored_path = std::string(ZEPHLO_SOURCE_DIR) + "/tests/model/data/stratified_flow.sha256";
    const std::string stored = file_exists(stored_path) ? read_file(stored_path) : std::string();
    EXPECT_EQ(actual, stored) << "The stratified flow runs' results differ from " << stored_path
                              << ". If the change is meant, replace that file's content with:\n"
                              << actual;
}

}  // namespace
}  // namespace zephlo

/*
 * Tests the record file layer. RecordWriter collects values into records between begin_record and
 * end_record, and the file on disk changes only on commit. RecordReader steps through records with
 * next_record and reads typed values inside the current one. It reports faults as FileError
 * messages that name the file and the record number. Files are reopened under a different letter
 * case than they were written with, and are still found. Each test works in a fresh temporary
 * directory.
 */
#include "common/record_file.h"

#include <gtest/gtest.h>

#include <bit>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>

#include "common/errors.h"
#include "common/paths.h"

using namespace zephlo;
namespace fs = std::filesystem;

namespace {

// SetUp makes a unique directory with mkdtemp and TearDown removes it with everything in it, so no
// test sees another's files.
class RecordFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/zephlo_rec_XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string dir_;
};

// Runs f and returns the FileError message, or "(no error)" when nothing is thrown; other
// exception types pass through to the test.
std::string error_of(const std::function<void()>& f) {
    try {
        f();
    } catch (const FileError& e) {
        return e.what();
    }
    return "(no error)";
}

}  // namespace

TEST_F(RecordFileTest, RoundTripIsBitExact) {
    // Compared as raw bits after the round trip, because NaN never equals itself and -0.0 equals
    // 0.0 as floats.
    const uint32_t bits[] = {
        0x80000000u,  // -0.0
        0x7fc12345u,  // quiet NaN with a payload
        0xffa00001u,  // signalling NaN, negative
        0x7f800000u,  // +inf
        0x00000001u,  // smallest denormal
        0x40490fd0u,  // 3.14159
    };
    const int32_t ints[] = {INT32_MIN, -1, 0, 1, INT32_MAX};
    const std::string path = dir_ + "/konf.zwu";
    RecordWriter w(path);
    w.begin_record();
    // put_text pads or cuts to the given width: "konf" becomes "konf    " and "abcdefghij" becomes
    // "abcd", so record 1 holds 8 + 4 = 12 bytes.
    w.put_text("konf", 8);
    w.put_text("abcdefghij", 4);
    w.end_record();
    w.begin_record();
    w.put_ints(ints, 5);
    for (uint32_t b : bits) w.put_real(std::bit_cast<float>(b));
    w.end_record();
    w.begin_record();  // an empty record
    w.end_record();
    w.commit();

    RecordReader r(dir_ + "/KONF.ZWU");
    r.next_record();
    EXPECT_EQ(r.record_number(), 1);
    EXPECT_EQ(r.remaining(), 12u);
    EXPECT_EQ(r.get_text(8), "konf    ");
    EXPECT_EQ(r.get_text(4), "abcd");
    r.next_record();
    int32_t back[5];
    r.get_ints(back, 5);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(back[i], ints[i]);
    for (uint32_t b : bits) EXPECT_EQ(std::bit_cast<uint32_t>(r.get_real()), b);
    EXPECT_EQ(r.remaining(), 0u);
    // The empty third record is still ahead, so the reader is not at the end until skip_record has
    // passed record 3.
    EXPECT_FALSE(r.at_end());
    r.skip_record();
    EXPECT_EQ(r.record_number(), 3);
    EXPECT_TRUE(r.at_end());

    // The frame: 4-byte little-endian length before and after the data.
    RecordWriter one(dir_ + "/one.bin");
    one.begin_record();
    one.put_int(0x01020304);
    one.put_real(1.0f);
    one.end_record();
    one.commit();
    // Length 8 = 4 bytes of int + 4 of float; 0x01020304 is stored as 04 03 02 01 and 1.0f
    // (0x3f800000) as 00 00 80 3f.
    const std::string expect("\x08\x00\x00\x00\x04\x03\x02\x01\x00\x00\x80\x3f\x08\x00\x00\x00", 16);
    EXPECT_EQ(read_file(dir_ + "/one.bin"), expect);
}

TEST_F(RecordFileTest, TruncatedAndBrokenFilesNameFileAndRecord) {
    // One framed record of 4 bytes holding the int 1; each tail then breaks record 2: a record cut
    // short, a cut length, or a trailing length that differs from the leading one.
    const std::string good("\x04\x00\x00\x00\x01\x00\x00\x00\x04\x00\x00\x00", 12);
    struct Case {
        std::string tail;  // bytes after one good record
        const char* what;
    } cases[] = {
        {std::string("\x08\x00\x00\x00\x01\x00\x00\x00\x02\x00", 10), "file ends inside the record"},
        {std::string("\x08\x00", 2), "file ends inside the record length"},
        {std::string("\x04\x00\x00\x00\x01\x00\x00\x00\x05\x00\x00\x00", 12), "broken record frame"},
        {std::string("\xff\xff\xff\xff\x00\x00", 6), "broken record frame"},
    };
    for (const auto& c : cases) {
        write_file_atomic(dir_ + "/bad.zwk", good + c.tail);
        RecordReader r(dir_ + "/bad.zwk");
        r.next_record();
        std::string msg = error_of([&] { r.next_record(); });
        EXPECT_NE(msg.find(dir_ + "/bad.zwk, record 2: "), std::string::npos) << msg;
        EXPECT_NE(msg.find(c.what), std::string::npos) << msg;
    }

    write_file_atomic(dir_ + "/short.zwk", good);
    RecordReader r(dir_ + "/short.zwk");
    r.next_record();
    EXPECT_EQ(r.get_int(), 1);
    // Record 1 holds only 4 bytes, so after get_int nothing is left for get_real.
    EXPECT_EQ(error_of([&] { r.get_real(); }), dir_ + "/short.zwk, record 1: record holds fewer values than expected");
    EXPECT_NE(error_of([&] { r.next_record(); }).find("record 2: unexpected end of file"), std::string::npos);
    EXPECT_THROW(RecordReader(dir_ + "/missing.zwk"), FileError);
}

TEST_F(RecordFileTest, CommitReplacesAtomically) {
    const std::string path = dir_ + "/konf.zwk";
    write_file_atomic(path, "old");
    {
        RecordWriter w(dir_ + "/KONF.ZWK");
        w.begin_record();
        w.put_int(7);
        w.end_record();
        // never committed: the old file stays
    }
    EXPECT_EQ(read_file(path), "old");
    RecordWriter w(dir_ + "/KONF.ZWK");
    w.begin_record();
    w.put_int(7);
    w.commit();  // closes the open record
    // 12 = 4 leading length + 4 int + 4 trailing length; the existing lowercase file was replaced,
    // not a second one made.
    EXPECT_EQ(fs::file_size(path), 12u);
    EXPECT_FALSE(fs::exists(dir_ + "/KONF.ZWK"));

    // The directory does not exist, yet the failure shows only at commit.
    RecordWriter bad(dir_ + "/missing/x.zwk");
    bad.begin_record();
    bad.end_record();
    EXPECT_THROW(bad.commit(), FileError);
}

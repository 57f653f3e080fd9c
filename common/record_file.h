#pragma once
// Sequential binary record files: every record is framed by its length in
// bytes as a 4-byte little-endian integer before and after the data. Values
// are little-endian 32-bit integers and IEEE single-precision reals.
#include <cstdint>
#include <string>
#include <vector>

namespace zephlo {

class RecordWriter {
public:
    // Collects records in memory; commit() writes them atomically to path.
    explicit RecordWriter(std::string path);
    // Room for a file of about this many bytes, so that a large file is not
    // moved from buffer to buffer as it grows.
    void reserve(size_t bytes) { data_.reserve(bytes); }
    void begin_record();
    void put_int(int32_t v);
    void put_real(float v);
    void put_text(const std::string& text, int length);  // blank padded / cut
    void put_ints(const int32_t* v, size_t n);
    void put_reals(const float* v, size_t n);
    void end_record();
    void commit();  // throws FileError; the old file stays on failure
    // Ends an open record and hands over the bytes collected, moved, not
    // copied, for a caller that writes them with other files as one set
    // (write_files_atomic); the writer is empty afterwards.
    std::string take();

private:
    std::string path_;
    std::string data_;
    size_t record_start_ = 0;
    bool open_ = false;
};

class RecordReader {
public:
    explicit RecordReader(const std::string& path);  // throws FileError
    // Reads the next record whole; throws FileError at end or on a broken frame.
    void next_record();
    // Skips the next record whole.
    void skip_record();
    bool at_end() const;
    int record_number() const;  // 1-based number of the current record
    // Items of the current record, in order; throw FileError when the record
    // is shorter than asked for.
    int32_t get_int();
    float get_real();
    std::string get_text(int length);
    void get_ints(int32_t* v, size_t n);
    void get_reals(float* v, size_t n);
    size_t remaining() const;  // bytes left in the current record
    const std::string& path() const { return path_; }

private:
    std::string path_;
    std::string data_;
    size_t pos_ = 0;          // read position in data_
    size_t rec_begin_ = 0, rec_end_ = 0, rec_pos_ = 0;
    int record_ = 0;
};

}  // namespace zephlo

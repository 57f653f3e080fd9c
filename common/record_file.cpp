/*
 * Writes and reads files of framed records. Each record's bytes sit between two copies of their
 * length, stored as 4-byte little-endian words. `RecordWriter` builds the whole file in memory:
 * `begin_record` reserves the leading length, `end_record` fills it in and adds the trailing copy,
 * and `commit` or `take` closes any open record first. `RecordReader` reads the whole file at
 * once. `next_record` checks each frame before `get_int`, `get_real` and `get_text` take values in
 * order from inside it.
 */
#include "common/record_file.h"

#include <bit>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <utility>

#include "common/errors.h"
#include "common/paths.h"

namespace zephlo {

namespace {

// Byte order is fixed whatever the host's order is: 0x01020304 is stored as 04 03 02 01.
void append_u32(std::string& out, uint32_t v) {
    char b[4] = {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF),
                 static_cast<char>((v >> 16) & 0xFF), static_cast<char>((v >> 24) & 0xFF)};
    out.append(b, 4);
}

// Overwrites four bytes already in `out`, the placeholder left by `begin_record`.
void store_u32(std::string& out, size_t at, uint32_t v) {
    out[at] = static_cast<char>(v & 0xFF);
    out[at + 1] = static_cast<char>((v >> 8) & 0xFF);
    out[at + 2] = static_cast<char>((v >> 16) & 0xFF);
    out[at + 3] = static_cast<char>((v >> 24) & 0xFF);
}

// Callers make sure `at + 4` does not pass the end of `in`.
uint32_t load_u32(const std::string& in, size_t at) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(in.data() + at);
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

}  // namespace

// ---------------------------------------------------------------- writer

RecordWriter::RecordWriter(std::string path) : path_(std::move(path)) {}

// Opening a record while one is open closes the first, so no value falls outside a frame.
void RecordWriter::begin_record() {
    if (open_) end_record();
    record_start_ = data_.size();
    append_u32(data_, 0);  // length, filled in by end_record()
    open_ = true;
}

void RecordWriter::put_int(int32_t v) {
    if (!open_) throw std::logic_error("RecordWriter: value outside a record");
    // Negative values are kept as two's complement, so -1 is stored as FF FF FF FF and reads back
    // as -1.
    append_u32(data_, static_cast<uint32_t>(v));
}

void RecordWriter::put_real(float v) {
    if (!open_) throw std::logic_error("RecordWriter: value outside a record");
    // The float's exact bit pattern is stored, and `get_real` restores it unchanged.
    append_u32(data_, std::bit_cast<uint32_t>(v));
}

void RecordWriter::put_text(const std::string& text, int length) {
    if (!open_) throw std::logic_error("RecordWriter: value outside a record");
    // A length of zero or less writes nothing, but a call outside a record still throws.
    if (length <= 0) return;
    // The field is fixed width: "AB" with length 4 becomes "AB  ", and "ABCDEF" becomes "ABCD".
    std::string field = text.substr(0, static_cast<size_t>(length));
    field.resize(static_cast<size_t>(length), ' ');
    data_ += field;
}

void RecordWriter::put_ints(const int32_t* v, size_t n) {
    for (size_t i = 0; i < n; ++i) put_int(v[i]);
}

void RecordWriter::put_reals(const float* v, size_t n) {
    for (size_t i = 0; i < n; ++i) put_real(v[i]);
}

void RecordWriter::end_record() {
    if (!open_) throw std::logic_error("RecordWriter: end_record without begin_record");
    // The leading length word is not counted: a record of two ints grows `data_` by 12 and gets
    // length 8.
    size_t length = data_.size() - record_start_ - 4;
    // Capped at the int32 maximum, the same limit `next_record` accepts.
    if (length > static_cast<size_t>(std::numeric_limits<int32_t>::max()))
        throw FileError(path_ + ": record too long for its length field");
    store_u32(data_, record_start_, static_cast<uint32_t>(length));
    // The trailing copy lets the reader check that the frame ends where its length says.
    append_u32(data_, static_cast<uint32_t>(length));
    open_ = false;
}

void RecordWriter::commit() {
    if (open_) end_record();
    write_file_atomic(path_, data_);
}

std::string RecordWriter::take() {
    if (open_) end_record();
    // After the move `data_` is valid but unspecified. Clearing it leaves the writer empty and
    // ready for new records.
    std::string data = std::move(data_);
    data_.clear();
    record_start_ = 0;
    return data;
}

// ---------------------------------------------------------------- reader

RecordReader::RecordReader(const std::string& path) : path_(path), data_(read_file(path)) {}

void RecordReader::next_record() {
    // The record number is only stored once every check has passed, so a throw leaves the reader
    // where it was.
    const int number = record_ + 1;
    auto where = [&] { return path_ + ", record " + std::to_string(number) + ": "; };
    if (pos_ >= data_.size())
        throw FileError(where() + "unexpected end of file (the file holds " + std::to_string(record_) +
                        " records)");
    // Compares by subtraction, which cannot wrap, since `pos_` is below the size here.
    if (data_.size() - pos_ < 4)
        throw FileError(where() + "file ends inside the record length (truncated file)");
    uint32_t length = load_u32(data_, pos_);
    if (length > static_cast<uint32_t>(std::numeric_limits<int32_t>::max()))
        throw FileError(where() + "invalid record length (broken record frame)");
    size_t begin = pos_ + 4;
    // The payload and its trailing length must both fit. With length 8 at `pos_` 0, the file needs
    // at least 16 bytes.
    if (data_.size() - begin < static_cast<size_t>(length) + 4)
        throw FileError(where() + "file ends inside the record (truncated file)");
    size_t end = begin + length;
    if (load_u32(data_, end) != length)
        throw FileError(where() + "record lengths before and after the record differ (broken record frame)");
    rec_begin_ = begin;
    rec_end_ = end;
    rec_pos_ = begin;
    // The next frame starts just after the trailing length.
    pos_ = end + 4;
    record_ = number;
}

// Skipping runs the same frame checks; the record's values are simply left unread.
void RecordReader::skip_record() { next_record(); }

bool RecordReader::at_end() const { return pos_ >= data_.size(); }

int RecordReader::record_number() const { return record_; }

size_t RecordReader::remaining() const { return rec_end_ - rec_pos_; }

int32_t RecordReader::get_int() {
    if (remaining() < 4)
        throw FileError(path_ + ", record " + std::to_string(record_) +
                        ": record holds fewer values than expected");
    uint32_t v = load_u32(data_, rec_pos_);
    rec_pos_ += 4;
    return static_cast<int32_t>(v);
}

float RecordReader::get_real() {
    if (remaining() < 4)
        throw FileError(path_ + ", record " + std::to_string(record_) +
                        ": record holds fewer values than expected");
    uint32_t v = load_u32(data_, rec_pos_);
    rec_pos_ += 4;
    return std::bit_cast<float>(v);
}

std::string RecordReader::get_text(int length) {
    // A negative length reads nothing and returns an empty string.
    if (length < 0) length = 0;
    if (remaining() < static_cast<size_t>(length))
        throw FileError(path_ + ", record " + std::to_string(record_) +
                        ": record holds fewer values than expected");
    // Text comes back as stored, with any space padding from `put_text` left in.
    std::string text = data_.substr(rec_pos_, static_cast<size_t>(length));
    rec_pos_ += static_cast<size_t>(length);
    return text;
}

void RecordReader::get_ints(int32_t* v, size_t n) {
    // The whole count is checked before anything is read, so a short record fills none of `v`.
    // Dividing avoids overflow in `n * 4`.
    if (remaining() / 4 < n)
        throw FileError(path_ + ", record " + std::to_string(record_) +
                        ": record holds fewer values than expected");
    for (size_t i = 0; i < n; ++i) v[i] = get_int();
}

void RecordReader::get_reals(float* v, size_t n) {
    if (remaining() / 4 < n)
        throw FileError(path_ + ", record " + std::to_string(record_) +
                        ": record holds fewer values than expected");
    for (size_t i = 0; i < n; ++i) v[i] = get_real();
}

}  // namespace zephlo

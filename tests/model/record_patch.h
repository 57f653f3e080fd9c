#pragma once
// Changes one 4-byte item of a record file in place, to make a damaged copy
// of a result: record and item are 1-based, the item counted in 4-byte
// values from the start of the record.
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>

#include "common/paths.h"

namespace zephlo::test {

// The offset of record `record` (1-based) in the bytes of a record file: its
// leading length word.
inline size_t record_start(const std::string& data, int record) {
    size_t pos = 0;
    for (int r = 1; r < record; ++r) {
        if (pos + 4 > data.size()) break;
        uint32_t len = 0;
        std::memcpy(&len, data.data() + pos, 4);  // little-endian host
        pos += 8 + len;
    }
    if (pos + 4 > data.size()) throw std::out_of_range("no such record");
    return pos;
}

// Overwrites item `item` (1-based, as the model's messages count) of record
// `record` (1-based) with the 4 bytes at value4.
inline void patch_record(const std::string& path, int record, int item, const void* value4) {
    std::string data = read_file(path);
    const size_t pos = record_start(data, record);
    uint32_t len = 0;
    std::memcpy(&len, data.data() + pos, 4);
    if (item < 1 || 4 * static_cast<size_t>(item) > len) throw std::out_of_range("no such item in the record");
    std::memcpy(data.data() + pos + 4 + 4 * static_cast<size_t>(item - 1), value4, 4);
    write_file_atomic(path, data);
}

// Appends the 4 bytes at value4 to record `record` (1-based) and adjusts both
// of its length words: a record one value longer than it should be, framed
// soundly, so that only a reader that knows the record's length refuses it.
inline void lengthen_record(const std::string& path, int record, const void* value4) {
    std::string data = read_file(path);
    const size_t pos = record_start(data, record);
    uint32_t len = 0;
    std::memcpy(&len, data.data() + pos, 4);
    const uint32_t longer = len + 4;
    std::memcpy(data.data() + pos, &longer, 4);
    std::memcpy(data.data() + pos + 4 + len, &longer, 4);  // the trailing length word
    data.insert(pos + 4 + len, static_cast<const char*>(value4), 4);
    write_file_atomic(path, data);
}

// Overwrites the text field of `length` bytes at the start of record
// `record` (1-based) with `text`, padded with `pad` or cut to the field: a
// name record as another writer could have written it.
inline void patch_text(const std::string& path, int record, const std::string& text, size_t length, char pad = ' ') {
    std::string data = read_file(path);
    const size_t pos = record_start(data, record);
    uint32_t len = 0;
    std::memcpy(&len, data.data() + pos, 4);
    if (length > len) throw std::out_of_range("the field is longer than the record");
    std::string field = text.substr(0, length);
    field.resize(length, pad);
    data.replace(pos + 4, length, field);
    write_file_atomic(path, data);
}

inline void patch_int(const std::string& path, int record, int item, int32_t v) { patch_record(path, record, item, &v); }
inline void patch_real(const std::string& path, int record, int item, float v) { patch_record(path, record, item, &v); }

// Sets every cell of the top layer (k = nk - 1) of the concentration field of
// a concentration result (record 10) to `value`, in one write; the grid sizes
// are read from the file's record 2.
inline void fill_top_layer(const std::string& path, float value) {
    std::string data = read_file(path);
    int32_t n[3];
    std::memcpy(n, data.data() + record_start(data, 2) + 4, sizeof n);
    const size_t ni = static_cast<size_t>(n[0]), nj = static_cast<size_t>(n[1]), nk = static_cast<size_t>(n[2]);
    const size_t layer = (ni - 1) * (nj - 1);
    const size_t top = record_start(data, 10) + 4 + 4 * layer * (nk - 2);
    for (size_t m = 0; m < layer; ++m) std::memcpy(data.data() + top + 4 * m, &value, 4);
    write_file_atomic(path, data);
}

}  // namespace zephlo::test

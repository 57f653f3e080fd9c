#pragma once
// List-directed reading of text files: values separated by blanks or commas.
// Each read statement starts on a new line; when it needs more values than
// the line holds it continues on the following lines; values left on the last
// line it touched are skipped. Independent of the process locale.
// Separators are blanks, tabs and commas (a run of them counts as one; there
// are no null values); a slash is an ordinary character, so paths read as
// words. Lines may end with CR LF. A read_* without begin() opens a new
// statement itself; begin() always moves to the next line, so an empty
// statement skips a line, as an empty Fortran READ does.
#include <string>
#include <vector>

namespace zephlo {

class ListReader {
public:
    // Opens the file (any case); throws FileError when it cannot be read.
    explicit ListReader(const std::string& path);
    // Reads from text already in memory; name is used in messages.
    ListReader(const std::string& name, const std::string& text);

    // Begins a new read statement at the next unread line.
    void begin();
    // Values of the current statement (continuing on further lines as needed).
    // Throw FileError naming file, line and what was expected, also at end of file.
    int read_int();
    float read_real();
    double read_double();
    std::string read_word();
    // Convenience: a whole statement of n values.
    std::vector<float> read_reals(int n);
    std::vector<int> read_ints(int n);

    // Raw access to the next whole line (the rest of the current one is dropped).
    bool read_line(std::string& line);  // false at end of file
    bool at_end() const;                // no further line
    int line_number() const;            // 1-based number of the line last touched
    const std::string& name() const;

private:
    std::string name_;
    std::vector<std::string> lines_;
    int next_line_ = 0;   // index of the next unread line
    int cur_line_ = -1;   // index of the line being read
    size_t pos_ = 0;      // position in the current line
    bool in_statement_ = false;  // a read statement is open
    bool next_token(std::string& token, const char* expected);
    [[noreturn]] void fail(const std::string& expected, const std::string& found) const;
};

// Locale-independent number parsing of a whole text (leading/trailing blanks
// allowed). Fortran forms such as "1.5E+03", "1.5D3", ".5", "5." are accepted.
// parse_int takes only integer forms ("3.0" is not an integer). A real that
// underflows gives zero; one beyond the range of the type is rejected.
bool parse_int(const std::string& text, long long& value);
bool parse_real(const std::string& text, double& value);
bool parse_real(const std::string& text, float& value);

// True when the text is a real as parse_real reads it whose digits are all
// zero ("0", "-0.", ".000E+05"): an exact zero as written. A number that reads
// as zero only because it lies below the smallest value of the type ("1e-46"
// in single precision, "1e-300", "0." followed by 49 zeros and a 1) is not.
bool written_as_zero(const std::string& text);

}  // namespace zephlo

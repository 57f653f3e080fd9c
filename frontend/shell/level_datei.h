#pragma once
// The level files of the converters (cslice32: concentrations, wslice32:
// winds), read by the graphics window and by the statistics through this one
// reader, by the rule the converters write them:
//
// - Every line ends in LF, or in CR LF as a file of another system has it; a
//   file that ends inside a line (text after the last line end) is cut short.
// - A concentration level file begins with a header line whose first field is
//   the substance (one word without control characters); the value after it
//   is not used. A wind level file has no header.
// - Every further line that holds more than blanks is the line of one cell:
//   the cell i, j (integers) and then the values (numbers that single
//   precision holds), each a field of its own, fields separated by blanks.
//   Further fields are not used. Lines of blanks only are passed over.
// - A tab, a CR within a line or any other control character (0x00 to 0x1f,
//   0x7f) is no separator and belongs to no field the converters write: the
//   line is refused.
//
// A line that breaks the rule throws LevelZeilenFehler, whose what() names
// the file and the line and says what was expected and found ("~K101500.~00,
// Zeile 4: Zahl für die Konzentration erwartet, gefunden '1.0E+00\x09'").
#include "common/errors.h"

#include <initializer_list>
#include <string>
#include <vector>

namespace zephlo {

class LevelZeilenFehler : public FileError {
public:
    LevelZeilenFehler(const std::string& datei, std::string grund)
        : FileError(datei + ", " + grund), grund_(std::move(grund)) {}
    // The reason without the file name: "Zeile 4: ... erwartet, gefunden ...".
    const std::string& grund() const { return grund_; }

private:
    std::string grund_;
};

class TLevelDatei {
public:
    // Reads the file; throws FileError when it cannot be read.
    explicit TLevelDatei(const std::string& name);

    // The header line of a concentration level file: returns its substance.
    std::string LiesKopf();

    // The next cell line: i, j and one value for each name in `werte` into
    // wert[0], wert[1], ... False at the end of the file.
    bool LiesZelle(int& i, int& j, std::initializer_list<const char*> werte, double* wert);

private:
    // The next line without its line end; false at the end of the file.
    bool LiesZeile(std::string& zeile);
    [[noreturn]] void Fehler(const std::string& grund) const;

    std::string name_;
    std::string text_;
    size_t pos_ = 0;
    int zeile_ = 0;  // number of the line read last
    // The line read last and its fields, kept so that their room serves
    // every line.
    std::string zeile_text_;
    std::vector<std::string> felder_;
};

}  // namespace zephlo

/*
 * Checks IniFile, the reader and writer of sectioned key=value files, on files written into a new
 * temporary folder for each test. Lookups of file, section and key names ignore case, and only the
 * first copy of a section is used. CR, LF and CRLF line ends all parse, and writes keep the file's
 * own line end. Written changes go to disk at once, or only at update_file in deferred mode. A
 * missing file yields the defaults and is not created.
 */
#include "common/ini_file.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "common/errors.h"
#include "common/paths.h"

using namespace zephlo;
namespace fs = std::filesystem;

namespace {

class IniFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the six X's with a unique name, creates the folder and returns nullptr
        // on failure. The ASSERT then ends SetUp, so no test body runs with an empty dir_.
        char tmpl[] = "/tmp/zephlo_ini_XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
    }
    // Removes the folder with every file a test wrote into it.
    void TearDown() override { fs::remove_all(dir_); }
    std::string dir_;
};

// Holds a comment line, blanks around a key and its value, a value with commas and double blanks,
// an empty value, a line without '=', a Latin-1 byte and a blank line. It ends with a second
// Anstroemung section whose value 99 must never be returned.
const char* const kLog =
    "; Lauf vom 1.2.2024\r\n"
    "[Anstroemung]\r\n"
    "  Anemometerhoehe = 10.0 \r\n"
    "Pfad=C:\\Zephlo\\EIN\\, mit  Blanks ,\r\n"
    "Leer=\r\n"
    "kein Schluessel\r\n"
    "Name=M\xFC" "ller\r\n"
    "\r\n"
    "[Konfiguration]\r\n"
    "x0=3500000.0\r\n"
    "[anstroemung]\r\n"
    "Anemometerhoehe=99\r\n";

}  // namespace

TEST_F(IniFileTest, ReadsWithoutRegardToCaseAndKeepsValues) {
    write_file_atomic(dir_ + "/lauf.log", kLog);
    // The file was written as lauf.log, so it is found although the name differs in case.
    IniFile ini(dir_ + "/LAUF.LOG");
    EXPECT_EQ(ini.read_string("ANSTROEMUNG", "anemometerhoehe", "x"), "10.0");  // first section counts
    EXPECT_EQ(ini.read_string("Anstroemung", "PFAD", ""), "C:\\Zephlo\\EIN\\, mit  Blanks ,");
    EXPECT_EQ(ini.read_string("Anstroemung", "Leer", "def"), "");
    EXPECT_EQ(ini.read_string("Anstroemung", "Name", ""), "M\xFC" "ller");  // Latin-1 bytes unchanged
    EXPECT_EQ(ini.read_string("Anstroemung", "kein Schluessel", "def"), "def");
    EXPECT_EQ(ini.read_string("Konfiguration", "y0", "def"), "def");
    EXPECT_EQ(ini.read_string("Fehlt", "x0", "def"), "def");
    EXPECT_TRUE(ini.value_exists("anstroemung", "LEER"));
    EXPECT_FALSE(ini.value_exists("Konfiguration", "Leer"));
    EXPECT_TRUE(ini.section_exists("KONFIGURATION"));
    EXPECT_FALSE(ini.section_exists("Fehlt"));
    // Lists only keys of the first copy, in file order and in their written case; the line without
    // '=' is not a key.
    EXPECT_EQ(ini.read_section("anstroemung"),
              (std::vector<std::string>{"Anemometerhoehe", "Pfad", "Leer", "Name"}));
    // The second copy of Anstroemung, spelled in other case, is not listed again.
    EXPECT_EQ(ini.read_sections(), (std::vector<std::string>{"Anstroemung", "Konfiguration"}));

    IniFile missing(dir_ + "/none.ini");
    EXPECT_EQ(missing.read_string("a", "b", "def"), "def");
    EXPECT_EQ(missing.read_integer("a", "b", 42), 42);
    EXPECT_TRUE(missing.read_bool("a", "b", true));
    EXPECT_TRUE(missing.read_sections().empty());
    EXPECT_FALSE(fs::exists(dir_ + "/none.ini"));  // reading creates nothing
}

TEST_F(IniFileTest, CrLfAndLoneCrEndLines) {
    // The same log with each kind of line end (and a mixture): every key is
    // found, and a written key gets the file's own line end.
    const std::string base = kLog;
    struct Case {
        const char* name;
        std::string eol;
    } cases[] = {{"crlf", "\r\n"}, {"lf", "\n"}, {"cr", "\r"}};
    for (const Case& c : cases) {
        std::string text;
        // Splits kLog at each CRLF and joins the pieces with the case's line end; pos = end + 2
        // skips both characters of the CRLF. Since kLog ends in CRLF, no text is lost when find
        // returns npos.
        for (size_t pos = 0;;) {
            const size_t end = base.find("\r\n", pos);
            if (end == std::string::npos) break;
            text += base.substr(pos, end - pos) + c.eol;
            pos = end + 2;
        }
        const std::string path = dir_ + "/" + c.name + ".log";
        write_file_atomic(path, text);
        IniFile ini(path);
        EXPECT_EQ(ini.read_string("Anstroemung", "Anemometerhoehe", "x"), "10.0") << c.name;
        EXPECT_EQ(ini.read_string("Anstroemung", "Name", ""), "M\xFC" "ller") << c.name;
        EXPECT_EQ(ini.read_string("Konfiguration", "x0", "def"), "3500000.0") << c.name;
        EXPECT_EQ(ini.read_sections(), (std::vector<std::string>{"Anstroemung", "Konfiguration"})) << c.name;
        ini.write_string("Ausgabedatei", "Winkel0", "k_0");
        // A new section is appended after the existing text, with both of its lines ending in
        // c.eol.
        EXPECT_EQ(read_file(path), text + "[Ausgabedatei]" + c.eol + "Winkel0=k_0" + c.eol) << c.name;
    }
    // The "\r\r" gives an empty line before [B], and the last line has no line end.
    write_file_atomic(dir_ + "/mixed.ini", "[A]\rx=1\r\ny=2\nz=3\r\r[B]\rw=4");
    IniFile mixed(dir_ + "/mixed.ini");
    EXPECT_EQ(mixed.read_string("A", "x", ""), "1");
    EXPECT_EQ(mixed.read_string("A", "y", ""), "2");
    EXPECT_EQ(mixed.read_string("A", "z", ""), "3");
    EXPECT_EQ(mixed.read_string("B", "w", ""), "4");
}

TEST_F(IniFileTest, IntegersAndBooleans) {
    struct Case {
        const char* text;
        // Per these cases, the integer is a sign and digits or a 0x number up to the first other
        // character, or the default when no digit is read or long overflows. The boolean is false
        // only for a value that reads as 0.
        long integer;  // with default -99
        bool boolean;  // with default true
    } cases[] = {
        {"12", 12, true},  {" -7 ", -7, true}, {"0x1F", 31, true}, {"0X1f", 31, true},
        {"12abc", 12, true}, {"3.5", 3, true}, {"+4", 4, true},   {"0", 0, false},
        {"00", 0, false},  {"abc", -99, true}, {"", -99, true},    {"ja", -99, true},
        {"true", -99, true}, {"-", -99, true}, {"99999999999999999999999", -99, true},
    };
    IniFile ini(dir_ + "/z.ini");
    ini.set_deferred(true);
    for (const auto& c : cases) {
        ini.write_string("S", "k", c.text);
        EXPECT_EQ(ini.read_integer("s", "K", -99), c.integer) << "'" << c.text << "'";
        EXPECT_EQ(ini.read_bool("s", "K", true), c.boolean) << "'" << c.text << "'";
    }
    ini.write_string("S", "k", "abc");
    EXPECT_FALSE(ini.read_bool("S", "k", false));
    ini.write_bool("S", "b", true);
    ini.write_integer("S", "i", -123);
    EXPECT_EQ(ini.read_string("S", "b", ""), "1");
    EXPECT_EQ(ini.read_string("S", "i", ""), "-123");
    EXPECT_FALSE(fs::exists(dir_ + "/z.ini"));  // deferred: nothing written yet
    ini.update_file();
    // A new file gets CRLF line ends, and the repeated writes of k replaced its one line.
    EXPECT_EQ(read_file(dir_ + "/z.ini"), "[S]\r\nk=abc\r\nb=1\r\ni=-123\r\n");
}

TEST_F(IniFileTest, WritingKeepsEveryOtherLine) {
    write_file_atomic(dir_ + "/Lauf.LOG", kLog);
    IniFile ini(dir_ + "/lauf.log");
    ini.write_string("ANSTROEMUNG", "anemometerhoehe", "12.5");  // existing key, other case
    ini.write_string("Anstroemung", "Stabilitaet", "0.0");       // new key: end of its section
    ini.write_string("Ausgabedatei", "Winkel270", "konf_270");   // new section: end of file
    ini.delete_key("anstroemung", "leer");
    std::string expect = kLog;
    // 25 is the length of the old line's text: a rewritten key loses the blanks around its name
    // and value, and the second copy's key stays as it was.
    expect.replace(expect.find("  Anemometerhoehe = 10.0 "), 25, "Anemometerhoehe=12.5");
    expect.replace(expect.find("Leer=\r\n"), 7, "");
    // The + 2 places the new key after the section's last key line, before the blank line.
    expect.insert(expect.find("\r\n\r\n[Konfiguration]") + 2, "Stabilitaet=0.0\r\n");
    expect += "[Ausgabedatei]\r\nWinkel270=konf_270\r\n";
    EXPECT_EQ(read_file(dir_ + "/Lauf.LOG"), expect);  // written at once, same file
    // The write goes to the existing file under its own name; no file with the case of the
    // instance's path is made.
    EXPECT_FALSE(fs::exists(dir_ + "/lauf.log"));

    // Another instance sees the changes; erasing removes every copy of the section.
    IniFile again(dir_ + "/LAUF.log");
    EXPECT_EQ(again.read_string("Anstroemung", "Stabilitaet", ""), "0.0");
    // Both copies of the section go, with all their keys; the comment line stays.
    again.erase_section("ANSTROEMUNG");
    EXPECT_EQ(again.read_sections(), (std::vector<std::string>{"Konfiguration", "Ausgabedatei"}));
    EXPECT_EQ(read_file(dir_ + "/Lauf.LOG"),
              "; Lauf vom 1.2.2024\r\n[Konfiguration]\r\nx0=3500000.0\r\n"
              "[Ausgabedatei]\r\nWinkel270=konf_270\r\n");

    // Files with LF line ends keep them; a value cannot break a line.
    write_file_atomic(dir_ + "/lf.ini", "[A]\nx=1\n");
    IniFile lf(dir_ + "/lf.ini");
    lf.write_string("a", "y", "two\nlines");
    EXPECT_EQ(read_file(dir_ + "/lf.ini"), "[A]\nx=1\ny=two lines\n");
}

TEST_F(IniFileTest, WriteErrorsAreReported) {
    IniFile ini(dir_ + "/missing/z.ini");
    EXPECT_THROW(ini.write_string("S", "k", "v"), FileError);
    // The throw happens after the change was made in memory.
    EXPECT_EQ(ini.read_string("S", "k", ""), "v");  // memory holds the change

    // A file that exists but cannot be read is not overwritten; the German
    // text says why. (/proc/self/mem is a file whose first page reads as an
    // input/output error, for root as well.)
    IniFile unlesbar("/proc/self/mem");
    try {
        unlesbar.write_string("S", "k", "v");
        ADD_FAILURE() << "no error";
    } catch (const FileError& e) {
        const std::string text = e.german();
        EXPECT_EQ(text.rfind("Die Datei /proc/self/mem kann nicht gelesen werden: ", 0), 0u) << text;
        const std::string schluss = ". Die Datei wird nicht \xC3\xBC" "berschrieben.";
        EXPECT_TRUE(text.size() > schluss.size() && text.compare(text.size() - schluss.size(), schluss.size(), schluss) == 0)
            << text;
    }
}

// Control parameters: the control-file writer and reader for the four run
// kinds, the reader's rules for partial files, the session-log echo and the
// per-direction prefixes of a series.
#include "common/errors.h"
#include "common/paths.h"
#include "harness/gui_harness.h"
#include "harness/parameter_files.h"
#include "shell/laeufe.h"
#include "shell/platform.h"
#include "shell/steuerparameter.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <functional>

namespace zephlo {
namespace {

TSteuerParameter record(const char* modell, int istart) {
    TSteuerParameter p;
    p.Modell = QString::fromLatin1(modell);
    p.KonfigurationsPrefix = QStringLiteral("quellen");
    p.istart = istart;
    p.isteps = 250;
    p.z0ein = 15;
    p.zanem = 12.5L;
    p.uv0 = 3.25L;
    p.winku = 270.5L;
    p.dtdz = -0.75L;
    p.eeps = QStringLiteral("k");
    p.abbr = QStringLiteral("600");
    p.nik = 2;
    p.AusgabePrefix = QStringLiteral("aus1");
    p.WindfeldPrefix = QStringLiteral("wind1");
    p.KonzentrationsPrefix = QStringLiteral("konz1");
    return p;
}

// A record whose fields differ from every written value: a field that the
// reader must not touch keeps its sentinel.
TSteuerParameter sentinel() {
    TSteuerParameter p;
    p.Modell = p.KonfigurationsPrefix = p.eeps = p.abbr = QStringLiteral("?");
    p.AusgabePrefix = p.WindfeldPrefix = p.KonzentrationsPrefix = QStringLiteral("?");
    p.istart = p.isteps = p.nik = -7;
    p.z0ein = p.zanem = p.uv0 = p.winku = p.dtdz = -7;
    return p;
}

QStringList labels(const QStringList& lines) {
    QStringList out;
    for (const QString& line : lines) out << line.left(6).trimmed();
    return out;
}

TEST(Steuerparameter, WriterAndReaderForTheFourRunKinds) {
    struct Case {
        const char* modell;
        int istart;
        QStringList valueLines;  // first word of each value line
    };
    const Case cases[] = {
        {"s", 1, {"Steuer", "Konfig", "istart", "isteps", "z0ein", "zanem", "uv0", "winku", "dtdz", "eeps", "abbr", "Ausgab"}},
        {"s", 0, {"Steuer", "Konfig", "istart", "isteps", "abbr", "Ausgab", "Binaer"}},
        {"a", 1, {"Steuer", "Konfig", "istart", "isteps", "abbr", "nik", "Ausgab", "Binaer"}},
        {"a", 0, {"Steuer", "Konfig", "istart", "isteps", "abbr", "nik", "Ausgab", "Binaer", "Binaer"}},
    };
    test::FrontEndEnvironment env;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.modell) + std::to_string(c.istart));
        const TSteuerParameter p = record(c.modell, c.istart);
        const QString file = env.path(QStringLiteral("EIN/test.ini"));
        SchreibeSteuerparameterdatei(p, file);
        const std::string bytes = env.readFile(file);
        const QStringList lines = L1(bytes).split(QLatin1Char('\n'));
        ASSERT_EQ(lines.size(), 2 + c.valueLines.size() + 4 + 1);  // last: after the final line end
        EXPECT_EQ(bytes.substr(0, 39), std::string("Steuerparameterdatei f\xfcr Modell ZEPHLO\n"));
        EXPECT_TRUE(lines[1].startsWith(QStringLiteral("Erzeugt am: ")));
        const QStringList values = lines.mid(2, c.valueLines.size());
        EXPECT_EQ(labels(values).join(' ').replace(QStringLiteral("Steuer"), QString()),
                  c.valueLines.join(' ').replace(QStringLiteral("Steuer"), QString()));
        for (const QString& line : values) {
            EXPECT_EQ(line[68], QLatin1Char(' ')) << line.toStdString();
            EXPECT_NE(line[69], QLatin1Char(' ')) << line.toStdString();  // the value starts in column 70
        }
        EXPECT_EQ(lines.mid(2 + c.valueLines.size(), 4),
                  QStringList({" ", " ", "Bei Aenderung der Voreinstellungen darauf achten,",
                               "dass die einzelnen Werte immer in der 70. Spalte beginnen!           ^"}));
        EXPECT_EQ(lines.last(), QString());

        TSteuerParameter back = sentinel();
        LeseSteuerparameterdatei(file, back);
        TSteuerParameter expected = p;
        const TSteuerParameter s = sentinel();
        if (!p.NeuerStroemungslauf()) {
            expected.z0ein = s.z0ein, expected.zanem = s.zanem, expected.uv0 = s.uv0;
            expected.winku = s.winku, expected.dtdz = s.dtdz, expected.eeps = s.eeps;
        }
        if (p.Stroemung()) expected.nik = s.nik;
        if (!p.MitWindfeld()) expected.WindfeldPrefix = s.WindfeldPrefix;
        if (!p.MitKonzentration()) expected.KonzentrationsPrefix = s.KonzentrationsPrefix;
        EXPECT_EQ(back, expected);
    }
}

TEST(Steuerparameter, NumberFormatsAndStationarity) {
    TSteuerParameter p = DefaultStroemungsWerte();
    p.abbr = QStringLiteral("s    ");  // as the dialog stores it
    p.z0ein = 12.6L;
    p.zanem = 7.25L;
    p.uv0 = 1.005L;
    const QStringList lines = SteuerparameterZeilen(p, QStringLiteral("now"));
    auto value = [&lines](const char* label) {
        for (const QString& line : lines)
            if (line.startsWith(QLatin1String(label))) return line.mid(69);
        return QStringLiteral("<missing>");
    };
    EXPECT_EQ(value("abbr"), QStringLiteral("s"));
    EXPECT_EQ(value("z0ein"), QStringLiteral("13"));
    EXPECT_EQ(value("zanem"), QStringLiteral("7.3"));
    EXPECT_EQ(value("winku"), QStringLiteral("5.00"));
    EXPECT_EQ(value("dtdz"), QStringLiteral("0.00"));
    EXPECT_EQ(value("Ausgabedateien"), QStringLiteral("stroem"));
}

TEST(Steuerparameter, ReaderOfDeliveredAndPartialFiles) {
    test::FrontEndEnvironment env;
    const std::string stroem = read_file(ZEPHLO_SOURCE_DIR "/data/EIN/stroem.ini");
    TSteuerParameter p = sentinel();
    LeseSteuerparameter(L1(stroem).split('\n'), p, QStringLiteral("stroem.ini"));
    EXPECT_EQ(p.Modell, QStringLiteral("s"));
    EXPECT_EQ(p.KonfigurationsPrefix, QStringLiteral("strasse"));
    EXPECT_EQ(p.isteps, 500);
    EXPECT_EQ(p.winku, 270);
    EXPECT_EQ(p.AusgabePrefix, QStringLiteral("strasse"));
    EXPECT_EQ(p.WindfeldPrefix, QStringLiteral("?"));

    // A roughness below 1 cm becomes 1; CR LF line ends read the same.
    std::string crlf;
    for (char c : test::WithValue(stroem, "z0ein", "0.5")) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    env.writeFile("EIN/crlf.ini", crlf);
    p = sentinel();
    LeseSteuerparameterdatei(env.path("EIN/crlf.ini"), p);
    EXPECT_EQ(p.z0ein, 1);
    EXPECT_EQ(p.eeps, QStringLiteral("e"));
    EXPECT_EQ(p.AusgabePrefix, QStringLiteral("strasse"));

    // A follow-up dispersion file has every line the reader knows.
    p = sentinel();
    LeseSteuerparameter(L1(test::FollowUpDispersionFile()).split('\n'), p, QStringLiteral("folge.ini"));
    EXPECT_EQ(p.Modell, QStringLiteral("a"));
    EXPECT_EQ(p.istart, 0);
    EXPECT_EQ(p.nik, 1);
    EXPECT_EQ(p.WindfeldPrefix, QStringLiteral("quellen"));
    EXPECT_EQ(p.KonzentrationsPrefix, QStringLiteral("konz"));
    EXPECT_EQ(p.uv0, -7);

    // The delivered file with one value replaced, read into a fresh record.
    auto mitWert = [&stroem](const char* label, const char* value) {
        TSteuerParameter r = sentinel();
        LeseSteuerparameter(L1(test::WithValue(stroem, label, value)).split('\n'), r, QStringLiteral("a.ini"));
        return r;
    };
    // A prefix is read trimmed; one of 8 characters is whole.
    const struct {
        const char* value;
        const char* prefix;
    } prefixes[] = {{"abcdefgh", "abcdefgh"}, {"  abc", "abc"}, {"abcdefg   ", "abcdefg"}};
    for (const auto& c : prefixes)
        EXPECT_EQ(mitWert("Ausgabedateien", c.value).AusgabePrefix, QString::fromLatin1(c.prefix)) << c.value;
    // The stop criterion as the model reads what the writer makes of it: "s"
    // in any case and with blanks around it, or a time limit within the
    // dialog's range, and nothing else on the line after column 74.
    const struct {
        const char* value;
        const char* abbr;
    } criteria[] = {{"S", "s"}, {" s", "s"}, {"s    ", "s"}, {"s    and more", "s"}, {"60", "60"},
                    {"10800", "10800"}, {" 3600  ", "3600"}};
    for (const auto& c : criteria) EXPECT_EQ(mitWert("abbr", c.value).abbr, QString::fromLatin1(c.abbr)) << c.value;
    // A number that runs on past column 79 is read whole, not cut there.
    const struct {
        const char* label;
        const char* value;
        long double TSteuerParameter::*field;
        long double expected;
    } whole[] = {{"uv0", "1.5000000000e1", &TSteuerParameter::uv0, 15},
                 {"winku", "2.7050000000e2", &TSteuerParameter::winku, 270.5L},
                 {"zanem", "0000000000150", &TSteuerParameter::zanem, 150}};
    for (const auto& c : whole)
        EXPECT_EQ(mitWert(c.label, c.value).*c.field, c.expected) << c.label << " = " << c.value;
    EXPECT_EQ(mitWert("isteps", "00000000009999").isteps, 9999);
    // Values at the bounds of their fields read.
    std::string grenzen = stroem;
    for (const auto& [label, value] : std::initializer_list<std::pair<const char*, const char*>>{
             {"isteps", "9999"}, {"z0ein", "500"}, {"zanem", "200"}, {"uv0", "0.1"}, {"winku", "360"}, {"dtdz", "-10"}})
        grenzen = test::WithValue(grenzen, label, value);
    p = sentinel();
    LeseSteuerparameter(L1(grenzen).split('\n'), p, QStringLiteral("a.ini"));
    EXPECT_EQ(p.isteps, 9999);
    EXPECT_EQ(p.z0ein, 500);
    EXPECT_EQ(p.zanem, 200);
    EXPECT_EQ(p.uv0, 0.1L);
    EXPECT_EQ(p.winku, 360);
    EXPECT_EQ(p.dtdz, -10);

    EXPECT_THROW(LeseSteuerparameterdatei(env.path("EIN/none.ini"), p), std::exception);
}

// A value that is no number where the record needs one, one outside its
// field's range, a stop criterion the model does not read, and a file that
// ends before a value, are refused with a message naming the file, the line
// and what was found there; the record keeps every value it had.
TEST(Steuerparameter, UnreadableAndOutOfRangeValuesAndEarlyEndsAreRefused) {
    test::FrontEndEnvironment env;
    const QString file = env.path(QStringLiteral("EIN/kap.ini"));
    for (const test::RefusedParameterFile& c : test::RefusedParameterFiles()) {
        SCOPED_TRACE(c.what);
        env.writeFile(file, c.bytes);
        TSteuerParameter p = sentinel();
        try {
            LeseSteuerparameterdatei(file, p);
            ADD_FAILURE() << "not refused";
        } catch (const FileError& e) {
            EXPECT_EQ(german_message(e), c.message(ToPath(file)));
        }
        EXPECT_EQ(p, sentinel());
    }
}

// The delivered parameter files are read and written back byte for byte
// (labels, padding, number formats, line conditions and closing lines).
TEST(Steuerparameter, DeliveredFilesRoundTripExactly) {
    for (const char* name : {"stroem.ini", "stroemq.ini", "ausbr.ini"}) {
        SCOPED_TRACE(name);
        const std::string bytes = read_file(std::string(ZEPHLO_SOURCE_DIR "/data/EIN/") + name);
        QStringList lines = L1(bytes).split('\n');
        TSteuerParameter p = sentinel();
        LeseSteuerparameter(lines, p, QString::fromLatin1(name));
        const QString now = lines[1].mid(12);  // after "Erzeugt am: "
        std::string written;
        for (const QString& line : SteuerparameterZeilen(p, now)) written += ToL1(line) + "\n";
        EXPECT_EQ(written, bytes);
    }
}

TEST(Steuerparameter, EchoShowsStartParametersOfEveryFlowRecord) {
    TSteuerParameter p = record("s", 0);
    const QStringList echo = SteuerparameterProtokoll(p, QStringLiteral("1.2.2003 10:00:00"));
    EXPECT_EQ(echo[0], QStringLiteral("  Steuerparameterdatei für Modell ZEPHLO"));
    EXPECT_EQ(echo[1], QStringLiteral("  Erzeugt am: 1.2.2003 10:00:00"));
    QStringList expected = SteuerparameterZeilen(record("s", 1), QString()).mid(2, 12);
    expected << SteuerparameterZeilen(p, QString()).at(8);  // the wind-field input line of the follow-up run
    for (QString& line : expected) line.prepend(QStringLiteral("  "));
    expected[2] = QStringLiteral("  ") + SteuerparameterZeilen(p, QString()).at(4);  // istart 0
    EXPECT_EQ(echo.mid(2), expected);
}

TEST(Steuerparameter, PrefixesOfASeries) {
    EXPECT_EQ(RichtungsPrefix(QStringLiteral("stroem"), 270), QStringLiteral("stroe270"));
    EXPECT_EQ(RichtungsPrefix(QStringLiteral("stroem"), 0), QStringLiteral("stroe0"));
    EXPECT_EQ(RichtungsPrefix(QStringLiteral("ab"), 10), QStringLiteral("ab___10"));
    EXPECT_EQ(RichtungsPrefix(QStringLiteral("konz"), 0), QStringLiteral("konz_0"));
    EXPECT_EQ(RichtungsPrefix(QStringLiteral("x"), 1234), QStringLiteral("x____123"));
    EXPECT_EQ(ErgebnisEndung(DefaultStroemungsWerte()), QStringLiteral(".ZWU"));
    EXPECT_EQ(ErgebnisEndung(DefaultAusbreitungsWerte()), QStringLiteral(".ZWK"));
}

// Prefixes are Latin-1 bytes in the file; one that Latin-1 cannot hold is
// refused and the file keeps what it held.
TEST(Steuerparameter, PrefixesAreWrittenAsLatin1) {
    test::FrontEndEnvironment env;
    const QString file = env.path(QStringLiteral("EIN/umlaut.ini"));
    TSteuerParameter p = DefaultAusbreitungsWerte();
    p.KonfigurationsPrefix = QStringLiteral("Straße");
    p.AusgabePrefix = QStringLiteral("düs");
    SchreibeSteuerparameterdatei(p, file);
    const std::string bytes = env.readFile(file);
    EXPECT_NE(bytes.find(std::string(69 - 28, ' ') + "Stra\xdf" "e\n"), std::string::npos);
    EXPECT_NE(bytes.find("d\xfcs\n"), std::string::npos);
    TSteuerParameter back = DefaultStroemungsWerte();
    LeseSteuerparameterdatei(file, back);
    EXPECT_EQ(back.KonfigurationsPrefix, QStringLiteral("Straße"));
    EXPECT_EQ(back.AusgabePrefix, QStringLiteral("düs"));

    p.AusgabePrefix = QStringLiteral("čas");
    EXPECT_THROW(SchreibeSteuerparameterdatei(p, file), FileError);
    EXPECT_EQ(env.readFile(file), bytes);
}

}  // namespace
}  // namespace zephlo

namespace zephlo {
namespace {

// Runs the model on the control file the writer makes of the record, in a
// program folder without the transfer table and without results: a control
// file the model reads to its end stops at the first of those instead, so
// the run says whether the model took every line.
std::string modelOn(const test::FrontEndEnvironment& env, const TSteuerParameter& p) {
    SchreibeSteuerparameterdatei(p, env.path(QStringLiteral("zephlo.ini")));
    QProcess run;
    run.setWorkingDirectory(env.prgDir());
    run.setProcessChannelMode(QProcess::MergedChannels);
    run.start(env.prgDir() + QStringLiteral("/zephlo32"), {});
    run.waitForFinished(60000);
    return run.readAll().toStdString();
}

// Every value the dialog allows, at the bounds of its field and rounded to
// what the writer writes, with prefixes of 8 characters that are one byte
// each in the file, and the prefixes of a series, is read by the model.
TEST(Steuerparameter, EveryRecordTheWriterWritesIsReadByTheModel) {
    test::FrontEndEnvironment env;
    env.installModel();
    QFile::remove(env.path(QStringLiteral("EIN/qurel.tab")));
    const QString umlaute = QStringLiteral("ÄÖÜäöüßé");
    QFile::copy(env.path(QStringLiteral("EIN/quellen.inp")), env.path(QStringLiteral("EIN/") + umlaute + ".inp"));

    struct Case {
        const char* what;
        std::function<void(TSteuerParameter&)> set;
    };
    auto flow = [](int istart) {
        TSteuerParameter p = DefaultStroemungsWerte();
        p.KonfigurationsPrefix = QStringLiteral("quellen");
        p.istart = istart;
        return p;
    };
    const Case cases[] = {
        {"upper bounds",
         [](TSteuerParameter& p) {
             p.isteps = 9999, p.z0ein = 500, p.zanem = 200, p.uv0 = 20, p.winku = 360, p.dtdz = 10;
             p.abbr = QStringLiteral("10800");
         }},
        {"lower bounds",
         [](TSteuerParameter& p) {
             p.isteps = 1, p.z0ein = 1, p.zanem = 2, p.uv0 = 0.1L, p.winku = 0, p.dtdz = -10;
             p.abbr = QStringLiteral("60");
         }},
        {"rounded to the bounds",
         [](TSteuerParameter& p) {
             p.z0ein = 499.6L, p.zanem = 199.99L, p.uv0 = 19.999L, p.winku = 359.999L, p.dtdz = -9.999L;
         }},
        {"rounded to zero", [](TSteuerParameter& p) { p.winku = 0.001L, p.dtdz = -0.001L; }},
        {"prefixes of 8 characters",
         [&](TSteuerParameter& p) { p.KonfigurationsPrefix = p.AusgabePrefix = p.WindfeldPrefix = umlaute; }},
        {"a series' last direction",
         [&](TSteuerParameter& p) {
             p.winku = 350;
             p.AusgabePrefix = RichtungsPrefix(umlaute, 350);
             p.WindfeldPrefix = RichtungsPrefix(umlaute, 350);
             p.KonzentrationsPrefix = RichtungsPrefix(umlaute, 350);
         }},
    };
    for (const Case& c : cases) {
        for (const auto& [modell, istart] : {std::pair{"s", 1}, std::pair{"s", 0}, std::pair{"a", 1}, std::pair{"a", 0}}) {
            TSteuerParameter p = flow(istart);
            p.Modell = QString::fromLatin1(modell);
            p.nik = 2;
            c.set(p);
            const std::string out = modelOn(env, p);
            SCOPED_TRACE(std::string(c.what) + ", " + modell + std::to_string(istart) + "\n" + out);
            EXPECT_EQ(out.find("zephlo.ini"), std::string::npos); 
            EXPECT_TRUE(out.find("qurel.tab") != std::string::npos || out.find(".zwu") != std::string::npos);
        }
    }
}


// What the reader takes from a file it reads more freely than the model (a
// value away from column 70, a number past column 79, blanks and text after
// the value) is what the writer writes back for the model: the record read
// gives a control file the model reads to its end, with the same values.
TEST(Steuerparameter, WhatTheReaderTakesTheModelReadsWhenWrittenBack) {
    test::FrontEndEnvironment env;
    env.installModel();
    QFile::remove(env.path(QStringLiteral("EIN/qurel.tab")));
    QFile::copy(env.path(QStringLiteral("EIN/quellen.inp")), env.path(QStringLiteral("EIN/\u00c4\u00d6\u00dc\u00e4\u00f6\u00fc\u00df\u00e9.inp")));
    const std::string stroem = test::WithValue(env.readFile(QStringLiteral("EIN/stroem.ini")), "Konfig", "quellen");
    const struct {
        const char* label;
        std::string value;
        const char* model;  // the model's line for the value, from column 70
    } cases[] = {
        {"Konfig", " quellen", "quellen"},
        {"Konfig", "\xc4\xd6\xdc\xe4\xf6\xfc\xdf\xe9", "\xc4\xd6\xdc\xe4\xf6\xfc\xdf\xe9"},
        {"Konfig", "  quellen", "quellen"},
        {"Konfig", "quellen   more", "quellen"},
        {"Ausgabe", "\xc4\xd6\xdc\xe4\xf6\xfc\xdf\xe9", "\xc4\xd6\xdc\xe4\xf6\xfc\xdf\xe9"},
        {"Ausgabe", "  abcdefgh", "abcdefgh"},
        {"isteps", "     12", "12"},
        {"isteps", "00000000009999", "9999"},
        {"isteps", "12        34", "12"},
        {"z0ein", "0.5", "1"},
        {"z0ein", "499.6", "500"},
        {"zanem", "       2.0", "2.0"},
        {"zanem", "199.99", "200.0"},
        {"uv0", "1.5000000000e1", "15.00"},
        {"uv0", "       1.5", "1.50"},
        {"uv0", "1.5       9", "1.50"},
        {"winku", "359.999", "360.00"},
        {"dtdz", "   -0.001", "0.00"},
        {"dtdz", "-9.9999999999", "-10.00"},
        {"eeps", "E", "e"},
        {"abbr", "S", "s"},
        {"abbr", " 10800", "10800"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.label) + " = '" + c.value + "'");
        TSteuerParameter p = DefaultStroemungsWerte();
        LeseSteuerparameter(L1(test::WithValue(stroem, c.label, c.value)).split('\n'), p, QStringLiteral("a.ini"));
        bool written = false;
        for (const QString& line : SteuerparameterZeilen(p, QString()))
            if (line.startsWith(QLatin1String(c.label))) {
                EXPECT_EQ(ToL1(line.mid(69)), c.model);
                written = true;
            }
        EXPECT_TRUE(written);
        const std::string out = modelOn(env, p);
        EXPECT_NE(out.find("qurel.tab"), std::string::npos) << out;
    }
}

}  // namespace
}  // namespace zephlo

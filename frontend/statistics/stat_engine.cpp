/*
 * Computes statistical parameters, an annual mean JMW and a percentile, for chosen cells of one
 * height layer from the concentration results of every wind sector, and builds the output texts.
 * BerechneKennwerte runs the chain: run log, wind statistics, a geometry head and one
 * concentration layer per sector from cslice32, point selection, total frequency, a reference
 * speed from vprof32, then BerechnePunkt per point. Its results stay in members that the text
 * builders read, such as Gitter, SektorListe, Punktliste, Einzelwerte, KopfDatei, SinA and CosA.
 * SchreibeAusgaben must therefore follow a computation that got through. KopfWeg ties the head
 * file to KopfDatei and deletes it on every exit that does not keep it.
 */
#include "statistics/stat_engine.h"

#include "common/errors.h"
#include "common/paths.h"
#include "shell/level_datei.h"
#include "shell/platform.h"
#include "shell/zroutines.h"

#include <QDir>
#include <QTime>
#include <algorithm>
#include <cmath>

namespace zephlo::statistik {

namespace {

QString Zahl(long long n) { return QString::number(n); }

// Direction 360 is named 0.
int Richtungsname(int d) { return d == 360 ? 0 : d; }

// Right-aligns the text in breite characters; a longer text is returned whole.
std::string Rechts(const std::string& text, int breite) {
    return text.size() >= static_cast<size_t>(breite) ? text : std::string(static_cast<size_t>(breite) - text.size(), ' ') + text;
}

std::string Getrimmt5(long double v) { return TrimBlanks(RealToText(0, 5, v)); }

// Removes the geometry head that cslice32 wrote (the file `pfad` names) and
// clears the name when it goes out of scope, unless it is to be kept.
struct KopfWeg {
    QString& pfad;
    bool behalten = false;
    ~KopfWeg() {
        if (behalten || pfad.isEmpty()) return;
        remove_file(ToPath(pfad));
        pfad.clear();
    }
};

}  // namespace

// paare_ is sized once and reused by BerechnePunkt for every point.
TStatKennwerte::TStatKennwerte() { paare_.resize(static_cast<size_t>(kMaxPaare)); }

QString TStatKennwerte::ImProgrammordner(const QString& prgDir, const QString& name) {
    // Empty and absolute names stay as they are; "EIN/a.wnd" becomes prgDir + "/EIN/a.wnd".
    if (name.isEmpty() || QDir::isAbsolutePath(name)) return name;
    return prgDir + QLatin1Char('/') + name;
}

QString TStatKennwerte::StatistikPfad(const QString& prgDir, const QString& name) const {
    if (QDir::isAbsolutePath(name)) return name;
    // A relative statistics file goes into the program's AUS folder.
    return prgDir + QStringLiteral("/AUS/") + name;
}

// Substanz comes from the head of the sector layers; the comparison ignores case.
bool TStatKennwerte::IstNOX() const { return QString::fromLatin1(Substanz.c_str()).toUpper() == QStringLiteral("NOX"); }

bool TStatKennwerte::Fehler(TStatUmgebung& u, const QString& box, const QString& logZeile) {
    // Every error path that goes through here also releases the dialog via gibFrei; the result is
    // always false.
    u.fehler(box);
    if (!logZeile.isEmpty()) u.log(logZeile);
    u.gibFrei();
    return false;
}

// "~K" + hhnnss; a name whose files exist (another window's, or left over)
// is skipped by counting on a second.
QString TStatKennwerte::NeueBasis(TStatUmgebung& u, int schicht) const {
    const QString prg = u.ProgrammOrdner();
    // The clock text is read as hhmmss and turned into seconds of the day; a negative value counts
    // as 0 below.
    const int start = QTime::fromString(u.uhrzeit(), QStringLiteral("hhmmss")).msecsSinceStartOfDay() / 1000;
    for (int n = 0; n < 86400; ++n) {
        const QString basis =
            QStringLiteral("~K") + QTime(0, 0).addSecs((std::max(start, 0) + n) % 86400).toString(QStringLiteral("hhmmss"));
        const QString stamm = prg + QLatin1Char('/') + basis;
        if (file_exists(ToPath(stamm + QStringLiteral(".~in")))) continue;
        // With schicht below 0 only the head name is checked, as for the head-only cslice32 run.
        if (schicht >= 0 && file_exists(LevelDateiName(ToPath(stamm), schicht))) continue;
        return basis;
    }
    // Reached only when all 86400 names are taken.
    throw FileError("Kein freier Name für die Ausgabedateien von cslice32 in " + ToPath(prg));
}

// The statistics file itself is written by SchreibeAusgaben; the
// computation needs only its inputs.
void TStatKennwerte::BerechneKennwerte(const QString& /*name*/, TStatUmgebung& u) {
    const QString prg = u.ProgrammOrdner();
    // Locks the dialog; the error exits through Fehler or gibFrei release it.
    u.sperre();
    // The geometry head is dropped unless the computation gets through; one
    // left by an earlier computation that was never written goes now.
    if (!KopfDatei.isEmpty()) remove_file(ToPath(KopfDatei));
    KopfDatei.clear();
    MitEinzelwerten = false;
    Einzelwerte.clear();
    // Created before KopfDatei is set below, so a head written later is removed on each early
    // return.
    KopfWeg kopfWeg{KopfDatei};  // kept only when the computation gets through

    // Run log of the series.
    const QString logName = ImProgrammordner(prg, E.LOGEdit);
    Log = TLaufLog{};
    QString meldung;
    switch (LeseLaufLog(logName, Log, meldung)) {
    case LaufLogStatus::Fehlt: {
        const QString text = QStringLiteral("LOG-Datei ") + logName + QStringLiteral(" existiert nicht !");
        Fehler(u, QStringLiteral("StatKennDLG: ") + text, QStringLiteral("FEHLER: ") + text);
        return;
    }
    case LaufLogStatus::Unlesbar:
    case LaufLogStatus::Fehlerhaft:
        Fehler(u, QStringLiteral("StatKennDLG: ") + meldung, QStringLiteral("FEHLER: ") + meldung);
        return;
    case LaufLogStatus::KeineAnemometerhoehe:
        Fehler(u, QStringLiteral("StatKennDLG: Kein gültiger Wert für Anemometerhöhe in LOG-Datei"),
               QStringLiteral("FEHLER: Kein gültiger Wert für Anemometerhöhe in LOG-Datei"));
        return;
    case LaufLogStatus::KeineGeschwindigkeit:
        Fehler(u, QStringLiteral("StatKennDLG: Kein gültiger Wert für Windgeschwindigkeit in Anemometerhöhe in LOG-Datei"),
               QStringLiteral("FEHLER: Kein gültiger Wert für Windgeschwindigkeit in Anemometerhöhe in LOG-Datei"));
        return;
    case LaufLogStatus::Ok:
        break;
    }
    if (!(Log.Href > 0)) {
        // A height of 0 or less leaves no profile to scale the class speeds with.
        const QString text = QStringLiteral("Kein gültiger Wert für Referenzhöhe in LOG-Datei");
        Fehler(u, QStringLiteral("StatKennDLG: ") + text, QStringLiteral("FEHLER: ") + text);
        return;
    }

    // Wind statistics.
    const QString wndName = ImProgrammordner(prg, E.WndEdit);
    if (!LeseWindstatistik(wndName, Wind, u) || Wind.w == 0) {
        Fehler(u, QStringLiteral("StatKennDLG: Fehler beim Lesen der Windstatistik-Datei: ") + E.WndEdit,
               QStringLiteral("Fehler beim Lesen der Windstatistik-Datei: ") + E.WndEdit);
        return;
    }
    u.log(Wind.Freiland ? QStringLiteral("Bei der Windstatistik handelt es sich um eine FREILANDstatistik")
                        : QStringLiteral("Bei der Windstatistik handelt es sich um KEINE FREILANDstatistik"));
    const int n = Wind.Sektoren();

    // Inputs of all sectors.
    const QString dir = ImProgrammordner(prg, E.DirEdit);
    auto ergebnis = [&](const std::string& prefix) { return dir + QLatin1Char('/') + L1(prefix) + QStringLiteral(".ZWK"); };
    auto ergebnisText = [&](const std::string& prefix) {
        return E.DirEdit + QLatin1Char('/') + L1(prefix) + QStringLiteral(".ZWK");
    };
    // Every sector is checked before any program runs; 360 is looked up as 0, so 36 sectors ask
    // for Winkel10 to Winkel350 and Winkel0.
    for (int d = Wind.ErsterWinkel; d <= Wind.LetzterWinkel; d += Wind.w) {
        const int dn = Richtungsname(d);
        std::string prefix;
        if (!SektorPrefix(logName, dn, prefix)) {
            const QString text = QStringLiteral("Eingabekonzentrationsdatei für Winkel ") + Zahl(dn) +
                                 QStringLiteral(" Grad ") + QStringLiteral("noch nicht berechnet!");
            Fehler(u, text, QStringLiteral("FEHLER: ") + text);
            return;
        }
        if (!file_exists(ToPath(ergebnis(prefix)))) {
            const QString text = QStringLiteral("Eingabekonzentrationsdatei ") + ergebnisText(prefix) +
                                 QStringLiteral(" existiert nicht !");
            Fehler(u, text, QStringLiteral("FEHLER: ") + text);
            return;
        }
    }

    // Geometry head, from the result of the first sector. It goes into a file
    // of its own in the program folder, never beside a path the user chose,
    // and is joined with the values by SchreibeAusgaben, so that the statistics
    // file is replaced only by a complete one.
    std::string prefix1;
    // The first sector is direction w, as in the layer loop; its prefix was checked above, so the
    // result is not tested here.
    SektorPrefix(logName, Richtungsname(Wind.w), prefix1);
    u.blinken();
    u.fortschritt(QStringLiteral("Erzeuge Konfigurationsdatei aus : ") + ergebnisText(prefix1));
    {
        const QString basis = NeueBasis(u, -1);
        const QString kopf = prg + QLatin1Char('/') + basis + QStringLiteral(".~in");
        // Selector -999 asks cslice32 for the geometry head only; the control file is replaced
        // before each run.
        write_file_atomic(resolve_path(ToPath(prg + QStringLiteral("/~CSLICEO.~IN"))),
                          CsliceSteuerung(FromPath(resolve_path(ToPath(ergebnis(prefix1)))), kopf, prg, basis, -999));
        // Recorded before the run, so KopfWeg removes the head when a later step fails.
        KopfDatei = kopf;
        u.starteProgramm(QStringLiteral("CSLICE32.exe"));
    }
    const QString& kopf = KopfDatei;
    if (u.abgebrochen()) return;
    if (!file_exists(ToPath(kopf))) {
        Fehler(u, QStringLiteral("StatKennDLG: Fehler beim Erzeugen der Konfigurationsdatei aus Datei: ") + ergebnisText(prefix1),
               QStringLiteral("Fehler beim Erzeugen der Konfigurationsdatei aus Datei: ") + ergebnisText(prefix1));
        return;
    }
    Gitter = TGraphDaten{};
    const KonfigurationGelesen gelesen = LiesKonfiguration(ToPath(kopf), Gitter);
    if (!gelesen.fehler.empty()) {
        const QString text = QString::fromUtf8(gelesen.fehler.c_str());
        Fehler(u, QStringLiteral("StatKennDLG: ") + text, QStringLiteral("FEHLER: ") + text);
        return;
    }
    // Degrees to radians: DrehWinkel 90 gives a = 0, so SinA 0 and CosA 1 leave the grid axes
    // unrotated.
    const long double a = (Gitter.DrehWinkel - 90) * 3.141593L / 180;
    SinA = std::sin(a);
    CosA = std::cos(a);

    if (E.SEk > Gitter.nz) {
        const QString text = QStringLiteral("Gewählter Höhenlevel ist größer als zulässiger Höhenlevel ! Maximaler Höhenlevel: Nz = ") +
                             Zahl(Gitter.nz);
        Fehler(u, text, QStringLiteral("FEHLER: ") + text);
        return;
    }
    // Single values exist only for the lowest layer, so the option is switched off rather than
    // refused.
    if (E.CBEinzelWert && E.SEk > 1) {
        u.information(QStringLiteral("Inkonsistente Einstellung: Einzelwert in Datei schreiben ist nur erlaubt für den "
                                     "Höhenlevel 1, d.h. unterste Schicht ! Einzelwert in Datei schreiben wird deaktiviert."));
        E.CBEinzelWert = false;
    }

    // One concentration layer per sector.
    for (auto& liste : SektorListe) liste.clear();
    // The layer index passed on is SEk - 1, so level 1 is layer 0.
    const int schicht = E.SEk - 1;
    for (int L = 1; L <= n; ++L) {
        // L runs over directions L*w with 360 named 0; for 12 sectors that is 30 to 330 and 0, the
        // same set the check loop used.
        const int dn = Richtungsname(L * Wind.w);
        std::string prefix;
        SektorPrefix(logName, dn, prefix);
        u.fortschritt(QStringLiteral("Lese für Winkel ") + Zahl(dn) + QStringLiteral(" Konz.feld: ") + ergebnisText(prefix));
        // A fresh base per sector, checked against both the head and the layer file names, so one
        // run does not overwrite another's files.
        const QString basis = NeueBasis(u, schicht);
        const QString stamm = prg + QLatin1Char('/') + basis;
        const std::string geometrie = ToPath(stamm + QStringLiteral(".~in"));
        const std::string layer = LevelDateiName(ToPath(stamm), schicht);
        write_file_atomic(resolve_path(ToPath(prg + QStringLiteral("/~CSLICEO.~IN"))),
                          CsliceSteuerung(FromPath(resolve_path(ToPath(ergebnis(prefix)))), FromPath(geometrie), prg,
                                          basis, schicht));
        u.starteProgramm(QStringLiteral("CSLICE32.exe"));
        if (u.abgebrochen()) return;
        if (!file_exists(layer)) {
            remove_file(geometrie);
            Fehler(u, QStringLiteral("StatKennDLG: Fehler beim Lesen der Windfeld-Datei: ") + ergebnisText(prefix),
                   QStringLiteral("Fehler beim Lesen der Windfeld-Datei: ") + ergebnisText(prefix));
            return;
        }
        auto& liste = SektorListe[static_cast<size_t>(L - 1)];
        liste.reserve(static_cast<size_t>(Gitter.nx) * static_cast<size_t>(Gitter.ny));
        std::string grund;  // why a line of the layer was refused
        // A refused line is caught so that the layer and geometry files are removed before the
        // report; the cells read before it stay in liste, but the method returns.
        try {
            LeseKonzSchicht(FromPath(layer), Substanz, liste);
        } catch (const LevelZeilenFehler& e) {
            grund = e.grund();
        }
        remove_file(layer);
        remove_file(geometrie);
        if (!grund.empty()) {
            // The layer's own name is gone with it: the message names the
            // result, the log line after it the reason.
            const QString text = QStringLiteral("Fehler beim Lesen der Windfeld-Datei: ") + ergebnisText(prefix);
            u.fehler(QStringLiteral("StatKennDLG: ") + text);
            u.log(text);
            u.log(QStringLiteral("  Konzentrationsschicht, ") + QString::fromUtf8(grund.c_str()));
            u.gibFrei();
            return;
        }
        // Every sector must hold the cells of the first in the same order,
        // and the cells must lie in the grid of the geometry head.
        bool passt = liste.size() == SektorListe[0].size() && !liste.empty();
        for (size_t k = 0; passt && k < liste.size(); ++k) {
            const TKonzZelle& z = liste[k];
            const TKonzZelle& z1 = SektorListe[0][k];
            passt = z.I == z1.I && z.J == z1.J && z.I >= 0 && z.I < Gitter.nx && z.J >= 0 && z.J < Gitter.ny;
        }
        if (!passt) {
            const QString text = QStringLiteral("Konzentrationsfeld passt nicht zum Rechengitter des ersten Winkels: ") +
                                 ergebnisText(prefix);
            Fehler(u, QStringLiteral("StatKennDLG: ") + text, QStringLiteral("FEHLER: ") + text);
            return;
        }
    }

    // Background given as NO2 for NOx.
    if (IstNOX()) {
        bool ok = true;
        // A background of 0 or less becomes 0; a positive one is converted, and a failed
        // conversion aborts via setzeAbgebrochen.
        I1V = I1V > 0 ? NOxAusNO2JMW(I1V, ok) : 0;
        if (!ok) {
            u.fehler(QStringLiteral("Fehler bei NOx- aus NO2-Vorbelastung "));
            u.setzeAbgebrochen();
        }
        if (u.abgebrochen()) return;
        I2V = I2V > 0 ? NOxAusNO2Perzentil(I2V, ok) : 0;
        if (!ok) {
            u.fehler(QStringLiteral("Fehler bei NOx- aus NO2-Vorbelastung "));
            u.setzeAbgebrochen();
        }
        if (u.abgebrochen()) return;
    }

    if (E.CBausDatei) {
        const QString index = ImProgrammordner(prg, E.IndexEdit);
        if (E.IndexEdit.isEmpty() || !file_exists(ToPath(index))) {
            const QString text = QStringLiteral("Indexdatei ") + E.IndexEdit + QStringLiteral(" existiert nicht !");
            Fehler(u, text, text);
            return;
        }
        Indexliste = LeseIndexdatei(index);
    }

    // Points.
    const std::vector<TKonzZelle>& zellen = SektorListe[0];
    Punktliste.clear();
    Punktliste.reserve(zellen.size());
    u.fortschritt(QStringLiteral("Konzentrationsfelder einlesen abgeschlossen. Jetzt Speicher allocieren ..."));
    for (size_t k = 0; k < zellen.size(); ++k) {
        u.nachrichten();
        const int i = zellen[k].I, j = zellen[k].J;
        bool imGebaeude = false;
        for (const TGebaeudeZelle& g : Gitter.GebaeudeZellen)
            if (g.i == i && g.j == j && g.Hoehenstufe >= E.SEk) imGebaeude = true;
        bool gewaehlt = false;
        if (E.CBausDatei) {
            gewaehlt = std::any_of(Indexliste.begin(), Indexliste.end(),
                                   [&](const TIndex& x) { return x.I == i && x.J == j; });
        } else {
            // The ranges are inclusive; the flag for all columns or all rows skips its range test.
            gewaehlt = (E.CBxalle || (E.SExmin <= i && i <= E.SExmax)) && (E.CByalle || (E.SEymin <= j && j <= E.SEymax));
        }
        if (!gewaehlt) continue;
        TStatPunkt p;
        // JMW starts at the background I1V and is later handed to BerechnePunkt with
        // PerzentilWert.
        p.JMW = I1V;
        p.PerzentilWert = kFehlwert;
        p.ZellIndex = static_cast<int32_t>(k);
        // Building cells stay in the list with JMW kFehlwert, so the statistics appendix still
        // lists them.
        if (imGebaeude && !RechneInGebaeuden) p.JMW = kFehlwert;
        Punktliste.push_back(p);
    }
    if (Punktliste.empty()) {
        const QString text =
            QStringLiteral("Gewählte Indizes für Berechnungsgebiet ergeben keine Berechnungspunkte für statistische Kennwerte !");
        u.information(text);
        u.log(text);
        u.gibFrei();
        return;
    }

    // Total frequency.
    N = 0;
    // Sums F over the n sectors in use only; a negative or huge entry aborts before any point is
    // computed.
    for (int L = 0; L < n; ++L)
        for (int O = 0; O < kKlassen; ++O)
            for (int P = 0; P < kStufen; ++P) {
                const long double F = Wind.F[static_cast<size_t>(L)][static_cast<size_t>(O)][static_cast<size_t>(P)];
                if (F < 0) {
                    u.fehler(QStringLiteral("Negative Werte in Windstatistik sind unzulässig!"));
                    u.gibFrei();
                    return;
                }
                if (F > 1e38L) {
                    u.fehler(QStringLiteral("Overflow bei Matrix.Hfkt "));
                    u.gibFrei();
                    return;
                }
                N += F;
            }
    // A statistics whose frequencies add up to 0 is refused.
    if (!(N > 0)) {
        const QString text = QStringLiteral("Windstatistikdatei ") + wndName + QStringLiteral(" ist fehlerhaft !");
        Fehler(u, text, text);
        return;
    }

    // Reference speed.
    const std::string vprof = resolve_path(ToPath(prg + QStringLiteral("/~vprof.~in")));
    write_file_atomic(vprof, VprofEingabe(Log.Ua, Log.za, Log.Stabilitaet, Log.z0ein, Log.Href));
    u.starteProgramm(QStringLiteral("vprof32.exe"));
    if (!LiesVprofAntwort(vprof, Uref)) {
        const QString text = QStringLiteral("Keine Referenzgeschwindigkeit in Datei: ") + FromPath(vprof);
        Fehler(u, QStringLiteral("StatKennDLG: ") + text, QStringLiteral("FEHLER: ") + text);
        return;
    }

    TPunktRechnung r;
    r.n = n;
    r.F = &Wind.F;
    r.N = N;
    TGeschwindigkeitsParameter gp;
    gp.S = Wind.S;
    gp.Href = Log.Href;
    gp.zs = Wind.zs;
    gp.Freiland = Wind.Freiland;
    gp.us = V.us;
    gp.a = V.a;
    gp.du = V.du;
    gp.K = V.K;
    // One speed factor per class O and step P, from the computation speeds x.
    for (int O = 1; O <= kKlassen; ++O)
        for (int P = 1; P <= kStufen; ++P)
            r.Faktor[static_cast<size_t>(O - 1)][static_cast<size_t>(P - 1)] =
                GeschwindigkeitsFaktor(gp, O, x[static_cast<size_t>(P - 1)]);
    r.Uref = Uref;
    r.Zeit = Zeit;
    r.Perzentil = E.Perzentil;
    r.I2V = I2V;

    // The single values are kept until the outputs are written as one set.
    MitEinzelwerten = E.CBEinzelWert && Wind.w == 10;

    const long long m = static_cast<long long>(Punktliste.size());
    std::vector<float> c(static_cast<size_t>(n));
    int berechnet = 0;
    for (long long pnr = 0; pnr < m; ++pnr) {
        TStatPunkt& p = Punktliste[static_cast<size_t>(pnr)];
        // Points whose JMW is not above -1 are neither computed nor counted.
        if (!(p.JMW > -1)) continue;
        u.fortschritt(QStringLiteral("Berechne Punkt: ") + Zahl(pnr) + QStringLiteral(" von ") + Zahl(m - 1));
        u.nachrichten();
        if (u.abgebrochen()) {
            u.gibFrei();
            return;  // the single values are dropped with the rest
        }
        // berechnet numbers the single-value blocks 1, 2, ... over the computed points only.
        ++berechnet;
        if (MitEinzelwerten) Einzelwerte += EinzelwertBlock(p, berechnet);
        for (int L = 0; L < n; ++L)
            c[static_cast<size_t>(L)] = SektorListe[static_cast<size_t>(L)][static_cast<size_t>(p.ZellIndex)].Konz;
        if (BerechnePunkt(r, c.data(), p.JMW, p.PerzentilWert, paare_) == PunktErgebnis::UeberlaufKonz) {
            u.fehler(QStringLiteral("Overflow bei Matrix.Konz "));
            u.gibFrei();
            return;
        }
    }
    // The only place the head is kept; every earlier return lets KopfWeg delete it.
    kopfWeg.behalten = true;
}

TStatKennwerte::TKoordinaten TStatKennwerte::KoordinatenPKT(int i, int j) const {
    TKoordinaten k;
    // The cell centre is the midpoint of grid lines i and i+1: lines at 0 and 10 give 5.
    k.xc = (static_cast<long double>(Gitter.XLinie[static_cast<size_t>(i)]) + Gitter.XLinie[static_cast<size_t>(i + 1)]) / 2;
    k.yc = (static_cast<long double>(Gitter.YLinie[static_cast<size_t>(j)]) + Gitter.YLinie[static_cast<size_t>(j + 1)]) / 2;
    // Rotated by the grid's angle and shifted by the map origin x0, y0.
    k.RW = Log.x0 + k.xc * CosA + k.yc * SinA;
    k.HW = Log.y0 - k.xc * SinA + k.yc * CosA;
    return k;
}

TStatKennwerte::TKoordinaten TStatKennwerte::KoordinatenSKW(int i, int j) const {
    TKoordinaten k = KoordinatenPKT(i, j);
    // The same formula as in KoordinatenPKT, with x0 added after the rotated terms.
    k.RW = k.xc * CosA + k.yc * SinA + Log.x0;
    k.HW = Log.y0 - k.xc * SinA + k.yc * CosA;
    return k;
}

std::string TStatKennwerte::PunktlisteText() const {
    std::string t = "lfdNr  RW x [m]   HW y [m]     PktName  I1V-Bzl I1V-Rss I1V-No2 I2V-No2\n";
    int n = 0;
    for (const TStatPunkt& p : Punktliste) {
        // Only computed points are listed; lfdNr counts them from 1, and the four trailing columns
        // are fixed zeros.
        if (!(p.JMW > -1)) continue;
        ++n;
        const TKonzZelle& z = SektorListe[0][static_cast<size_t>(p.ZellIndex)];
        const TKoordinaten k = KoordinatenPKT(z.I, z.J);
        t += Rechts(std::to_string(n), 5) + "  " + RealToText(9, 1, k.RW) + "  " + RealToText(9, 1, k.HW) + "  " +
             Rechts("Pkt" + std::to_string(n), 8) + RealToText(8, 2, 0) + RealToText(8, 2, 0) + RealToText(8, 1, 0) +
             RealToText(8, 1, 0) + "\n";
    }
    return t;
}

std::string TStatKennwerte::EinzelwertBlock(const TStatPunkt& p, int n) const {
    const TKonzZelle& z = SektorListe[0][static_cast<size_t>(p.ZellIndex)];
    const TKoordinaten k = KoordinatenPKT(z.I, z.J);
    std::string t = std::to_string(n) + " " + RealToText(9, 1, k.RW) + "  " + RealToText(9, 1, k.HW) + "  " +
                    Rechts("Pkt" + std::to_string(n), 8) + "\n";
    // One value per sector for all kMaxSektoren, repeated on a line for every class O with the
    // direction L*10.
    for (int L = 1; L <= kMaxSektoren; ++L) {
        const long double wert =
            PaarWert(Uref * static_cast<long double>(SektorListe[static_cast<size_t>(L - 1)][static_cast<size_t>(p.ZellIndex)].Konz));
        const std::string text = RealToText(10, 4, wert);
        for (int O = 1; O <= kKlassen; ++O) t += std::to_string(O) + " " + std::to_string(L * 10) + " " + text + "\n";
    }
    return t;
}

std::string TStatKennwerte::StatistikAnhang(const QString& jetzt, const QString& version) const {
    const bool nox = IstNOX();
    // The layer is given 0-based, like the index passed to cslice32.
    std::string t = "ENDE " + std::to_string(E.SEk - 1) +
                    (nox ? "    JMW(NOX)  Perzentil(NOX) JMW(NO2)  Perzentil(NO2)" : "     JMW     Perzentil") + "\n";
    auto wert = [](long double v) { return " " + RealToText(11, 5, v); };
    // Unlike the point list, every selected point is written, building cells with kFehlwert
    // included.
    for (const TStatPunkt& p : Punktliste) {
        const TKonzZelle& z = SektorListe[0][static_cast<size_t>(p.ZellIndex)];
        const TKoordinaten k = KoordinatenSKW(z.I, z.J);
        t += std::to_string(z.I) + " " + std::to_string(z.J) + wert(p.JMW) + wert(p.PerzentilWert);
        if (nox) {
            // The NO2 columns appear for NOx only; a value of 0 or less gives kFehlwert instead of
            // a share.
            t += wert(p.JMW > 0 ? p.JMW * NO2AnteilJMW(p.JMW) : kFehlwert);
            t += wert(p.PerzentilWert > 0 ? p.PerzentilWert * NO2AnteilPerzentil(p.PerzentilWert) : kFehlwert);
        }
        for (long double v : {k.RW, k.HW, k.xc, k.yc}) t += " " + RealToText(11, 2, v);
        t += "\n";
    }
    QStringList z;
    z << QStringLiteral("Erstellt am  : ") + jetzt << QStringLiteral("Gerechnet mit: ") + version;
    if (E.Verkehr) {
        z << QStringLiteral("Er wurde gerechnet mit verkehrserzeugter Turbulenz")
          << QStringLiteral("  Parameter: Exponent                      : ") + L1(RealToText(8, 3, V.a))
          << QStringLiteral("             Schwellengeschwindigkeit [m/s]: ") + L1(RealToText(8, 3, V.us))
          << QStringLiteral("             Delta_u [m/s]                 : ") + L1(RealToText(8, 3, V.du))
          << QStringLiteral("             Konstante                     : ") + L1(RealToText(8, 3, V.K));
    } else {
        z << QStringLiteral("Er wurde gerechnet ohne verkehrserzeugter Turbulenz");
    }
    z << QStringLiteral("Perzentilwert[%]    :") + Zahl(E.Perzentil)
      << QStringLiteral("Zeitfunktion für Perzentilberechnung (EGX-Werte)");
    for (int k = 0; k < kZeitscheiben; ++k)
        z << QStringLiteral("  Faktor%1: ").arg(k + 1) + L1(Getrimmt5(Zeit.s[static_cast<size_t>(k)].f));
    for (int k = 0; k < kZeitscheiben; ++k)
        z << QStringLiteral("  Hfkt%1  : ").arg(k + 1) + L1(Getrimmt5(Zeit.s[static_cast<size_t>(k)].h));
    z << QStringLiteral("Vorbelastung I1V [µg/m³] :") + L1(RealToText(10, 5, I1V))
      << QStringLiteral("             I2V [µg/m³] :") + L1(RealToText(10, 5, I2V))
      << QStringLiteral("ZEPHLO-Log-Datei     :") + E.LOGEdit << QStringLiteral("Windstatistikdatei   :") + E.WndEdit
      << QStringLiteral("Ausgabedatei         :") + E.OutEdit << QStringLiteral("Pfad für zwk-Dateien :") + E.DirEdit;
    if (RechenwerteAusDatei) {
        z << QStringLiteral("Die Rechenwerte der Windgeschwindigkeitsstufen wurden aus Datei gelesen")
          << QStringLiteral("  U_fld (1..9)[m/s]: ") + L1(RealToText(10, 2, x[0]));
        for (int k = 1; k < kStufen; ++k) z << QString(21, QLatin1Char(' ')) + L1(RealToText(10, 2, x[static_cast<size_t>(k)]));
    } else {
        z << QStringLiteral("Er wurde mit den Standard-Windgeschwindigkeitsstufen gerechnet");
    }
    // Each footer line starts with "! " and is converted to Latin-1 like the rest of the file.
    for (const QString& line : z) t += ToL1(QStringLiteral("! ") + line) + "\n";
    return t;
}

void TStatKennwerte::SchreibeAusgaben(const QString& prgDir, const QString& name, const QString& jetzt,
                                      const QString& version) {
    const QString pfad = StatistikPfad(prgDir, name);
    // Removes the head when the method ends, also when reading or writing throws.
    KopfWeg kopfWeg{KopfDatei};  // the head goes whether the outputs are written or not
    std::string text = read_file(ToPath(KopfDatei));
    // Ends the head with a line end so that the appendix starts on a line of its own.
    if (!text.empty() && text.back() != '\n') text += "\n";
    std::vector<std::pair<std::string, std::string>> dateien;
    dateien.emplace_back(resolve_path(ToPath(ChangeExt(pfad, QStringLiteral("PKT")))), PunktlisteText());
    dateien.emplace_back(resolve_path(ToPath(pfad)), text + StatistikAnhang(jetzt, version));
    if (MitEinzelwerten)
        dateien.emplace_back(resolve_path(ToPath(ChangeExt(pfad, QStringLiteral("EZW")))), Einzelwerte);
    // All files go in one write_files_atomic call; the single values are included only when they
    // were computed.
    write_files_atomic(dateien);
}

}  // namespace zephlo::statistik

/*
 * Turns a list of drawing commands into the bytes of a placeable Windows metafile.
 * WmfAusZeichenliste sets up the mapping, text and fill state once, then maps each command to
 * records on a Metafile, which collects 16-bit words. Metafile keeps the selected pen, brush and
 * background mode and writes a new object or mode record only when a command needs a different
 * one. Metafile::bytes must come last: it appends the end record and puts both headers in front of
 * the records.
 */
#include "graphics/wmf_writer.h"

#include <QByteArray>
#include <algorithm>
#include <cstdint>
#include <optional>
#include <tuple>

namespace zephlo {

namespace {

// Record functions.
constexpr uint16_t META_EOF = 0x0000;
constexpr uint16_t META_SETBKMODE = 0x0102;
constexpr uint16_t META_SETMAPMODE = 0x0103;
constexpr uint16_t META_SETPOLYFILLMODE = 0x0106;
constexpr uint16_t META_SETTEXTCOLOR = 0x0209;
constexpr uint16_t META_SETWINDOWORG = 0x020B;
constexpr uint16_t META_SETWINDOWEXT = 0x020C;
constexpr uint16_t META_LINETO = 0x0213;
constexpr uint16_t META_MOVETO = 0x0214;
constexpr uint16_t META_SETTEXTALIGN = 0x012E;
constexpr uint16_t META_SELECTOBJECT = 0x012D;
constexpr uint16_t META_DELETEOBJECT = 0x01F0;
constexpr uint16_t META_CREATEPENINDIRECT = 0x02FA;
constexpr uint16_t META_CREATEFONTINDIRECT = 0x02FB;
constexpr uint16_t META_CREATEBRUSHINDIRECT = 0x02FC;
constexpr uint16_t META_POLYGON = 0x0324;
constexpr uint16_t META_ELLIPSE = 0x0418;
constexpr uint16_t META_RECTANGLE = 0x041B;
constexpr uint16_t META_TEXTOUT = 0x0521;

constexpr uint16_t PS_SOLID = 0, BS_SOLID = 0, BS_NULL = 1;
constexpr uint16_t TRANSPARENT = 1, OPAQUE = 2, MM_ANISOTROPIC = 8, ALTERNATE = 1, TA_LEFT_TOP = 0;

// Clamps to the 16-bit signed range and keeps the two's-complement bits, so -1 becomes 0xFFFF and
// 40000 becomes 32767 (0x7FFF).
uint16_t W(int v) { return static_cast<uint16_t>(static_cast<int16_t>(std::clamp(v, -32768, 32767))); }

class Metafile {
public:
    explicit Metafile(const WmfFormat& f) : format_(f) {}

    // A record's size is in words and counts its three head words: SETBKMODE with two parameters
    // takes 5 words. maxRecord_ keeps the largest size for the metafile header.
    void record(uint16_t function, const std::vector<uint16_t>& params) {
        const uint32_t size = static_cast<uint32_t>(3 + params.size());
        words_.push_back(static_cast<uint16_t>(size & 0xFFFF));
        words_.push_back(static_cast<uint16_t>(size >> 16));
        words_.push_back(function);
        words_.insert(words_.end(), params.begin(), params.end());
        maxRecord_ = std::max(maxRecord_, size);
    }

    // Pen of a colour and width (a null brush when brush is empty).
    void pen(TColor farbe, int breite) {
        // Nothing is recorded when colour and width match the pen in use; penKey_ starts empty, so
        // the first call always creates a pen.
        const auto key = std::make_tuple(farbe, breite);
        if (penKey_ == key) return;
        penKey_ = key;
        select(penSlot_, META_CREATEPENINDIRECT,
               {PS_SOLID, W(breite), 0, static_cast<uint16_t>(farbe & 0xFFFF), static_cast<uint16_t>(farbe >> 16)});
    }
    void brush(std::optional<TColor> farbe) {
        // brushSet_ is needed because brushKey_ starts as nullopt: without it, a first request for
        // a null brush would match and no brush would ever be selected.
        if (brushKey_ == farbe && brushSet_) return;
        brushKey_ = farbe;
        brushSet_ = true;
        const TColor c = farbe.value_or(0);
        select(brushSlot_, META_CREATEBRUSHINDIRECT,
               {farbe ? BS_SOLID : BS_NULL, static_cast<uint16_t>(c & 0xFFFF), static_cast<uint16_t>(c >> 16), 0});
    }
    // Background mode: opaque for solid fills (converters draw fills of a
    // transparent background half-transparent), transparent for text (which
    // keeps what lies under it). Windows draws both the same either way.
    void hintergrund(uint16_t modus) {
        if (bkMode_ == modus) return;
        bkMode_ = modus;
        record(META_SETBKMODE, {modus, 0});
    }
    void font() {
        // Height, width, escapement, orientation, weight; then the bytes
        // italic, underline, strike-out, charset (ANSI), precisions, quality,
        // pitch and family, all 0; then the face name.
        std::vector<uint16_t> p = {W(-format_.schriftHoehe), 0, 0, 0, 400, 0, 0, 0, 0};
        // The face name is at most 31 bytes plus a terminating NUL, padded to an even count:
        // "Arial" gives 6 bytes, 3 words.
        QByteArray name = format_.schrift.toLatin1().left(31);
        name.append('\0');
        if (name.size() % 2) name.append('\0');
        for (int i = 0; i < name.size(); i += 2)
            p.push_back(static_cast<uint16_t>(static_cast<uint8_t>(name[i]) | (static_cast<uint8_t>(name[i + 1]) << 8)));
        // The font gets a fresh slot that is never released, so it stays selected for the whole
        // file.
        int slot = -1;
        select(slot, META_CREATEFONTINDIRECT, p);
    }
    void text(int x, int y, const QString& t) {
        QByteArray bytes = t.toLatin1();
        const int n = static_cast<int>(bytes.size());
        if (n == 0) return;
        // The record's count holds the unpadded length: "abc" gives n = 3, then 4 bytes packed low
        // byte first into 2 words, then y and x.
        if (bytes.size() % 2) bytes.append('\0');
        std::vector<uint16_t> p = {static_cast<uint16_t>(n)};
        for (int i = 0; i < bytes.size(); i += 2)
            p.push_back(static_cast<uint16_t>(static_cast<uint8_t>(bytes[i]) | (static_cast<uint8_t>(bytes[i + 1]) << 8)));
        p.push_back(W(y));
        p.push_back(W(x));
        record(META_TEXTOUT, p);
    }

    // Appends the end record on each call, so it is called once, after every drawing record.
    std::string bytes() {
        record(META_EOF, {});
        std::vector<uint16_t> kopf;
        // Placeable header: key, handle, bounding box, units per inch, reserved, checksum.
        kopf = {0xCDD7, 0x9AC6, 0, 0, 0, W(format_.breite), W(format_.hoehe), W(format_.einheitenProZoll), 0, 0};
        // The checksum is the XOR of the ten words before it.
        uint16_t sum = 0;
        for (uint16_t w : kopf) sum ^= w;
        kopf.push_back(sum);
        // The size in words covers the 9-word metafile header and all records, but not the
        // placeable header.
        const uint32_t total = static_cast<uint32_t>(9 + words_.size());
        // Type, header size in words, version, total size, object count, largest record and a
        // parameter count of 0; the object count is at least 1.
        const std::vector<uint16_t> header = {1,
                                              9,
                                              0x0300,
                                              static_cast<uint16_t>(total & 0xFFFF),
                                              static_cast<uint16_t>(total >> 16),
                                              static_cast<uint16_t>(std::max<size_t>(slots_.size(), 1)),
                                              static_cast<uint16_t>(maxRecord_ & 0xFFFF),
                                              static_cast<uint16_t>(maxRecord_ >> 16),
                                              0};
        std::string out;
        // Each word is written low byte first, placeable header first, then metafile header, then
        // records.
        for (const std::vector<uint16_t>* part : std::initializer_list<const std::vector<uint16_t>*>{&kopf, &header, &words_})
            for (uint16_t w : *part) {
                out.push_back(static_cast<char>(w & 0xFF));
                out.push_back(static_cast<char>(w >> 8));
            }
        return out;
    }

private:
    // Creates an object in the lowest free slot, selects it and deletes the
    // object it replaces.
    void select(int& slot, uint16_t create, const std::vector<uint16_t>& params) {
        record(create, params);
        // Takes the lowest free entry, as the metafile player does with created objects, so the
        // indices written here match the player's table. With the font in slot 0, pen in 1 and
        // brush in 2, a new pen goes to 3 and frees 1; the next pen goes to 1.
        int neu = 0;
        while (neu < static_cast<int>(slots_.size()) && slots_[static_cast<size_t>(neu)]) ++neu;
        if (neu == static_cast<int>(slots_.size())) slots_.push_back(false);
        slots_[static_cast<size_t>(neu)] = true;
        record(META_SELECTOBJECT, {static_cast<uint16_t>(neu)});
        // The old object is deleted only after the new one is selected, so it is never deleted
        // while still selected.
        if (slot >= 0) {
            record(META_DELETEOBJECT, {static_cast<uint16_t>(slot)});
            slots_[static_cast<size_t>(slot)] = false;
        }
        slot = neu;
    }

    WmfFormat format_;
    std::vector<uint16_t> words_;
    uint32_t maxRecord_ = 0;
    // One flag per object table entry, true while in use; its size is the most objects alive at
    // once, written into the header.
    std::vector<bool> slots_;
    int penSlot_ = -1, brushSlot_ = -1;
    std::optional<std::tuple<TColor, int>> penKey_;
    std::optional<TColor> brushKey_;
    bool brushSet_ = false;
    uint16_t bkMode_ = 0;
};

}  // namespace

std::string WmfAusZeichenliste(const std::vector<Zeichenbefehl>& befehle, const WmfFormat& format) {
    using Art = Zeichenbefehl::Art;
    Metafile m(format);
    m.record(META_SETMAPMODE, {MM_ANISOTROPIC});
    m.record(META_SETWINDOWORG, {0, 0});
    // Record parameters run in reverse, so the extent's height comes before its width.
    m.record(META_SETWINDOWEXT, {W(format.hoehe), W(format.breite)});
    m.hintergrund(TRANSPARENT);
    m.record(META_SETTEXTALIGN, {TA_LEFT_TOP});
    // Black text: the colour's low and high words are both 0.
    m.record(META_SETTEXTCOLOR, {0, 0});
    m.record(META_SETPOLYFILLMODE, {ALTERNATE});
    m.font();
    for (const Zeichenbefehl& z : befehle) {
        switch (z.art) {
            case Art::Flaeche:
                // A rectangle covers its left and top edges and stops one unit
                // short of the right and bottom ones: a..b-1 as on the screen.
                if (z.b.x <= z.a.x || z.b.y <= z.a.y) break;
                m.hintergrund(OPAQUE);
                m.pen(z.pinsel, 1);
                m.brush(z.pinsel);
                // Parameters are bottom, right, top, left; a rectangle with a at 10,10 and b at
                // 20,20 fills 10..19 on both axes.
                m.record(META_RECTANGLE, {W(z.b.y), W(z.b.x), W(z.a.y), W(z.a.x)});
                break;
            case Art::Rahmen:
                m.pen(z.stift, 1);
                m.brush(std::nullopt);
                // A frame includes its far edge, so b is widened by one: a at 10,10 and b at 20,20
                // draws an outline through 20.
                m.record(META_RECTANGLE, {W(z.b.y + 1), W(z.b.x + 1), W(z.a.y), W(z.a.x)});
                break;
            case Art::Linie:
                m.pen(z.stift, z.stiftBreite);
                m.record(META_MOVETO, {W(z.a.y), W(z.a.x)});
                m.record(META_LINETO, {W(z.b.y), W(z.b.x)});
                break;
            case Art::Vieleck: {
                if (z.punkte.empty()) break;
                m.hintergrund(OPAQUE);
                m.pen(z.stift, z.stiftBreite);
                m.brush(z.pinsel);
                // The point count comes first, then each point as x, y in order, unlike the
                // reversed parameters of the other records.
                std::vector<uint16_t> p = {static_cast<uint16_t>(z.punkte.size())};
                for (const Punkt& q : z.punkte) {
                    p.push_back(W(q.x));
                    p.push_back(W(q.y));
                }
                m.record(META_POLYGON, p);
                break;
            }
            case Art::Kreis:
                m.pen(z.stift, z.stiftBreite);
                m.brush(std::nullopt);
                // With the null brush the ellipse is only an outline inside the box from a to b.
                m.record(META_ELLIPSE, {W(z.b.y), W(z.b.x), W(z.a.y), W(z.a.x)});
                break;
            case Art::Text:
                m.hintergrund(TRANSPARENT);
                m.text(z.a.x, z.a.y, z.text);
                break;
        }
    }
    return m.bytes();
}

}  // namespace zephlo

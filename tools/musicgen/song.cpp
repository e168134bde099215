// The piece, in A minor at 125 beats a minute, 4/4, one pattern per bar.
//
//   intro  8 bars  Am F C G x2      pad swelling in, plucked arpeggio, hats, a riser
//   a     12 bars  Am F C G x3      four-on-the-floor, off-beat bass; a backbeat in its last four bars, a fill
//   b     16 bars  Am F C G x4      the theme on the lead with its echo, rolling bass, full kit
//   c     12 bars  Dm F C E x3      breakdown: pad, arpeggio and a slow lead, then a build
//   d     16 bars  Am F C G x3, F G E E   the theme with a harmony a third below, open hats
//   e     14 bars  Am F C G x2, Am F Dm E, Am held   the theme once more, a cadence, the last chord fading out
//
// Everything is written into one grid of rows by channels, which is then cut
// into bars; bars that come out identical share one pattern.
#include "song.h"

#include "noise_source.h"
#include "samples.h"
#include "timeline.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <sstream>
#include <string>

namespace musicgen {

namespace {

using it_module::Cell;
using it_module::kNoteOff;
using music_timeline::kRowsPerBar;
using music_timeline::kSections;

enum Channel : int {
    kChKick,
    kChSnare,
    kChHats,
    kChCrash,
    kChRiser,
    kChBass,
    kChPad1,
    kChPad2,
    kChPad3,
    kChLead,
    kChLeadEcho,
    kChHarmony,
    kChArp,
    kChArpEcho,
    kChCounter,
    kChannels,
};

// Pan 0 (left) .. 64 (right): kick, snare and bass in the middle, the pad's
// voices spread across, each echo on the other side from what it repeats.
constexpr std::array<uint8_t, kChannels> kPan = {32, 30, 46, 16, 40, 32, 4, 32, 60, 24, 58, 42, 12, 54, 50};

// "A5", "C#6", "Bb4": note numbers as the format counts them (C-5 = 60).
uint8_t NoteNumber(const std::string& name)
{
    static const int semitone[] = {9, 11, 0, 2, 4, 5, 7}; // A B C D E F G
    int n = semitone[name[0] - 'A'];
    size_t i = 1;
    if (name[i] == '#')
        ++n, ++i;
    else if (name[i] == 'b')
        --n, ++i;
    return uint8_t((name[i] - '0') * 12 + n);
}

struct Chord {
    const char* name;
    const char* bass;               // root in the bass's octave
    std::array<const char*, 3> pad; // voiced close, moving little from chord to chord
    std::array<const char*, 4> arp; // what the pluck runs through
};

const Chord kAm{"Am", "A2", {"A4", "C5", "E5"}, {"A5", "C6", "E6", "A6"}};
const Chord kF{"F", "F2", {"A4", "C5", "F5"}, {"F5", "A5", "C6", "F6"}};
const Chord kC{"C", "C3", {"G4", "C5", "E5"}, {"G5", "C6", "E6", "G6"}};
const Chord kG{"G", "G2", {"G4", "B4", "D5"}, {"G5", "B5", "D6", "G6"}};
const Chord kDm{"Dm", "D3", {"A4", "D5", "F5"}, {"F5", "A5", "D6", "F6"}};
const Chord kE{"E", "E2", {"G#4", "B4", "E5"}, {"E5", "G#5", "B5", "E6"}};

// The chord of every bar, section by section.
std::vector<const Chord*> Progression()
{
    std::vector<const Chord*> bars;
    auto add = [&](std::initializer_list<const Chord*> chords, int times) {
        for (int t = 0; t < times; ++t) bars.insert(bars.end(), chords);
    };
    add({&kAm, &kF, &kC, &kG}, 2); // intro
    add({&kAm, &kF, &kC, &kG}, 3); // a
    add({&kAm, &kF, &kC, &kG}, 4); // b
    add({&kDm, &kF, &kC, &kE}, 3); // c
    add({&kAm, &kF, &kC, &kG}, 3); // d
    add({&kF, &kG, &kE, &kE}, 1);
    add({&kAm, &kF, &kC, &kG}, 2); // e
    add({&kAm, &kF, &kDm, &kE, &kAm, &kAm}, 1);
    return bars;
}

// Melodies, one string of 16 rows per bar: a note, "." to hold or rest, "-" note off.
using Phrase = std::vector<const char*>;

const Phrase kTheme = {
    "A5 . . C6 . . E6 . . . D6 . C6 . . .",  "A5 . . . . . G5 . A5 . C6 . . . . .",
    "G5 . . E6 . . D6 . . . C6 . D6 . . .",  "B5 . . . . . . . G5 . . . B5 . D6 .",
    "A5 . . C6 . . E6 . . . A6 . G6 . E6 .", "F6 . . . . . E6 . C6 . A5 . . . . .",
    "E6 . . D6 . . C6 . . . D6 . E6 . . .",  "D6 . . . . . B5 . . . . . - . . .",
};
// The theme's second half when it comes home to A.
const Phrase kThemeAnswer = {
    "A5 . . C6 . . E6 . . . A6 . G6 . E6 .",
    "F6 . . . . . E6 . C6 . A5 . . . . .",
    "E6 . . D6 . . C6 . . . B5 . C6 . . .",
    "D6 . . . . . . . B5 . . . G5 . - .",
};
const Phrase kBreakdownLead = {
    "F5 . . . . . . . A5 . . . . . . .",  "C6 . . . . . . . . . . . A5 . C6 .", "E6 . . . . . . . D6 . . . C6 . . .",
    "B5 . . . . . . . G#5 . . . . . . .", "F6 . . . . . E6 . D6 . . . . . . .", "C6 . . . . . . . A5 . . . C6 . . .",
    "G5 . . . . . . . E6 . . . D6 . . .", "E6 . . . . . . . . . . . - . . .",
};
const Phrase kTurnaround = {
    "A5 . . C6 . . F6 . . . E6 . C6 . . .",
    "B5 . . D6 . . G6 . . . F6 . D6 . . .",
    "G#5 . . B5 . . E6 . . . . . . . . .",
    "B5 . . . . . . . - . . . . . . .",
};
const Phrase kCadence = {
    "F6 . . E6 . . D6 . . . C6 . A5 . . .",
    "E6 . . . . . D6 . B5 . . . G#5 . B5 .",
    "A5 . . . . . . . . . . . . . . .",
};

class Grid {
public:
    explicit Grid(int bars)
        : rows(bars * kRowsPerBar)
        , cells(size_t(rows) * kChannels)
    {
    }
    int Rows() const { return rows; }
    Cell& At(int bar, int row, int channel) { return At(bar * kRowsPerBar + row, channel); }
    Cell& At(int absRow, int channel) { return cells[size_t(absRow) * kChannels + size_t(channel)]; }

    void Note(int bar, int row, int channel, uint8_t note, uint8_t instrument, int volume)
    {
        Cell& c = At(bar, row, channel);
        c.note = note;
        c.instrument = note == kNoteOff ? 0 : instrument;
        if (note != kNoteOff) c.volume = uint8_t(std::clamp(volume, 0, 64));
    }
    void Off(int bar, int row, int channel) { Note(bar, row, channel, kNoteOff, 0, 0); }

    // A bar of a melody on `channel`.
    void Melody(int bar, int channel, uint8_t instrument, const char* line, int volume, int transpose = 0)
    {
        std::istringstream words(line);
        std::string w;
        for (int row = 0; row < kRowsPerBar && words >> w; ++row) {
            if (w == ".") continue;
            if (w == "-")
                Off(bar, row, channel);
            else
                Note(bar, row, channel, uint8_t(NoteNumber(w) + transpose), instrument, volume);
        }
    }

    // Copies the notes of `from` onto `to`, `delay` rows later and quieter: a tape echo.
    void Echo(int from, int to, int delay, int percent, int firstRow, int endRow)
    {
        for (int r = std::max(firstRow, 0); r < endRow && r + delay < rows; ++r) {
            const Cell& src = At(r, from);
            if (src.note == it_module::kNoNote) continue;
            Cell& dst = At(r + delay, to);
            dst = src;
            if (src.volume != it_module::kNoVolume) dst.volume = uint8_t(src.volume * percent / 100);
        }
    }

    std::vector<Cell> BarCells(int bar, int rowCount) const
    {
        auto first = cells.begin() + std::ptrdiff_t(size_t(bar) * kRowsPerBar * kChannels);
        return {first, first + std::ptrdiff_t(size_t(rowCount) * kChannels)};
    }

private:
    int rows;
    std::vector<Cell> cells;
};

struct SectionBars {
    int first;
    int bars;
};

SectionBars Bars(const char* name)
{
    for (const auto& s : kSections)
        if (std::strcmp(s.name, name) == 0) return {s.firstBar, s.bars};
    return {0, 0};
}

// ---- Drums ----

void FourOnTheFloor(Grid& g, int bar, int volume = 64)
{
    for (int r = 0; r < 16; r += 4) g.Note(bar, r, kChKick, 60, kKick, volume);
}

void Backbeat(Grid& g, int bar, int volume = 60)
{
    g.Note(bar, 4, kChSnare, 60, kSnare, volume);
    g.Note(bar, 12, kChSnare, 60, kSnare, volume);
}

// Hats are written on the kit's scale and sit half as loud again in the mix.
int HatVolume(int v)
{
    return std::min(60, v * 3 / 2);
}

void OffbeatHats(Grid& g, NoiseSource& rnd, int bar, int volume, bool open)
{
    for (int r = 2; r < 16; r += 4)
        g.Note(bar, r, kChHats, 60, open ? kOpenHat : kClosedHat, HatVolume(volume) + rnd.Below(5) - 2);
}

// Sixteenths, the off-beat eighths strongest, the beats next.
void SixteenthHats(Grid& g, NoiseSource& rnd, int bar, int volume, bool openOffbeats)
{
    for (int r = 0; r < 16; ++r) {
        int v = r % 4 == 2 ? volume : r % 4 == 0 ? volume * 3 / 4 : volume / 2;
        bool open = openOffbeats && r % 4 == 2;
        g.Note(bar, r, kChHats, 60, open ? kOpenHat : kClosedHat, HatVolume(v) + rnd.Below(5) - 2);
    }
}

// The last half of a bar on the snare, louder with every hit, into a new section.
void SnareFill(Grid& g, int bar)
{
    const int rows[] = {8, 10, 12, 13, 14, 15};
    int v = 30;
    for (int r : rows) {
        g.Note(bar, r, kChSnare, 60, kSnare, v);
        v += 6;
    }
}

// A whole bar of sixteenths on the snare rising from quiet to full.
void SnareRoll(Grid& g, int bar, int fromRow = 0)
{
    for (int r = fromRow; r < 16; ++r) g.Note(bar, r, kChSnare, 60, kSnare, 14 + (r - fromRow) * 48 / (15 - fromRow));
}

void Crash(Grid& g, int bar, int volume = 48)
{
    g.Note(bar, 0, kChCrash, 60, kCrash, volume);
}
void Riser(Grid& g, int bar, int volume = 44)
{
    g.Note(bar, 0, kChRiser, 60, kRiser, volume);
}

// ---- Bass ----

// Root on the off-beat eighths, short: the bar breathes with the kick.
void OffbeatBass(Grid& g, int bar, const Chord& c, int volume)
{
    uint8_t root = NoteNumber(c.bass);
    for (int r = 2; r < 16; r += 4) {
        g.Note(bar, r, kChBass, r == 14 ? uint8_t(root + 12) : root, kBass, volume);
        g.Off(bar, r + 1, kChBass);
    }
}

// The three sixteenths after each kick, the last an octave up.
void RollingBass(Grid& g, int bar, const Chord& c, int volume)
{
    uint8_t root = NoteNumber(c.bass);
    for (int beat = 0; beat < 4; ++beat) {
        int r = beat * 4;
        g.Off(bar, r, kChBass);
        g.Note(bar, r + 1, kChBass, root, kBass, volume - 6);
        g.Note(bar, r + 2, kChBass, root, kBass, volume);
        g.Note(bar, r + 3, kChBass, uint8_t(root + 12), kBass, volume - 10);
    }
}

void HeldBass(Grid& g, int bar, const Chord& c, int volume)
{
    g.Note(bar, 0, kChBass, NoteNumber(c.bass), kBass, volume);
    g.Note(bar, 8, kChBass, NoteNumber(c.bass), kBass, volume - 8);
}

// ---- Harmony ----

// The pad holds tones the chords share and moves only the voices that change;
// the volume column follows `volume` on every bar.
void PadBar(Grid& g, int bar, const Chord& c, const Chord* previous, int volume)
{
    for (int v = 0; v < 3; ++v) {
        uint8_t note = NoteNumber(c.pad[size_t(v)]);
        Cell& cell = g.At(bar, 0, kChPad1 + v);
        if (previous == nullptr || NoteNumber(previous->pad[size_t(v)]) != note) {
            g.Note(bar, 0, kChPad1 + v, note, kPad, volume);
        } else {
            cell.volume = uint8_t(volume);
        }
    }
}

// Sixteenths over the chord, up and down in sixes against the bar's fours.
void Arpeggio(Grid& g, int bar, const Chord& c, int volume)
{
    static const int walk[] = {0, 1, 2, 3, 2, 1};
    for (int r = 0; r < 16; ++r) {
        int step = (bar * 16 + r) % 6;
        int v = r % 2 == 0 ? volume : volume * 3 / 4;
        g.Note(bar, r, kChArp, NoteNumber(c.arp[size_t(walk[step])]), kPluck, v);
    }
}

// A third below each note of the lead, in the key of A minor.
void HarmonyBelow(Grid& g, int firstBar, int endBar, int volume)
{
    static const int scale[] = {9, 11, 0, 2, 4, 5, 7}; // A B C D E F G
    for (int r = firstBar * kRowsPerBar; r < endBar * kRowsPerBar; ++r) {
        const Cell& lead = g.At(r, kChLead);
        if (lead.note == it_module::kNoNote) continue;
        Cell& h = g.At(r, kChHarmony);
        if (lead.note == kNoteOff) {
            h = lead;
            continue;
        }
        int pc = lead.note % 12;
        int degree = -1;
        for (int d = 0; d < 7; ++d)
            if (scale[d] == pc) degree = d;
        if (degree < 0) continue; // a note outside the key gets no harmony
        int target = scale[(degree + 5) % 7];
        int down = (pc - target + 12) % 12;
        h = lead;
        h.note = uint8_t(lead.note - down);
        h.volume = uint8_t(volume);
    }
    g.Off(endBar, 0, kChHarmony);
}

void PlayPhrase(Grid& g, int bar, const Phrase& lines, int volume, int channel = kChLead)
{
    for (size_t i = 0; i < lines.size(); ++i) g.Melody(bar + int(i), channel, kLead, lines[i], volume);
}

// ---- The form ----

// How loud each part of a bar with the whole band is.
struct FullBand {
    int pad, kick, snare, hats;
    bool openHats;
    int bass, arp;
};

void FullBandBar(Grid& g, NoiseSource& rnd, int bar, const std::vector<const Chord*>& chords, const FullBand& mix)
{
    const Chord& c = *chords[size_t(bar)];
    PadBar(g, bar, c, chords[size_t(bar - 1)], mix.pad);
    FourOnTheFloor(g, bar, mix.kick);
    Backbeat(g, bar, mix.snare);
    SixteenthHats(g, rnd, bar, mix.hats, mix.openHats);
    RollingBass(g, bar, c, mix.bass);
    Arpeggio(g, bar, c, mix.arp);
}

// A crash on the first bar of every four-bar phrase, the section's first the loudest.
void PhraseCrashes(Grid& g, int firstBar, int endBar, int firstVolume, int volume)
{
    for (int bar = firstBar; bar < endBar; bar += 4) Crash(g, bar, bar == firstBar ? firstVolume : volume);
}

void WriteIntro(Grid& g, NoiseSource& rnd, const std::vector<const Chord*>& chords)
{
    SectionBars s = Bars("intro");
    for (int i = 0; i < s.bars; ++i) {
        int bar = s.first + i;
        PadBar(g, bar, *chords[size_t(bar)], i == 0 ? nullptr : chords[size_t(bar - 1)], 18 + i * 5);
        if (i >= 4) Arpeggio(g, bar, *chords[size_t(bar)], 10 + (i - 4) * 5);
        if (i >= 6) OffbeatHats(g, rnd, bar, 22 + (i - 6) * 6, false);
    }
    int last = s.first + s.bars - 1;
    Riser(g, last);
    SnareRoll(g, last, 8);
}

void WriteA(Grid& g, NoiseSource& rnd, const std::vector<const Chord*>& chords)
{
    SectionBars s = Bars("a");
    for (int i = 0; i < s.bars; ++i) {
        int bar = s.first + i;
        const Chord& c = *chords[size_t(bar)];
        PadBar(g, bar, c, chords[size_t(bar - 1)], 42);
        FourOnTheFloor(g, bar);
        OffbeatBass(g, bar, c, 56);
        Arpeggio(g, bar, c, 24);
        if (i < 8) {
            OffbeatHats(g, rnd, bar, 34, false);
        } else {
            Backbeat(g, bar);
            SixteenthHats(g, rnd, bar, 34, false);
        }
    }
    Crash(g, s.first);
    Crash(g, s.first + 8, 40);
    SnareFill(g, s.first + s.bars - 1);
}

// Sixteen bars of the whole band under the theme: eight bars of it, its first
// half again, then `ending`; a fill into what follows.
void ThemeSection(Grid& g, NoiseSource& rnd, const std::vector<const Chord*>& chords, SectionBars s,
                  const FullBand& band, int crash, int lead, const Phrase& ending)
{
    for (int bar = s.first; bar < s.first + s.bars; ++bar) FullBandBar(g, rnd, bar, chords, band);
    PhraseCrashes(g, s.first, s.first + s.bars, crash, crash * 3 / 4);
    PlayPhrase(g, s.first, kTheme, lead);
    PlayPhrase(g, s.first + 8, {kTheme.begin(), kTheme.begin() + 4}, lead);
    PlayPhrase(g, s.first + 12, ending, lead);
    SnareFill(g, s.first + s.bars - 1);
}

void WriteB(Grid& g, NoiseSource& rnd, const std::vector<const Chord*>& chords)
{
    ThemeSection(g, rnd, chords, Bars("b"),
                 {.pad = 28, .kick = 60, .snare = 56, .hats = 32, .openHats = false, .bass = 50, .arp = 14}, 50, 52,
                 kThemeAnswer);
}

void WriteC(Grid& g, NoiseSource& rnd, const std::vector<const Chord*>& chords)
{
    SectionBars s = Bars("c");
    for (int i = 0; i < s.bars; ++i) {
        int bar = s.first + i;
        const Chord& c = *chords[size_t(bar)];
        PadBar(g, bar, c, i == 0 ? nullptr : chords[size_t(bar - 1)], 50);
        Arpeggio(g, bar, c, i < 8 ? 28 : 22);
        if (i >= 8) {
            HeldBass(g, bar, c, 50);
            if (i < 10) {
                g.Note(bar, 0, kChKick, 60, kKick, 52);
                g.Note(bar, 8, kChKick, 60, kKick, 52);
                OffbeatHats(g, rnd, bar, 26, false);
            } else {
                FourOnTheFloor(g, bar, 58);
                SixteenthHats(g, rnd, bar, 30, false);
            }
        }
    }
    g.Off(s.first, 0, kChBass); // the bass of b's last bar stops with the breakdown
    PlayPhrase(g, s.first + 4, kBreakdownLead, 52);
    int last = s.first + s.bars - 1;
    Riser(g, last, 48);
    SnareRoll(g, last);
}

// The theme again, brighter: open hats, a harmony a third below, and a turnaround into e.
// The climax: the theme again with more parts, not only louder: open hats, a
// harmony a third below, the theme doubled an octave up on the pad, a crash
// every two bars, the snare doubled on the last beat; a turnaround into e.
void WriteD(Grid& g, NoiseSource& rnd, const std::vector<const Chord*>& chords)
{
    SectionBars s = Bars("d");
    ThemeSection(g, rnd, chords, s,
                 {.pad = 46, .kick = 64, .snare = 60, .hats = 36, .openHats = true, .bass = 56, .arp = 28}, 56, 50,
                 kTurnaround);
    HarmonyBelow(g, s.first, s.first + 16, 28);
    for (int bar = s.first; bar < s.first + s.bars; ++bar) {
        if ((bar - s.first) % 2 == 1) Crash(g, bar, 34);
        if (bar != s.first + s.bars - 1) g.Note(bar, 14, kChSnare, 60, kSnare, 40);
    }
    for (int r = s.first * kRowsPerBar; r < (s.first + s.bars) * kRowsPerBar; ++r) {
        const Cell& lead = g.At(r, kChLead);
        if (lead.note == it_module::kNoNote) continue;
        Cell& c = g.At(r, kChCounter);
        c = lead;
        if (lead.note != kNoteOff) {
            c.note = uint8_t(lead.note + 12);
            c.instrument = kPad;
            c.volume = 34;
        }
    }
    g.Off(s.first + s.bars, 0, kChCounter);
}

void WriteE(Grid& g, NoiseSource& rnd, const std::vector<const Chord*>& chords)
{
    SectionBars s = Bars("e");
    const int finalBar = music_timeline::kFinalChordBar;
    for (int bar = s.first; bar < finalBar; ++bar) {
        int i = bar - s.first;
        if (i < 8) {
            FullBandBar(g, rnd, bar, chords,
                        {.pad = 36, .kick = 62, .snare = 58, .hats = 32, .openHats = i >= 4, .bass = 52, .arp = 18});
            continue;
        }
        // The band thins out for the cadence.
        const Chord& c = *chords[size_t(bar)];
        PadBar(g, bar, c, chords[size_t(bar - 1)], 40);
        FourOnTheFloor(g, bar, 56);
        OffbeatHats(g, rnd, bar, 30, false);
        OffbeatBass(g, bar, c, 52);
        Arpeggio(g, bar, c, 18);
    }
    PhraseCrashes(g, s.first, finalBar, 50, 36);
    PlayPhrase(g, s.first, kTheme, 56);
    PlayPhrase(g, s.first + 8, {kThemeAnswer.begin(), kThemeAnswer.begin() + 2}, 54);
    PlayPhrase(g, s.first + 10, kCadence, 56);
    SnareRoll(g, finalBar - 1, 4);
    Riser(g, finalBar - 1, 36);

    // The last chord: one hit, the pluck strummed, everything left to ring and fade.
    const Chord& home = *chords[size_t(finalBar)];
    g.Note(finalBar, 0, kChKick, 60, kKick, 64);
    Crash(g, finalBar, 60);
    g.Note(finalBar, 0, kChBass, NoteNumber(home.bass), kBass, 56);
    PadBar(g, finalBar, home, chords[size_t(finalBar - 1)], 52);
    for (int k = 0; k < 4; ++k) g.Note(finalBar, k, kChArp, NoteNumber(home.arp[size_t(k)]), kPluck, 34);
    const int lastBar = s.first + s.bars - 1;
    for (int ch : {int(kChBass), int(kChPad1), int(kChPad2), int(kChPad3), int(kChLead)}) g.Off(lastBar, 4, ch);
    // The global volume falls by 5 a row (W01 on each of a row's five later ticks)
    // from the fifth row of the last chord: 128 is gone two rows before the end.
    for (int r = finalBar * kRowsPerBar + 4; r < (lastBar + 1) * kRowsPerBar - 2; ++r) {
        Cell& c = g.At(r, kChRiser);
        c.effect = it_module::kEffectGlobalVolumeSlide;
        c.param = 0x01;
    }
}

} // namespace

std::vector<SyncEvent> SyncEvents(const it_module::Module& m)
{
    std::vector<SyncEvent> events;
    const int rowTicks = music_timeline::kClockTicksPerRow;
    for (size_t order = 0; order < m.orders.size(); ++order) {
        const int barTick = int(order) * music_timeline::kClockTicksPerBar;
        for (const auto& s : kSections)
            if (s.firstBar == int(order)) events.push_back({barTick, "section", s.name, 64});
        events.push_back({barTick, "bar", "", 64});
        if (m.orders[order] >= m.patterns.size()) continue;
        const it_module::Pattern& p = m.patterns[m.orders[order]];
        for (int row = 0; row < p.rows; ++row) {
            for (const auto& [channel, kind] : {std::pair{kChKick, "kick"}, {kChSnare, "snare"}, {kChCrash, "crash"}}) {
                if (channel >= p.channels) continue;
                const Cell& c = p.At(row, channel);
                if (c.note >= it_module::kNoNote) continue; // no note, cut or off
                events.push_back(
                    {barTick + row * rowTicks, kind, "", c.volume == it_module::kNoVolume ? 64 : c.volume});
            }
        }
    }
    return events;
}

std::string SyncTableText(const std::vector<SyncEvent>& events)
{
    std::string text = "# The music's events in ticks of the demo's 5 ms clock, written by musicgen\n"
                       "# from the module it composes: TICK KIND VOLUME, or TICK section NAME.\n";
    for (const SyncEvent& e : events) {
        text += std::to_string(e.tick) + " " + e.kind + " " +
                (e.kind == "section" ? e.name : std::to_string(e.volume)) + "\n";
    }
    return text;
}

namespace {

it_module::Pattern ToPattern(const Grid& g, int bar)
{
    it_module::Pattern p(kRowsPerBar, kChannels);
    p.cells = g.BarCells(bar, kRowsPerBar);
    return p;
}

} // namespace

it_module::Module ComposeSong()
{
    it_module::Module m;
    m.title = "z_Velmar";
    m.message = "z_Velmar\n"
                "The music of the tolvex demo.\n"
                "Every sample and every note written by tools/musicgen.\n"
                "A minor, 125 bpm, 78 bars.";
    m.initialSpeed = uint8_t(music_timeline::kSpeed);
    m.initialTempo = uint8_t(music_timeline::kTempo);
    m.globalVolume = 128;
    m.mixVolume = 70;
    m.channelPan.assign(kPan.begin(), kPan.end());
    m.samples = MakeSamples();
    m.instruments = MakeInstruments();

    const std::vector<const Chord*> chords = Progression();
    if (chords.size() != size_t(music_timeline::kTotalBars)) return {}; // CheckModule refuses it
    Grid g(music_timeline::kTotalBars);
    NoiseSource rnd(kMusicSeed ^ 0x5EC7'10A5ull);
    WriteIntro(g, rnd, chords);
    WriteA(g, rnd, chords);
    WriteB(g, rnd, chords);
    WriteC(g, rnd, chords);
    WriteD(g, rnd, chords);
    WriteE(g, rnd, chords);
    // The lead's echo, a dotted eighth later, and the arpeggio's, an eighth later.
    g.Echo(kChLead, kChLeadEcho, 3, 40, 0, g.Rows());
    g.Echo(kChArp, kChArpEcho, 2, 35, 0, g.Rows());

    for (int bar = 0; bar < music_timeline::kTotalBars; ++bar) {
        it_module::Pattern p = ToPattern(g, bar);
        auto same = std::find(m.patterns.begin(), m.patterns.end(), p);
        if (same == m.patterns.end()) {
            m.orders.push_back(uint8_t(m.patterns.size()));
            m.patterns.push_back(std::move(p));
        } else {
            m.orders.push_back(uint8_t(same - m.patterns.begin()));
        }
    }
    return m;
}

} // namespace musicgen

// Writes the Impulse Tracker format: the 192-byte header, the order list,
// the offset tables, the song message, 554-byte instruments, 80-byte sample
// headers, packed patterns and the sample data, in that order, all
// little-endian.
#include "it_module.h"

namespace it_module {

namespace {

// Goes out as the bytes 14 02, twice in the module header and once in each instrument header.
constexpr uint16_t kTrackerVersion = 0x0214;
constexpr size_t kHeaderSize = 192;
constexpr size_t kInstrumentSize = 554;
constexpr size_t kSampleHeaderSize = 80;
constexpr size_t kEnvelopePoints = 25;
constexpr uint8_t kOrderEnd = 255;
// In an instrument this bit turns the default pan off. The channel pan table in WriteModule sets
// the same bit value for another purpose, to disable a channel.
constexpr uint8_t kNoPan = 128; // "don't use" bit of a default pan

// A growing byte buffer that the writers append to in file order. Size() is at once the length so
// far and the file offset of the next byte, which is how WriteModule learns where each block
// begins.
class Bytes {
public:
    size_t Size() const { return data.size(); }
    void U8(uint8_t v) { data.push_back(v); }
    void U16(uint16_t v)
    {
        // Low byte first by shifting, so the file is little-endian whatever the host's own byte
        // order.
        U8(uint8_t(v));
        U8(uint8_t(v >> 8));
    }
    void U32(uint32_t v)
    {
        U16(uint16_t(v));
        U16(uint16_t(v >> 16));
    }
    // The array of five takes a four-letter literal with its NUL, so a tag of another length does
    // not compile. The NUL is not written.
    void Magic(const char (&magic)[5])
    {
        for (int i = 0; i < 4; ++i) U8(uint8_t(magic[i]));
    }
    // A fixed text field of `width` bytes, NUL-padded and NUL-terminated.
    void Field(const std::string& text, size_t width)
    {
        // The last byte is 0 even when the text is too long: "abcdef" in a width of 4 gives a, b,
        // c, 0. Empty text gives `width` zeros.
        for (size_t i = 0; i < width; ++i) U8(i + 1 < width && i < text.size() ? uint8_t(text[i]) : 0);
    }
    void Zeros(size_t n) { data.insert(data.end(), n, 0); }
    // Overwrites four bytes that must already have been appended: `at` + 3 has to be below Size(),
    // and nothing here checks it.
    void PatchU32(size_t at, uint32_t v)
    {
        for (size_t i = 0; i < 4; ++i) data[at + i] = uint8_t(v >> (8 * i));
    }
    // Moves the bytes out instead of copying them, so it is the last call made on a buffer.
    std::vector<uint8_t> Take() { return std::move(data); }

private:
    std::vector<uint8_t> data;
};

// The block has a fixed size of 82 bytes: 6 of header, 25 points of 3 bytes and 1 of padding.
// Points {64,0}, {54,6}, {46,16}, {0,19} with sustain point 2 give flags 5, count 4, loop 0 and 0,
// sustain 2 and 2, then the four points and 21 zero ones.
void WriteEnvelope(Bytes& out, const Instrument& ins)
{
    const auto& points = ins.volumeEnvelope;
    uint8_t flags = points.empty() ? 0 : 1;
    // Bit 1 switches the envelope on and bit 4 its sustain loop. Without bit 4 the sustain bytes
    // below are ignored, so a sustain point of -1 can be written as 0.
    if (!points.empty() && ins.sustainPoint >= 0) flags |= 4;
    out.U8(flags);
    out.U8(uint8_t(points.size()));
    out.U8(0); // loop begin and end: no loop
    out.U8(0);
    uint8_t sustain = uint8_t(ins.sustainPoint < 0 ? 0 : ins.sustainPoint);
    // The format has a sustain loop with a begin and an end. Giving both the same point makes the
    // envelope hold there until note off.
    out.U8(sustain);
    out.U8(sustain);
    for (size_t i = 0; i < kEnvelopePoints; ++i) {
        EnvelopePoint p = i < points.size() ? points[i] : EnvelopePoint{0, 0};
        out.U8(uint8_t(p.value));
        out.U16(p.tick);
    }
    out.U8(0);
}

void WriteEmptyEnvelope(Bytes& out)
{
    // Same 82 bytes as WriteEnvelope, all zero: the flags byte of 0 leaves the envelope off, and
    // the length keeps the fields after it in place.
    out.Zeros(6 + 3 * kEnvelopePoints + 1);
}

void WriteInstrument(Bytes& out, const Instrument& ins)
{
    out.Magic("IMPI");
    out.Field("", 12); // DOS file name
    out.U8(0);
    out.U8(ins.newNoteAction);
    out.U8(0); // duplicate check type: off
    out.U8(0); // duplicate check action
    out.U16(ins.fadeOut);
    out.U8(0);  // pitch-pan separation
    out.U8(60); // pitch-pan centre
    out.U8(ins.globalVolume);
    out.U8(32 | kNoPan); // the channel's pan stands
    out.U8(0);           // random volume variation
    out.U8(0);           // random pan variation
    out.U16(kTrackerVersion);
    out.U8(1); // samples in the instrument (read only from instrument files)
    out.U8(0);
    out.Field(ins.name, 26);
    out.U8(0);       // initial filter cut-off: off
    out.U8(0);       // resonance: off
    out.U8(0);       // MIDI channel
    out.U8(255);     // MIDI program: none
    out.U16(0xFFFF); // MIDI bank: none
    // The note table, 120 pairs of note and sample. Each note maps to itself, so the pitch in a
    // pattern is the pitch played, and the same sample serves the whole keyboard.
    for (int note = 0; note < 120; ++note) {
        out.U8(uint8_t(note));
        out.U8(ins.sample);
    }
    WriteEnvelope(out, ins);
    WriteEmptyEnvelope(out); // panning
    WriteEmptyEnvelope(out); // pitch
    out.Zeros(4);
}

// Bits of the sample header's flag byte. The format's bits for stereo and compressed data are not
// among them, so they stay clear and a player reads plain mono data.
enum SampleFlags : uint8_t { kHasData = 1, k16Bit = 2, kLoop = 16 };

// The header of a sample whose data starts at `dataOffset`.
void WriteSampleHeader(Bytes& out, const Sample& s, uint32_t dataOffset)
{
    out.Magic("IMPS");
    out.Field("", 12);
    out.U8(0);
    out.U8(s.globalVolume);
    // Gives 3 for a one-shot sample and 19 for a looped one.
    out.U8(uint8_t(kHasData | k16Bit | (s.loop ? kLoop : 0)));
    out.U8(s.defaultVolume);
    out.Field(s.name, 26);
    out.U8(1);  // conversion: signed samples
    out.U8(32); // default pan, not used
    // Length and loop points are counted in samples, not bytes: 800 samples of 16 bits are written
    // as 800 and take 1600 bytes.
    out.U32(uint32_t(s.pcm.size()));
    out.U32(s.loop ? s.loopStart : 0);
    out.U32(s.loop ? s.loopEnd : 0);
    out.U32(s.c5Speed);
    out.U32(0); // sustain loop: none
    out.U32(0);
    out.U32(dataOffset);
    out.U8(s.vibratoSpeed);
    out.U8(s.vibratoDepth);
    out.U8(s.vibratoRate);
    out.U8(0); // vibrato waveform: sine
}

enum MaskBits : uint8_t { kMaskNote = 1, kMaskInstrument = 2, kMaskVolume = 4, kMaskEffect = 8 };

// A pattern's packed rows: each cell with content as its channel byte (with
// bit 7: a mask follows), the mask, then the fields the mask names; 0 ends
// a row.
void WritePackedPattern(Bytes& out, const Pattern& p)
{
    // Packed into a buffer of its own because the length stands before the rows and is not known
    // until they are done.
    Bytes rows;
    for (int r = 0; r < p.rows; ++r) {
        for (int c = 0; c < p.channels; ++c) {
            const Cell& cell = p.At(r, c);
            // The mask is built from the "nothing here" values of Cell, so an instrument without a
            // note is still written. A parameter goes out only with an effect.
            uint8_t mask = 0;
            if (cell.note != kNoNote) mask |= kMaskNote;
            if (cell.instrument != 0) mask |= kMaskInstrument;
            if (cell.volume != kNoVolume) mask |= kMaskVolume;
            if (cell.effect != kEffectNone) mask |= kMaskEffect;
            if (mask == 0) continue;
            // Channels count from 1 here, because a 0 byte would read as the end of the row. Note
            // 60 with instrument 6 on channel index 0 packs to 81 03 3C 06 in hex.
            rows.U8(uint8_t((c + 1) | 0x80));
            rows.U8(mask);
            if (mask & kMaskNote) rows.U8(cell.note);
            if (mask & kMaskInstrument) rows.U8(cell.instrument);
            if (mask & kMaskVolume) rows.U8(cell.volume);
            if (mask & kMaskEffect) {
                rows.U8(cell.effect);
                rows.U8(cell.param);
            }
        }
        // Written for empty rows too, since a reader counts rows by these zeros: 64 empty rows
        // pack to 64 zero bytes.
        rows.U8(0);
    }
    std::vector<uint8_t> packed = rows.Take();
    // The length covers the packed rows alone, not this 8-byte pattern header.
    out.U16(uint16_t(packed.size()));
    out.U16(uint16_t(p.rows));
    out.Zeros(4);
    for (uint8_t b : packed) out.U8(b);
}

bool NoteValid(uint8_t note)
{
    return note < 120 || note == kNoteOff || note == kNoteCut || note == kNoNote;
}

} // namespace

// Returns the first problem it meets, as text. Instruments and samples are numbered from 1 in it
// and patterns from 0, the way cells and orders refer to them.
std::string CheckModule(const Module& m)
{
    if (m.channelPan.empty() || m.channelPan.size() > size_t(kMaxChannels)) return "channel count out of range";
    for (uint8_t pan : m.channelPan)
        if (pan > 64) return "channel pan above 64";
    // The end mark takes one more entry, so the longest list is written as 256.
    if (m.orders.empty() || m.orders.size() > 255) return "order count out of range";
    // This also rejects a module without patterns: the order list is not empty, and any number is
    // >= 0.
    for (uint8_t o : m.orders)
        if (o >= m.patterns.size())
            return "order names pattern " + std::to_string(o) + " of " + std::to_string(m.patterns.size());
    if (m.instruments.empty() || m.instruments.size() > 99) return "instrument count out of range";
    if (m.samples.empty() || m.samples.size() > 99) return "sample count out of range";
    // Keeps pattern numbers at 199 or below, clear of the end mark 255 in the order list.
    if (m.patterns.size() > 200) return "pattern count out of range";
    if (m.globalVolume > 128 || m.mixVolume > 128) return "global or mix volume above 128";
    for (size_t i = 0; i < m.instruments.size(); ++i) {
        const Instrument& ins = m.instruments[i];
        std::string where = "instrument " + std::to_string(i + 1) + ": ";
        if (ins.sample == 0 || ins.sample > m.samples.size()) return where + "names no sample";
        if (ins.volumeEnvelope.size() > kEnvelopePoints) return where + "more than 25 envelope points";
        if (ins.volumeEnvelope.size() == 1) return where + "an envelope needs two points";
        for (size_t k = 0; k < ins.volumeEnvelope.size(); ++k) {
            const EnvelopePoint& p = ins.volumeEnvelope[k];
            if (p.value < 0 || p.value > 64) return where + "envelope value out of 0..64";
            if (k > 0 && p.tick <= ins.volumeEnvelope[k - 1].tick) return where + "envelope ticks must increase";
        }
        // Without an envelope the size is 0, so -1 passes and a sustain point of 0 is refused.
        if (ins.sustainPoint >= int(ins.volumeEnvelope.size())) return where + "sustain point past the envelope";
        if (ins.newNoteAction > 3 || ins.fadeOut > 256 || ins.globalVolume > 128) return where + "field out of range";
    }
    for (size_t i = 0; i < m.samples.size(); ++i) {
        const Sample& s = m.samples[i];
        std::string where = "sample " + std::to_string(i + 1) + ": ";
        if (s.pcm.empty()) return where + "no data";
        // `loopEnd` is exclusive, so it may equal the sample count: 800 samples can loop over 0 to
        // 800.
        if (s.loop && !(s.loopStart < s.loopEnd && s.loopEnd <= s.pcm.size())) return where + "loop outside the data";
        if (s.globalVolume > 64 || s.defaultVolume > 64) return where + "volume above 64";
        if (s.c5Speed == 0) return where + "no playback rate";
    }
    for (size_t i = 0; i < m.patterns.size(); ++i) {
        const Pattern& p = m.patterns[i];
        std::string where = "pattern " + std::to_string(i) + ": ";
        if (p.rows < 1 || p.rows > 200) return where + "row count out of 1..200";
        // With the channel count tied to the pan list, it is at most 64, and the packed channel
        // number fits below bit 7.
        if (p.channels != int(m.channelPan.size())) return where + "channel count differs from the module's";
        for (const Cell& c : p.cells) {
            if (!NoteValid(c.note)) return where + "note out of range";
            // 0 means no instrument and passes; the numbers from 1 up to the count are valid.
            if (c.instrument > m.instruments.size()) return where + "names a missing instrument";
            if (c.volume > 64 && c.volume != kNoVolume) return where + "volume column above 64";
        }
    }
    return {};
}

// Writes front to back in one pass. Offsets not yet known go out as zeros and are patched when
// their target begins, so each PatchU32 must stand directly before the first byte of the block it
// points to.
std::vector<uint8_t> WriteModule(const Module& m)
{
    Bytes out;
    const uint16_t orderCount = uint16_t(m.orders.size() + 1); // with the end mark
    const auto insCount = uint16_t(m.instruments.size());
    const auto smpCount = uint16_t(m.samples.size());
    const auto patCount = uint16_t(m.patterns.size());

    std::string message;
    // The format ends message lines with a carriage return. The closing NUL counts in the length:
    // "a\nb" is stored as 4 bytes.
    for (char c : m.message) message.push_back(c == '\n' ? '\r' : c);
    if (!message.empty()) message.push_back('\0');

    out.Magic("IMPM");
    out.Field(m.title, 26);
    out.U8(4);  // row highlight: beat
    out.U8(16); // row highlight: bar
    out.U16(orderCount);
    out.U16(insCount);
    out.U16(smpCount);
    out.U16(patCount);
    out.U16(kTrackerVersion);
    out.U16(kTrackerVersion);
    enum : uint16_t { kStereo = 1, kInstruments = 4, kLinearSlides = 8 };
    out.U16(kStereo | kInstruments | kLinearSlides);
    out.U16(message.empty() ? 0 : 1); // special: a song message follows
    out.U8(m.globalVolume);
    out.U8(m.mixVolume);
    out.U8(m.initialSpeed);
    out.U8(m.initialTempo);
    out.U8(128); // stereo separation
    out.U8(0);   // pitch wheel depth
    out.U16(uint16_t(message.size()));
    const size_t messageOffsetAt = out.Size();
    out.U32(0);
    out.U32(0); // reserved
    // All 64 entries are written whatever the channel count. For unused channels 32 is the centre
    // and 128 the bit that disables them.
    for (int c = 0; c < kMaxChannels; ++c)
        out.U8(c < int(m.channelPan.size()) ? m.channelPan[size_t(c)] : uint8_t(32 | 128));
    for (int c = 0; c < kMaxChannels; ++c) out.U8(64); // channel volume
    for (uint8_t o : m.orders) out.U8(o);
    out.U8(kOrderEnd);

    // The three tables follow the orders without a gap, as a reader finds them from the counts
    // alone. With 2 orders and the end mark the first starts at 192 + 3 = 195, and after 10
    // instruments the next at 235.
    const size_t insTable = out.Size();
    out.Zeros(4 * size_t(insCount));
    const size_t smpTable = out.Size();
    out.Zeros(4 * size_t(smpCount));
    const size_t patTable = out.Size();
    out.Zeros(4 * size_t(patCount));

    if (!message.empty()) {
        out.PatchU32(messageOffsetAt, uint32_t(out.Size()));
        for (char c : message) out.U8(uint8_t(c));
    }
    for (size_t i = 0; i < m.instruments.size(); ++i) {
        out.PatchU32(insTable + 4 * i, uint32_t(out.Size()));
        WriteInstrument(out, m.instruments[i]);
    }
    // Sample data follows the patterns; its offsets are known once they are laid out.
    std::vector<size_t> smpHeaders;
    for (size_t i = 0; i < m.samples.size(); ++i) {
        out.PatchU32(smpTable + 4 * i, uint32_t(out.Size()));
        smpHeaders.push_back(out.Size());
        WriteSampleHeader(out, m.samples[i], 0);
    }
    for (size_t i = 0; i < m.patterns.size(); ++i) {
        out.PatchU32(patTable + 4 * i, uint32_t(out.Size()));
        WritePackedPattern(out, m.patterns[i]);
    }
    for (size_t i = 0; i < m.samples.size(); ++i) {
        // The place of the data offset in the 80-byte header; it moves if a field before it in
        // WriteSampleHeader changes.
        constexpr size_t kDataPointerAt = 72;
        out.PatchU32(smpHeaders[i] + kDataPointerAt, uint32_t(out.Size()));
        for (int16_t v : m.samples[i].pcm) out.U16(uint16_t(v));
    }
    // These sums compare constants, not bytes written. A field added to the header or the
    // instrument has to be added to its sum by hand.
    static_assert(kHeaderSize == 4 + 26 + 2 + 8 + 4 + 4 + 8 + 4 + 4 + 2 * kMaxChannels);
    static_assert(kInstrumentSize == 64 + 240 + 3 * (6 + 3 * kEnvelopePoints + 1) + 4);
    static_assert(kSampleHeaderSize == 80);
    return out.Take();
}

} // namespace it_module

// The IT writer pinned by offsets and bytes worked out by hand from the
// format's layout, checked again by libopenmpt reading the same file; and the
// module checks, one broken field per row.
#include "it_module.h"
#include "module_render.h"

#include <libopenmpt/libopenmpt.h>

#include <gtest/gtest.h>

#include <functional>

namespace {

using it_module::Module;

// One channel, one order, one pattern of two rows (a note with a volume
// slide, then a note off), one instrument with a two-point envelope, one
// sample of four values.
Module Tiny()
{
    // The layout test's offsets and sizes follow from these contents, so a longer pattern, another
    // envelope point or more sample data changes the numbers there.
    Module m;
    m.title = "t";
    m.initialSpeed = 6;
    m.initialTempo = 125;
    // One entry per channel, so this list also sets the channel count. Pan runs from 0 to 64, and
    // 32 is the middle.
    m.channelPan = {32};
    m.orders = {0};
    it_module::Instrument ins;
    ins.name = "i";
    ins.newNoteAction = 2;
    // Points are value, then tick: 64 at tick 0 falling to 0 at tick 10.
    ins.volumeEnvelope = {{64, 0}, {0, 10}};
    m.instruments = {ins};
    it_module::Sample s;
    s.name = "s";
    // Chosen to show byte order and sign: -2 is stored as FE FF, 300 as 2C 01 and the lowest
    // value, -32768, as 00 80.
    s.pcm = {1, -2, 300, -32768};
    s.c5Speed = 8363;
    m.samples = {s};
    it_module::Pattern p(2, 1);
    // The cell holds note, instrument, volume, effect and parameter, so the packed row must carry
    // all of them. The next row sets only a note, which gives the shortest kind of cell.
    p.At(0, 0) = {60, 1, 64, it_module::kEffectVolumeSlide, 0x0F};
    p.At(1, 0).note = it_module::kNoteOff;
    m.patterns = {p};
    return m;
}

// Reads a little-endian number by starting at its highest byte: 14 02 becomes 0x02, then 0x0214.
// The checked access throws past the end, so a file that is too short fails the test and is not
// read out of bounds.
uint32_t Le(const std::vector<uint8_t>& b, size_t at, int width)
{
    uint32_t v = 0;
    for (int i = width - 1; i >= 0; --i) v = v << 8 | b.at(at + size_t(i));
    return v;
}

// Header 192, orders 0 and the end mark at 192, the three offset tables
// at 194, 198 and 202; the instrument at 206 (554 bytes), the sample header
// at 760 (80), the pattern at 840 (8 + 12), the sample data at 860.
TEST(ItWriter, LaysOutTheFileAsTheFormatDoes)
{
    const std::vector<uint8_t> b = it_module::WriteModule(Tiny());
    // The sample data starts at 860 and takes four values of two bytes, 868 in all. A wrong size
    // stops the test here, before the fixed ranges below are cut from the buffer.
    ASSERT_EQ(b.size(), 868u);
    struct Field {
        size_t at;
        int width;
        uint32_t value;
        const char* what;
    };
    // Offsets inside a block are written as its start plus the field's place. The keyboard table
    // has two bytes per note from 64 on, so note 60 is at 206 + 64 + 120. Envelope points take
    // three bytes from 310 on, a value and a 16-bit tick, which puts point 1 at 313 and its tick
    // at 314.
    const Field fields[] = {
        {0, 4, 0x4D504D49, "IMPM"},
        {4, 1, 't', "title"},
        {5, 1, 0, "title end"},
        {32, 2, 2, "orders with the end mark"},
        {34, 2, 1, "instruments"},
        {36, 2, 1, "samples"},
        {38, 2, 1, "patterns"},
        {40, 2, 0x0214, "made with"},
        {42, 2, 0x0214, "compatible with"},
        {44, 2, 0x0D, "stereo, instruments, linear slides"},
        {46, 2, 0, "no message"},
        {48, 1, 128, "global volume"},
        {49, 1, 48, "mix volume"},
        {50, 1, 6, "speed"},
        {51, 1, 125, "tempo"},
        {64, 1, 32, "channel 1 pan"},
        {65, 1, 160, "channel 2 disabled"},
        {128, 1, 64, "channel volume"},
        {192, 1, 0, "order 0"},
        {193, 1, 255, "end of orders"},
        {194, 4, 206, "instrument offset"},
        {198, 4, 760, "sample offset"},
        {202, 4, 840, "pattern offset"},
        {206, 4, 0x49504D49, "IMPI"},
        {206 + 17, 1, 2, "new note action"},
        {206 + 24, 1, 128, "instrument volume"},
        {206 + 32, 1, 'i', "instrument name"},
        {206 + 64 + 2 * 60, 1, 60, "keyboard note C-5"},
        {206 + 64 + 2 * 60 + 1, 1, 1, "keyboard sample"},
        {206 + 304, 1, 1, "envelope on, no sustain"},
        {206 + 305, 1, 2, "envelope points"},
        {206 + 310, 1, 64, "point 0 value"},
        {206 + 313, 1, 0, "point 1 value"},
        {206 + 314, 2, 10, "point 1 tick"},
        {760, 4, 0x53504D49, "IMPS"},
        {760 + 17, 1, 64, "sample volume"},
        {760 + 18, 1, 0x03, "data, 16-bit"},
        {760 + 20, 1, 's', "sample name"},
        {760 + 46, 1, 1, "signed"},
        {760 + 48, 4, 4, "length"},
        {760 + 60, 4, 8363, "C-5 rate"},
        {760 + 72, 4, 860, "data offset"},
    };
    for (const Field& f : fields) EXPECT_EQ(Le(b, f.at, f.width), f.value) << f.what << " at " << f.at;

    const std::vector<uint8_t> pattern(b.begin() + 840, b.begin() + 860);
    // 0x81 is channel 1 with a mask byte to follow. In the mask, 1 stands for note, 2 for
    // instrument, 4 for volume and 8 for effect with parameter, so 0x0F announces five bytes and
    // 0x01 just one. The rows take 8 and 4 bytes, the packed length of 12, which leaves out the
    // 8-byte header.
    const std::vector<uint8_t> expectedPattern = {
        12,   0,    2,   0, 0,  0, 0,    0, // packed length, rows, reserved
        0x81, 0x0F, 60,  1, 64, 4, 0x0F, 0, // channel 1: note, instrument, volume, D0F; end of row
        0x81, 0x01, 255, 0,                 // channel 1: note off; end of row
    };
    EXPECT_EQ(pattern, expectedPattern);
    const std::vector<uint8_t> data(b.begin() + 860, b.end());
    EXPECT_EQ(data, (std::vector<uint8_t>{0x01, 0x00, 0xFE, 0xFF, 0x2C, 0x01, 0x00, 0x80}));
}

TEST(ItWriter, LibopenmptReadsWhatItWrites)
{
    const std::vector<uint8_t> b = it_module::WriteModule(Tiny());
    openmpt_module* m = openmpt_module_create_from_memory2(b.data(), b.size(), openmpt_log_func_silent, nullptr,
                                                           openmpt_error_func_ignore, nullptr, nullptr, nullptr,
                                                           nullptr);
    ASSERT_NE(m, nullptr);
    // The library counts one order where the header says 2, since the header's count includes the
    // end mark.
    EXPECT_EQ(openmpt_module_get_num_orders(m), 1);
    EXPECT_EQ(openmpt_module_get_num_patterns(m), 1);
    EXPECT_EQ(openmpt_module_get_num_instruments(m), 1);
    EXPECT_EQ(openmpt_module_get_num_samples(m), 1);
    EXPECT_EQ(openmpt_module_get_pattern_num_rows(m, 0), 2);
    // Two rows of six 20 ms ticks.
    EXPECT_NEAR(openmpt_module_get_duration_seconds(m), 0.24, 1e-9);
    // Strings returned by libopenmpt belong to the caller, so each is released with the library's
    // own function after its check.
    const char* type = openmpt_module_get_metadata(m, "type");
    EXPECT_STREQ(type, "it");
    openmpt_free_string(type);
    const char* name = openmpt_module_get_sample_name(m, 0);
    EXPECT_STREQ(name, "s");
    openmpt_free_string(name);
    const char* ins = openmpt_module_get_instrument_name(m, 0);
    EXPECT_STREQ(ins, "i");
    openmpt_free_string(ins);
    openmpt_module_destroy(m);
}

TEST(ItWriter, ASongMessageEndsInItsOwnLines)
{
    Module m = Tiny();
    m.message = "one\ntwo";
    const std::vector<uint8_t> b = it_module::WriteModule(m);
    // Bit 0 of this field says that a message is present; the module without one has 0 here.
    EXPECT_EQ(Le(b, 46, 2), 1u);
    EXPECT_EQ(Le(b, 54, 2), 8u); // "one\rtwo" and its NUL
    const uint32_t at = Le(b, 56, 4);
    // The explicit length of 8 keeps the closing NUL in the expected string. Built from the
    // literal alone, it would stop before the NUL and compare only seven characters.
    EXPECT_EQ(std::string(b.begin() + at, b.begin() + at + 8), std::string("one\rtwo\0", 8));
    EXPECT_EQ(Le(b, 194, 4), at + 8); // the instrument follows the message
}

TEST(ItWriter, ModuleChecksRefuseOneBrokenFieldEach)
{
    // The unbroken module must pass first, otherwise a row's complaint might not come from the
    // field that row breaks.
    ASSERT_EQ(it_module::CheckModule(Tiny()), "");
    struct Row {
        const char* expected;
        std::function<void(Module&)> breakIt;
    };
    // Most rows go just one step over a limit: 65 where 64 is allowed, or note 120 where 119 is
    // the last. The envelope row sets the second tick equal to the first, so equal ticks are
    // refused too. Messages number instruments and samples from 1 but patterns from 0.
    const Row rows[] = {
        {"channel count", [](Module& m) { m.channelPan.clear(); }},
        {"channel pan above 64", [](Module& m) { m.channelPan[0] = 65; }},
        {"order names pattern 1 of 1", [](Module& m) { m.orders = {1}; }},
        {"order count", [](Module& m) { m.orders.clear(); }},
        {"instrument 1: names no sample", [](Module& m) { m.instruments[0].sample = 2; }},
        {"instrument 1: envelope ticks must increase", [](Module& m) { m.instruments[0].volumeEnvelope[1].tick = 0; }},
        {"instrument 1: envelope value", [](Module& m) { m.instruments[0].volumeEnvelope[0].value = 65; }},
        {"instrument 1: an envelope needs two points", [](Module& m) { m.instruments[0].volumeEnvelope.pop_back(); }},
        {"instrument 1: sustain point past", [](Module& m) { m.instruments[0].sustainPoint = 2; }},
        {"sample 1: loop outside",
         [](Module& m) {
             m.samples[0].loop = true;
             // The sample has four values, so a loop end of 5 lies one past the furthest allowed.
             m.samples[0].loopEnd = 5;
         }},
        {"sample 1: no data", [](Module& m) { m.samples[0].pcm.clear(); }},
        {"sample 1: volume above 64", [](Module& m) { m.samples[0].defaultVolume = 65; }},
        {"pattern 0: note out of range", [](Module& m) { m.patterns[0].At(0, 0).note = 120; }},
        {"pattern 0: names a missing instrument", [](Module& m) { m.patterns[0].At(0, 0).instrument = 2; }},
        {"pattern 0: volume column above 64", [](Module& m) { m.patterns[0].At(0, 0).volume = 65; }},
        {"pattern 0: channel count differs", [](Module& m) { m.channelPan.push_back(32); }},
    };
    for (const Row& row : rows) {
        // A fresh module for each row keeps the breaks from adding up.
        Module m = Tiny();
        row.breakIt(m);
        // Only part of the message is compared, so the checker may add detail around it.
        EXPECT_NE(it_module::CheckModule(m).find(row.expected), std::string::npos)
            << row.expected << " got: " << it_module::CheckModule(m);
    }
}

} // namespace

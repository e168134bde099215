// Sync lines: the key rows they stand for on a small table, worked by hand,
// and the faults a scene maker sees, each at the Sync line's own line.
#include "sync_lines.h"
#include "tsbc.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Kicks at 100, 130, 200, 260 (scene 1, start 0) and at 1010 and 1100
// (scene 2, start 1000); a snare on the tick of the kick at 130; sections
// and a hat that no line asks for.
const char* const kTable = "# events, written by hand\n"
                           "0 section intro\n"
                           "100 kick 64\n"
                           "130 snare 32\n"
                           "130 kick 64\n"
                           "200 kick 128\n"
                           "\n"
                           "260 kick 64\n"
                           "400 section a\n"
                           "1010 kick 64\n"
                           "1100 kick 48\n"
                           "1150 hat 64\n";

tsbc::SyncTable Table()
{
    tsbc::SyncTableResult read = tsbc::ReadSyncTable(kTable, "m.sync.txt");
    EXPECT_TRUE(read.Ok()) << read.error;
    return read.table;
}

std::string Scene(const std::string& start, const std::string& keys)
{
    return "CreateScene \"s" + start + "\"\nSetSceneStart " + start +
           "\nAddObject group \"g\"\nController opacity linear-float\nKeys opacity\n" + keys + "End\n";
}

TEST(TsbcSync, TheTableIsReadAsMusicgenWritesIt)
{
    const tsbc::SyncTable table = Table();
    ASSERT_EQ(table.events.size(), 10u);
    EXPECT_EQ(table.events[0].tick, 0);
    EXPECT_EQ(table.events[0].kind, "section");
    EXPECT_EQ(table.events[0].volume, 0) << "a section's name is no volume";
    EXPECT_EQ(table.events[4].tick, 200);
    EXPECT_EQ(table.events[4].kind, "kick");
    EXPECT_EQ(table.events[4].volume, 128);
}

TEST(TsbcSync, EachLineGivesTheKeyRowsWorkedByHand)
{
    const tsbc::SyncTable table = Table();
    const struct {
        const char* line;
        double start;
        std::vector<std::string> rows;
    } cases[] = {
        // Kicks at 100, 130, 200, 260 in [100, 300); each key must lie
        // before the next kick (or 300): +40 after 100 is 140, past 130,
        // and +40 after 260 is 300: both left out.
        {"Sync kick 100 300 -1 0 | +0 1 | +40 0",
         0,
         {"99 0", "100 1", "129 0", "130 1", "170 0", "199 0", "200 1", "240 0", "259 0", "260 1"}},
        // -50 before 130 is 80, not after the key at 100 before it: left out.
        {"Sync kick 100 300 -50 0 | +0 1", 0, {"50 0", "100 1", "130 1", "150 0", "200 1", "210 0", "260 1"}},
        // FROM counts in, TO not: the kicks at 130 and 200 only.
        {"Sync kick 130 200 +0 1", 0, {"130 1"}},
        // Two kinds; the kick on the snare's tick counts once, with the
        // snare's volume. 1.23456 * 64/64 = 1.235, * 32/64 = 0.61728 ->
        // 0.6173, * 128/64 = 2.46912 -> 2.469 (%.4g); +1 is not scaled.
        {"Sync kick,snare 100 300 +0* 1.23456 | +1 0.5",
         0,
         {"100 1.235", "101 0.5", "130 0.6173", "131 0.5", "200 2.469", "201 0.5", "260 1.235", "261 0.5"}},
        {"Sync snare 0 1000 -2* 10 -4 | +3 7", 0, {"128 5 -2", "133 7"}},
        // From the scene's start at 1000: kicks at 10 and 100. -60 before
        // 10 would be before tick 0, and before the key before it.
        {"Sync kick 0 200 -60 0 | +0 1", 1000, {"10 1", "40 0", "100 1"}},
        // A kind list that names a kind of no event is no fault if another
        // is found; the hat's volume scales by 64/64.
        {"    Sync bass,hat 0 1000 +0* 3", 1000, {"150 3"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const tsbc::SyncExpansion expansion = tsbc::ExpandSyncLine(c.line, c.start, &table);
        ASSERT_TRUE(expansion.Ok()) << expansion.error;
        EXPECT_EQ(expansion.rows, c.rows);
    }
}

TEST(TsbcSync, ACompiledSyncLineIsItsKeyRows)
{
    const tsbc::SyncTable table = Table();
    // The second scene's start holds for its Sync line.
    const std::string synced = Scene("0", "    Sync kick 100 300 -1 0 | +0 1 | +40 0\n") +
                               Scene("1000", "    0 0.5\n    Sync kick 0 200 -60 0 | +0 1\n    150 0\n");
    const std::string expanded = Scene("0", "99 0\n100 1\n129 0\n130 1\n170 0\n199 0\n200 1\n240 0\n259 0\n260 1\n") +
                                 Scene("1000", "0 0.5\n10 1\n40 0\n100 1\n150 0\n");
    const tsbc::CompileResult withSync = tsbc::Compile(synced, "s.tss", &table);
    ASSERT_TRUE(withSync.Ok()) << withSync.errors.front();
    const tsbc::CompileResult plain = tsbc::Compile(expanded, "s.tss");
    ASSERT_TRUE(plain.Ok()) << plain.errors.front();
    EXPECT_EQ(withSync.bytes, plain.bytes);
}

TEST(TsbcSync, EachFaultIsNamedAtTheSyncLine)
{
    const tsbc::SyncTable table = Table();
    const tsbc::SyncTable empty;
    const struct {
        const char* keys;
        const tsbc::SyncTable* table;
        const char* error;
    } cases[] = {
        {"Sync kick 100 300 +0 1\n", nullptr, "s.tss:6: Sync needs the music's sync table (give it with --sync TABLE)"},
        {"Sync kick 100 300 +0 1\n", &empty,
         "s.tss:6: Sync needs the music's sync table, and the one given lists no event"},
        {"0 1\nSync kick 100 300\n", &table, "s.tss:7: Sync needs KIND FROM TO and at least one +OFFSET row"},
        {"Sync kick 1x0 300 +0 1\n", &table, "s.tss:6: Sync needs whole tick numbers FROM TO, not \"1x0 300\""},
        {"Sync kick 100 -300 +0 1\n", &table, "s.tss:6: Sync needs whole tick numbers FROM TO, not \"100 -300\""},
        {"Sync kick 100 300 +0 1 | 5 0\n", &table, "s.tss:6: a Sync row starts with +N or -N, not \"5 0\""},
        {"Sync kick 100 300 +0 1 | +5\n", &table, "s.tss:6: a Sync row starts with +N or -N, not \"+5\""},
        {"Sync kick 100 300 +x 1\n", &table, "s.tss:6: a Sync row starts with +N or -N, not \"+x 1\""},
        {"Sync bass 100 300 +0 1\n", &table, "s.tss:6: no bass event in ticks 100 to 300 of this scene"},
        {"Sync kick 300 1000 +0 1\n", &table, "s.tss:6: no kick event in ticks 300 to 1000 of this scene"},
        // A key row that the Keys block refuses is named at the Sync line.
        {"\n\nSync kick 100 300 +0 1 2\n", &table,
         "s.tss:8: key row has 3 values, linear-float keys need 2 (time value)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        const tsbc::CompileResult result = tsbc::Compile(Scene("0", c.keys), "s.tss", c.table);
        ASSERT_FALSE(result.errors.empty());
        EXPECT_EQ(result.errors.front(), c.error);
        EXPECT_TRUE(result.bytes.empty());
    }
}

TEST(TsbcSync, ATableLineThatIsNoEventIsNamed)
{
    for (const char* line : {"100 kick", "100 kick 64 extra", "1e2 kick 64", "kick 100 64", "-5 kick 64"}) {
        SCOPED_TRACE(line);
        const tsbc::SyncTableResult read = tsbc::ReadSyncTable("# head\n0 section intro\n" + std::string(line) + "\n",
                                                               "m.sync.txt");
        EXPECT_EQ(read.error, "m.sync.txt:3: a sync table line is TICK KIND VOLUME or TICK section NAME");
    }
}

} // namespace

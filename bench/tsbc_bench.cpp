// tsbc on input built to make it slow, beside ordinary input of the same
// size:
//  - decompiling a script whose N string references point into data that
//    holds no NUL (each reference once had to scan to the end of the data),
//    beside a script of N scenes that tsbc compiled itself;
//  - compiling a line that starts with an unknown word of M bytes (the word
//    was once compared with every name by edit distance and quoted whole),
//    beside a line that names a scene of M bytes.
// Figures are per byte of input, so a flat row across the sizes is linear.
#include "tsbc.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

void PutWord(std::vector<uint8_t>& out, uint32_t word)
{
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(word >> shift));
}

// `count` CreateScene instructions naming offsets spread over ten bytes of
// data per instruction, none of it NUL.
std::vector<uint8_t> StringsWithoutNul(int count)
{
    const uint32_t dataSize = 10 * static_cast<uint32_t>(count);
    std::vector<uint8_t> code;
    for (int i = 0; i < count; ++i) {
        code.push_back(4);
        code.push_back(0);
        code.push_back(1);
        PutWord(code, static_cast<uint32_t>(i) * 7 % dataSize);
    }
    code.insert(code.end(), {27, 0, 0});
    std::vector<uint8_t> file;
    for (uint32_t word : {tsbc::kSignature, tsbc::kFormatVersion, static_cast<uint32_t>(code.size()), dataSize, 0u, 0u,
                          0u, static_cast<uint32_t>(code.size()), 0u}) {
        PutWord(file, word);
    }
    file.insert(file.end(), code.begin(), code.end());
    file.insert(file.end(), dataSize, 'A');
    return file;
}

std::vector<uint8_t> OrdinaryScenes(int count)
{
    std::string text;
    char line[48];
    for (int i = 0; i < count; ++i) {
        std::snprintf(line, sizeof line, "CreateScene \"s%07d\"\n", i);
        text += line;
    }
    return tsbc::Compile(text, "scenes.tss").bytes;
}

void Decompile(benchmark::State& state, const std::vector<uint8_t>& file)
{
    if (!tsbc::Decompile(file).Ok()) state.SkipWithError("the file does not decompile");
    for (auto _ : state) {
        benchmark::DoNotOptimize(tsbc::Decompile(file).text.size());
    }
    state.counters["ns/byte"] = benchmark::Counter(static_cast<double>(file.size()),
                                                   benchmark::Counter::kIsIterationInvariantRate |
                                                       benchmark::Counter::kInvert);
    state.counters["bytes"] = static_cast<double>(file.size());
}

void BM_DecompileStringsWithoutNul(benchmark::State& state)
{
    Decompile(state, StringsWithoutNul(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_DecompileStringsWithoutNul)->Arg(20000)->Arg(80000)->Arg(320000)->Unit(benchmark::kMillisecond);

void BM_DecompileOrdinaryScenes(benchmark::State& state)
{
    Decompile(state, OrdinaryScenes(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_DecompileOrdinaryScenes)->Arg(20000)->Arg(80000)->Arg(320000)->Unit(benchmark::kMillisecond);

void Compile(benchmark::State& state, const std::string& text, bool fails)
{
    if (tsbc::Compile(text, "t.tss").Ok() == fails) state.SkipWithError("unexpected result");
    for (auto _ : state) {
        benchmark::DoNotOptimize(tsbc::Compile(text, "t.tss").errors.size());
    }
    state.counters["ns/byte"] = benchmark::Counter(static_cast<double>(text.size()),
                                                   benchmark::Counter::kIsIterationInvariantRate |
                                                       benchmark::Counter::kInvert);
}

void BM_CompileUnknownWord(benchmark::State& state)
{
    Compile(state, "Create" + std::string(static_cast<size_t>(state.range(0)), 'z') + " \"x\"\n", true);
}
BENCHMARK(BM_CompileUnknownWord)->Arg(1 << 20)->Arg(10 << 20)->Arg(100 << 20)->Unit(benchmark::kMillisecond);

void BM_CompileLongSceneName(benchmark::State& state)
{
    Compile(state, "CreateScene \"" + std::string(static_cast<size_t>(state.range(0)), 'z') + "\"\n", false);
}
BENCHMARK(BM_CompileLongSceneName)->Arg(1 << 20)->Arg(10 << 20)->Arg(100 << 20)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

// The resource library on archives on disk:
//  - GetRes of a packed entry (read from the file, then decoded) beside
//    LZHuffData on the same packed bytes already in memory: the ratio is what
//    reading the file costs;
//  - AddResFile + ReleaseResFile of an archive of 10,000 entries;
//  - GetRes/ReleaseRes pairs on tables of 1,000 to 100,000 entries, with the
//    block held elsewhere so that a pair is the table search alone: the time
//    per pair must grow with log(n), not n (over all names, cache misses
//    add to it; over 64 names, the search steps alone).
//
// The codec prints a timing line per call on standard output; standard output
// goes to /dev/null here and the results to standard error.
#include "archive_writer.h"
#include "atomic_file.h"
#include "rpk/rpk.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

std::vector<uint8_t> ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string Scratch(const std::string& name)
{
    static const std::string folder = [] {
        auto path = std::filesystem::temp_directory_path() / ("tolvex-bench-" + std::to_string(getpid()));
        std::filesystem::create_directories(path);
        return path.string();
    }();
    return folder + "/" + name;
}

const std::vector<uint8_t>& SampleData()
{
    static const std::vector<uint8_t> data = ReadFile(std::string(TOLVEX_TEST_DATA) + "/lzhuf/perl384k.raw");
    return data;
}

std::string EntryName(int i)
{
    char name[32];
    std::snprintf(name, sizeof name, ".\\dir%02d\\entry%06d.bin", i % 37, i);
    return name;
}

// An archive of `count` small plain entries, written once per count.
const std::string& ManyEntryArchive(int count)
{
    static std::vector<std::pair<int, std::string>> made;
    for (const auto& [n, path] : made) {
        if (n == count) {
            return path;
        }
    }
    std::vector<ArchiveInput> inputs;
    for (int i = 0; i < count; ++i) {
        inputs.push_back({EntryName(i), std::vector<uint8_t>(16, static_cast<uint8_t>(i))});
    }
    std::string path = Scratch("many" + std::to_string(count) + ".rpk");
    tool_files::WriteFileAtomically(path, *BuildArchive(inputs, false));
    made.emplace_back(count, path);
    return made.back().second;
}

void BM_GetResPackedFromDisk(benchmark::State& state)
{
    const std::string path = Scratch("packed.rpk");
    tool_files::WriteFileAtomically(path, *BuildArchive({{"sample.bin", SampleData()}}, true));
    AddResFile(path.c_str());
    for (auto _ : state) {
        uint32_t size = 0;
        benchmark::DoNotOptimize(GetRes("sample.bin", &size));
        ReleaseRes("sample.bin");
    }
    ReleaseResFile(path.c_str());
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(SampleData().size()));
}
BENCHMARK(BM_GetResPackedFromDisk)->Unit(benchmark::kMillisecond);

void BM_LZHuffDataSameBytesInMemory(benchmark::State& state)
{
    std::vector<uint8_t> packed = PackLzhuf(SampleData());
    std::vector<uint8_t> out(SampleData().size());
    for (auto _ : state) {
        LzBuffer in{packed.data(), 0, static_cast<uint32_t>(packed.size()), 0, nullptr};
        LzBuffer to{out.data(), 0, static_cast<uint32_t>(out.size()), 0, nullptr};
        uint32_t length = 0;
        benchmark::DoNotOptimize(LZHuffData(&in, &to, &length, 0));
    }
    if (out != SampleData()) {
        state.SkipWithError("decoded bytes differ");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(SampleData().size()));
}
BENCHMARK(BM_LZHuffDataSameBytesInMemory)->Unit(benchmark::kMillisecond);

void BM_AddAndReleaseArchive(benchmark::State& state)
{
    const std::string& path = ManyEntryArchive(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        if (AddResFile(path.c_str()) != 1 || ReleaseResFile(path.c_str()) != 1) {
            state.SkipWithError("archive not added and released");
            break;
        }
    }
    state.counters["per_entry"] = benchmark::Counter(double(state.iterations()) * double(state.range(0)),
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_AddAndReleaseArchive)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_GetReleasePairs(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    const std::string& path = ManyEntryArchive(count);
    AddResFile(path.c_str());
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) {
        names.push_back(EntryName(i));
    }
    const bool held = state.range(1) != 0;
    const bool hot = state.range(1) == 2;
    if (held) {
        for (const auto& name : names) {
            uint32_t size = 0;
            GetRes(name.c_str(), &size);
        }
    }
    std::mt19937 random(5);
    std::vector<int> order(100000);
    for (int& i : order) {
        // Hot: 64 names spread over the table, so the entries stay in cache
        // and what grows with n is the number of search steps alone.
        i = hot ? static_cast<int>(random() % 64u) * (count / 64) : static_cast<int>(random() % unsigned(count));
    }
    for (auto _ : state) {
        for (int i : order) {
            uint32_t size = 0;
            benchmark::DoNotOptimize(GetRes(names[i].c_str(), &size));
            ReleaseRes(names[i].c_str());
        }
    }
    if (held) {
        for (const auto& name : names) {
            ReleaseRes(name.c_str());
        }
    }
    ReleaseResFile(path.c_str());
    state.counters["per_pair"] = benchmark::Counter(double(state.iterations()) * double(order.size()),
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
// range(1): 1 = blocks held elsewhere (a pair is the search alone),
//           2 = the same, over 64 names only (cache-warm entries),
//           0 = each pair loads and frees its block (a read from the file).
BENCHMARK(BM_GetReleasePairs)
    ->ArgsProduct({{1000, 10000, 100000}, {1, 2}})
    ->Args({10000, 0})
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    std::freopen("/dev/null", "w", stdout);
    benchmark::Initialize(&argc, argv);
    benchmark::ConsoleReporter reporter;
    reporter.SetOutputStream(&std::cerr);
    reporter.SetErrorStream(&std::cerr);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::filesystem::remove_all(std::filesystem::path(Scratch("x")).parent_path());
    return 0;
}

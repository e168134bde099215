// LZHUF decoding speed: LZHuffData (memory mode) beside the plain bit-by-bit
// decoder (lzhuf_reference_decoder.h) and zlib's inflate of the same bytes
// compressed at level 6, each in MB/s of decoded output.
//
// Data: every reference file of tests/data/lzhuf that holds something, a
// few MB of mixed content (text, mesh-like binary, runs, noise) and 1 MB of
// noise alone (what packed JPEG and PNG images look like); the generated
// sets are packed with LZHuffData first. All decoders are checked once at
// start-up to give exactly the original bytes; a mismatch aborts.
//
// The codec prints a timing line per call on standard output, so standard
// output is pointed at /dev/null while the benchmarks run, and the results
// go to the original standard output. After the usual table comes a summary
// with the ratios measured in the same run:
//   lzhuf/reference  LZHuffData's speed over the plain decoder's
//   zlib/lzhuf       inflate's speed over LZHuffData's
#include "lzhuf_reference_decoder.h"
#include "rpk/rpk.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <ostream>
#include <random>
#include <streambuf>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Measures three decoders on the same original bytes, each held in a DataSet beside its two
// compressed forms. LoadDataSets fills the sets, CheckDecoders proves that each decoder restores
// them, and main registers one benchmark per set and decoder, all run by RunDecoder through a
// common function type. Benchmark names carry the set and decoder to RatioReporter, which collects
// the speeds and prints the ratios at the end. Standard output has to be redirected before the
// sets are loaded, since packing already calls the codec.
struct DataSet {
    std::string name;
    std::vector<uint8_t> raw;
    std::vector<uint8_t> packed;   // LZHUF, with its length header
    std::vector<uint8_t> deflated; // zlib, level 6
};

[[noreturn]] void Fail(const std::string& what)
{
    std::fprintf(stderr, "lzhuf_bench: %s\n", what.c_str());
    std::exit(1);
}

std::vector<uint8_t> ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        Fail("cannot read " + path);
    }
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Takes a copy because LzBuffer wants a pointer to writable bytes. The output gets a quarter more
// room than the input plus 64 bytes, so 1,048,576 bytes of noise have 1,310,784 to go into; the
// reported length then trims it.
std::vector<uint8_t> Pack(std::vector<uint8_t> raw)
{
    std::vector<uint8_t> packed(raw.size() + raw.size() / 4 + 64);
    LzBuffer in{raw.data(), 0, static_cast<uint32_t>(raw.size()), 0, nullptr};
    LzBuffer out{packed.data(), 0, static_cast<uint32_t>(packed.size()), 0, nullptr};
    uint32_t length = 0;
    if (LZHuffData(&in, &out, &length, 1) != 0) {
        Fail("LZHuffData could not pack a data set");
    }
    packed.resize(length);
    return packed;
}

std::vector<uint8_t> Deflate(const std::vector<uint8_t>& raw)
{
    // Goes into compress2 as the capacity and comes back as the compressed size.
    uLongf size = compressBound(raw.size());
    std::vector<uint8_t> out(size);
    if (compress2(out.data(), &size, raw.data(), raw.size(), 6) != Z_OK) {
        Fail("zlib could not compress a data set");
    }
    out.resize(size);
    return out;
}

// The caller sizes `out` to the original length, which serves both as the capacity and as the
// length the codec must report.
bool DecodeLzhuf(const DataSet& set, std::vector<uint8_t>& out)
{
    LzBuffer in{const_cast<uint8_t*>(set.packed.data()), 0, static_cast<uint32_t>(set.packed.size()), 0, nullptr};
    LzBuffer to{out.data(), 0, static_cast<uint32_t>(out.size()), 0, nullptr};
    uint32_t length = 0;
    return LZHuffData(&in, &to, &length, 0) == 0 && length == out.size();
}

// Wants both the header's length and the count of bytes produced to match, so a stream that
// decodes past its stated length is refused.
bool DecodeReference(const DataSet& set, std::vector<uint8_t>& out)
{
    ReferenceDecodeResult r = ReferenceLzhufDecode(set.packed.data(), set.packed.size(), out.data(), out.size());
    return r.length == out.size() && r.produced == out.size();
}

bool Inflate(const DataSet& set, std::vector<uint8_t>& out)
{
    uLongf size = out.size();
    return uncompress(out.data(), &size, set.deflated.data(), set.deflated.size()) == Z_OK && size == out.size();
}

// Text, then mesh-like floats, then runs, then noise.
std::vector<uint8_t> MixedContent(const std::vector<uint8_t>& text)
{
    std::vector<uint8_t> mixed;
    // Appends whole copies of the text, so the size can pass 1 MiB by less than one copy. An empty
    // text would keep this loop going forever.
    while (mixed.size() < (1u << 20)) {
        mixed.insert(mixed.end(), text.begin(), text.end());
    }
    std::mt19937 random(7);
    std::normal_distribution<float> jitter(0.0f, 0.002f);
    for (int ring = 0; ring < 256; ++ring) {
        for (int step = 0; step < 256; ++step) {
            float a = static_cast<float>(ring) * 0.0123f;
            float b = static_cast<float>(step) * 0.0245f;
            // One vertex of 32 bytes; 256 x 256 of them make 2 MiB. Only the first float gets
            // jitter, from a generator with a fixed seed.
            float vertex[8] = {std::cos(a) * std::cos(b) + jitter(random),
                               std::sin(b),
                               std::sin(a) * std::cos(b),
                               std::cos(a),
                               0.0f,
                               std::sin(a),
                               static_cast<float>(step) / 255.0f,
                               static_cast<float>(ring) / 255.0f};
            const auto* bytes = reinterpret_cast<const uint8_t*>(vertex);
            mixed.insert(mixed.end(), bytes, bytes + sizeof vertex);
        }
    }
    while (mixed.size() < (3u << 20)) {
        mixed.insert(mixed.end(), 1 + random() % 300, static_cast<uint8_t>(random() % 4 == 0 ? random() : 0));
    }
    for (int i = 0; i < (512 << 10); ++i) {
        mixed.push_back(static_cast<uint8_t>(random()));
    }
    return mixed;
}

std::vector<uint8_t> Noise(size_t size)
{
    // The fixed seed gives the same bytes on each run, so results can be compared between runs.
    std::mt19937 random(11);
    std::vector<uint8_t> bytes(size);
    for (uint8_t& b : bytes) {
        b = static_cast<uint8_t>(random());
    }
    return bytes;
}

std::vector<DataSet> LoadDataSets()
{
    std::vector<DataSet> sets;
    const std::string folder = std::string(TOLVEX_TEST_DATA) + "/lzhuf/";
    for (const char* name : {"abc10k", "gpl3", "perl384k", "spaces60"}) {
        DataSet set{name, ReadFile(folder + name + ".raw"), ReadFile(folder + name + ".lzh"), {}};
        sets.push_back(std::move(set));
    }
    std::vector<uint8_t> text = ReadFile(folder + "gpl3.raw");
    std::vector<uint8_t> perl = ReadFile(folder + "perl384k.raw");
    text.insert(text.end(), perl.begin(), perl.end());
    sets.push_back({"mixed", MixedContent(text), {}, {}});
    sets.push_back({"noise", Noise(1u << 20), {}, {}});
    for (DataSet& set : sets) {
        // The sets from files bring their own packed form; an empty one marks a generated set.
        // Every set gets its deflated form here.
        if (set.packed.empty()) {
            set.packed = Pack(set.raw);
        }
        set.deflated = Deflate(set.raw);
    }
    return sets;
}

void CheckDecoders(const std::vector<DataSet>& sets)
{
    for (const DataSet& set : sets) {
        std::vector<uint8_t> out(set.raw.size());
        if (!DecodeLzhuf(set, out) || out != set.raw) {
            Fail("LZHuffData does not give back " + set.name);
        }
        // Cleared between decoders so that the bytes left by the previous one cannot pass for the
        // output of the next.
        std::fill(out.begin(), out.end(), 0);
        if (!DecodeReference(set, out) || out != set.raw) {
            Fail("the reference decoder does not give back " + set.name);
        }
        std::fill(out.begin(), out.end(), 0);
        if (!Inflate(set, out) || out != set.raw) {
            Fail("inflate does not give back " + set.name);
        }
    }
}

using Decoder = bool (*)(const DataSet&, std::vector<uint8_t>&);

// The output buffer is allocated once, outside the timed loop. The decoder's result is ignored
// here because CheckDecoders has already tested each pair. SetBytesProcessed produces the
// bytes_per_second counter that RatioReporter looks up. The packed% figure is the LZHUF size, on
// the zlib rows too.
void RunDecoder(benchmark::State& state, const DataSet* set, Decoder decode)
{
    std::vector<uint8_t> out(set->raw.size());
    for (auto _ : state) {
        decode(*set, out);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(set->raw.size()));
    state.counters["packed%"] = 100.0 * static_cast<double>(set->packed.size()) / static_cast<double>(set->raw.size());
}

// Writes to a file descriptor: the original standard output.
class DescriptorBuffer : public std::streambuf {
public:
    // The descriptor is borrowed and stays open afterwards. No buffer area is set up, so
    // characters go straight to write and nothing waits for a flush.
    explicit DescriptorBuffer(int fd)
        : fd_(fd)
    {
    }

protected:
    int overflow(int c) override
    {
        if (c == traits_type::eof()) {
            return 0;
        }
        char ch = static_cast<char>(c);
        return ::write(fd_, &ch, 1) == 1 ? c : traits_type::eof();
    }
    std::streamsize xsputn(const char* s, std::streamsize n) override
    {
        std::streamsize done = 0;
        // write may take only part of the data, so the rest is offered again. After an error the
        // short count tells the stream that output failed.
        while (done < n) {
            ssize_t w = ::write(fd_, s + done, static_cast<size_t>(n - done));
            if (w <= 0) {
                break;
            }
            done += w;
        }
        return done;
    }

private:
    int fd_;
};

// The console table, then the ratios between decoders on each data set.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    explicit RatioReporter(bool colour)
        : ConsoleReporter(colour ? OO_ColorTabular : OO_Tabular)
    {
    }

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            auto rate = run.counters.find("bytes_per_second");
            if (run.error_occurred || rate == run.counters.end()) {
                continue;
            }
            // Name: decode/<set>/<decoder>[/...]; with repetitions the mean
            // stands for the set.
            std::string name = run.run_name.function_name;
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "mean") {
                continue;
            }
            // For decode/gpl3/lzhuf the slashes are at 6 and 11, which gives the set gpl3 and the
            // decoder lzhuf. A later report for the same pair replaces the earlier rate.
            size_t first = name.find('/');
            size_t second = name.find('/', first + 1);
            if (first == std::string::npos || second == std::string::npos) {
                continue;
            }
            rates_[name.substr(first + 1, second - first - 1)][name.substr(second + 1)] = rate->second.value;
        }
    }

    void Finalize() override
    {
        std::ostream& out = GetOutputStream();
        char line[160];
        std::snprintf(line, sizeof line, "\n%-10s %12s %12s %12s %16s %11s\n", "data", "lzhuf MB/s", "plain MB/s",
                      "zlib MB/s", "lzhuf/reference", "zlib/lzhuf");
        out << line;
        for (const auto& [set, rates] : rates_) {
            auto get = [&](const char* key) {
                auto it = rates.find(key);
                // A decoder left out by a benchmark filter has no rate and shows as 0; the ratios
                // below then print 0 instead of dividing by it.
                return it == rates.end() ? 0.0 : it->second / 1e6;
            };
            double lzhuf = get("lzhuf");
            double plain = get("reference");
            double zlib = get("zlib");
            std::snprintf(line, sizeof line, "%-10s %12.1f %12.1f %12.1f %16.2f %11.2f\n", set.c_str(), lzhuf, plain,
                          zlib, plain > 0 ? lzhuf / plain : 0.0, lzhuf > 0 ? zlib / lzhuf : 0.0);
            out << line;
        }
        out.flush();
        ConsoleReporter::Finalize();
    }

private:
    // Bytes per second by set, then by decoder; filled by ReportRuns and read in Finalize, in
    // alphabetical order of the sets.
    std::map<std::string, std::map<std::string, double>> rates_;
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }

    // Empties the stdio buffer first, or text already waiting in it would end up in /dev/null.
    std::fflush(stdout);
    int results = ::dup(STDOUT_FILENO);
    int devNull = ::open("/dev/null", O_WRONLY);
    if (results < 0 || devNull < 0 || ::dup2(devNull, STDOUT_FILENO) < 0) {
        Fail("cannot point standard output at /dev/null");
    }
    ::close(devNull);
    DescriptorBuffer resultsBuffer(results);
    std::ostream resultsStream(&resultsBuffer);

    // The benchmarks keep pointers to the elements, so the vector must not change after
    // registration.
    static const std::vector<DataSet> sets = LoadDataSets();
    CheckDecoders(sets);
    for (const DataSet& set : sets) {
        // The last part of each name must match the keys that Finalize asks for: lzhuf, reference
        // and zlib.
        benchmark::RegisterBenchmark(("decode/" + set.name + "/lzhuf").c_str(), RunDecoder, &set, DecodeLzhuf);
        benchmark::RegisterBenchmark(("decode/" + set.name + "/reference").c_str(), RunDecoder, &set, DecodeReference);
        benchmark::RegisterBenchmark(("decode/" + set.name + "/zlib").c_str(), RunDecoder, &set, Inflate);
    }

    // Asks about the saved descriptor, because standard output is /dev/null by now and would never
    // count as a terminal.
    RatioReporter reporter(::isatty(results) != 0);
    reporter.SetOutputStream(&resultsStream);
    reporter.SetErrorStream(&std::cerr);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

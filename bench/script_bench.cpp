// The script interpreter on a script of 100,000 instructions, beside the
// same commands called directly:
//  - direct: a loop that calls the ten commands of the mix in code, the
//    baseline;
//  - held: RunScript while the benchmark holds the script's resource, so
//    GetRes finds it loaded: copying the blocks, decoding, checking and
//    dispatching;
//  - disk: RunScript as the program runs it, the file read each time.
// The mix works on a small tree (a root with eight children): set and move
// the current object (which marks the root's children dirty when the root
// is current), set an int property, send a message to the current object,
// broadcast one to the tree, and ascend and descend between the root and its
// last child. Instructions per second are reported as items per second.
#include "kel/kel_base.h"
#include "kelscript/kelscript.h"
#include "kelscript/script_commands.h"
#include "rpk/rpk.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <bit>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kRounds = 10'000; // ten instructions each
constexpr int kInstructions = 10 * kRounds;

class Builder {
public:
    void Op(uint16_t opcode, std::initializer_list<uint32_t> words)
    {
        code.push_back(static_cast<uint8_t>(opcode));
        code.push_back(static_cast<uint8_t>(opcode >> 8));
        code.push_back(static_cast<uint8_t>(words.size()));
        for (uint32_t w : words) Put(code, w);
    }
    uint32_t String(const std::string& text)
    {
        const auto at = static_cast<uint32_t>(data.size());
        data.insert(data.end(), text.begin(), text.end());
        data.push_back(0);
        return at;
    }
    uint32_t DataEnd() const { return static_cast<uint32_t>(data.size()); }
    std::vector<uint8_t> File() const
    {
        std::vector<uint8_t> file;
        for (uint32_t w : {0u, 0u, static_cast<uint32_t>(code.size()), static_cast<uint32_t>(data.size()), 0u, 0u, 0u,
                           static_cast<uint32_t>(code.size()), 0u}) {
            Put(file, w);
        }
        file.insert(file.end(), code.begin(), code.end());
        file.insert(file.end(), data.begin(), data.end());
        return file;
    }

private:
    static void Put(std::vector<uint8_t>& to, uint32_t w)
    {
        for (int i = 0; i < 4; ++i) to.push_back(static_cast<uint8_t>(w >> (8 * i)));
    }
    std::vector<uint8_t> code, data;
};

uint32_t F(float value)
{
    return std::bit_cast<uint32_t>(value);
}

std::string Scratch(const std::string& name)
{
    static const std::string folder = [] {
        auto path = std::filesystem::temp_directory_path() / ("tolvex-script-bench-" + std::to_string(getpid()));
        std::filesystem::create_directories(path);
        return path.string();
    }();
    return folder + "/" + name;
}

void Write(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The scene and its tree, built once by a script; current = the last child.
void BuildTree()
{
    static bool built = false;
    if (built) return;
    Builder tree;
    tree.Op(4, {tree.String("bench")});
    tree.Op(9, {0, tree.String("root")});
    tree.Op(10, {});
    for (int i = 0; i < 8; ++i) tree.Op(9, {0, tree.String("child" + std::to_string(i))});
    const std::string path = Scratch("tree.TSB");
    Write(path, tree.File());
    RunScript(path.c_str());
    built = true;
}

const std::string& MixScript()
{
    static const std::string path = [] {
        Builder mix;
        const uint32_t none = mix.DataEnd(); // messages 0 and 3 take no words
        for (int i = 0; i < kRounds; ++i) {
            mix.Op(21, {F(1.0f)});                     // SetObjectX
            mix.Op(25, {F(0.5f), F(0.0f), F(-0.5f)});  // MoveObject
            mix.Op(15, {kIntAnimated, 1});             // SetObjectInt
            mix.Op(12, {kMsgMarkDirty, none});         // SendObjectMessage
            mix.Op(11, {});                            // AscendObject: the root
            mix.Op(21, {F(2.0f)});                     // SetObjectX, children marked
            mix.Op(25, {F(0.25f), F(0.25f), F(0.0f)}); // MoveObject
            mix.Op(14, {kMsgShow, none});              // BroadcastMessage
            mix.Op(10, {});                            // DescendObject: the last child
            mix.Op(15, {kIntLit, 0});                  // SetObjectInt
        }
        mix.Op(27, {});
        const std::string file = Scratch("mix.TSB");
        Write(file, mix.File());
        return file;
    }();
    return path;
}

void BM_DirectCalls(benchmark::State& state)
{
    BuildTree();
    const MessageArgs none{nullptr, 0};
    for (auto _ : state) {
        for (int i = 0; i < kRounds; ++i) {
            kelscript::SetObjectX(1.0f);
            kelscript::MoveObject(0.5f, 0.0f, -0.5f);
            kelscript::SetObjectInt(kIntAnimated, 1);
            kelscript::SendObjectMessage(kMsgMarkDirty, none);
            kelscript::AscendObject();
            kelscript::SetObjectX(2.0f);
            kelscript::MoveObject(0.25f, 0.25f, 0.0f);
            kelscript::BroadcastMessage(kMsgShow, none);
            kelscript::DescendObject();
            kelscript::SetObjectInt(kIntLit, 0);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kInstructions);
}
BENCHMARK(BM_DirectCalls)->Unit(benchmark::kMillisecond);

void BM_RunScriptHeld(benchmark::State& state)
{
    BuildTree();
    const std::string& path = MixScript();
    uint32_t size = 0;
    GetRes(path.c_str(), &size);
    for (auto _ : state) {
        benchmark::DoNotOptimize(RunScript(path.c_str()));
    }
    ReleaseRes(path.c_str());
    state.SetItemsProcessed(state.iterations() * kInstructions);
    state.counters["file_bytes"] = static_cast<double>(size);
}
BENCHMARK(BM_RunScriptHeld)->Unit(benchmark::kMillisecond);

void BM_RunScriptFromDisk(benchmark::State& state)
{
    BuildTree();
    const std::string& path = MixScript();
    for (auto _ : state) {
        benchmark::DoNotOptimize(RunScript(path.c_str()));
    }
    state.SetItemsProcessed(state.iterations() * kInstructions);
}
BENCHMARK(BM_RunScriptFromDisk)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

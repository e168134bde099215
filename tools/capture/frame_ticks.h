// frame_ticks.h: the clock values at which tolvex-capture draws frames.
//
// No state besides its own; any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The clock values of the frames for stills or a dump at `requested`
// ticks: 0, then every 200/fps ticks (rounded down) below the last
// requested tick, and each requested tick; ascending, each once. The same
// requests give the same frames. The values are made as the run takes them:
// only the requests are held, however far the last one lies.
class FrameTicks {
public:
    FrameTicks(std::vector<int32_t> requested, int32_t fps);
    // The next clock value; false after the last one.
    bool Next(int32_t* tick);

private:
    std::vector<int32_t> requested_; // sorted, each once
    size_t nextRequest_ = 0;
    int64_t frame_ = 0;
    int32_t fps_;
};

// periodic_timer.h: a callback run every `period` on a thread of its own.
//
// Ticks are due at start + k * period on a steady clock. A tick that comes
// late (the thread was not scheduled in time) is caught up at once, so over
// any stretch the callback runs as often as periods have passed. Stop (also
// run by the destructor) waits until the callback has returned for the last
// time.
//
// Threads: Start and Stop on one owning thread; the callback runs on the
// timer's thread and must not call Stop.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

class PeriodicTimer {
public:
    using Callback = void (*)();

    PeriodicTimer() = default;
    ~PeriodicTimer();
    PeriodicTimer(const PeriodicTimer&) = delete;
    PeriodicTimer& operator=(const PeriodicTimer&) = delete;

    // Starts the thread; false when it is already running.
    bool Start(std::chrono::microseconds period, Callback callback);
    void Stop();
    bool Running() const { return thread_.joinable(); }

private:
    void Run(std::chrono::microseconds period, Callback callback);

    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stop_ = false;
};

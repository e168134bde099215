// The periodic timer's thread.
#include "platform/periodic_timer.h"

// Runs the callback on a thread that Start creates and Stop joins, with stop_ passing the request
// to end under mutex_.
PeriodicTimer::~PeriodicTimer()
{
    Stop();
}

bool PeriodicTimer::Start(std::chrono::microseconds period, Callback callback)
{
    if (thread_.joinable()) return false;
    stop_ = false;
    thread_ = std::thread([this, period, callback] { Run(period, callback); });
    return true;
}

void PeriodicTimer::Stop()
{
    if (!thread_.joinable()) return;
    {
        // Without the lock, the notification could fall between the thread's check of stop_ and
        // its sleep, and be missed.
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void PeriodicTimer::Run(std::chrono::microseconds period, Callback callback)
{
    auto due = std::chrono::steady_clock::now() + period;
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        if (wake_.wait_until(lock, due, [this] { return stop_; })) return;
        // Every period that has passed gets its tick, late ones included.
        while (!stop_ && std::chrono::steady_clock::now() >= due) {
            // Unlocked, so Stop can set stop_ during a callback.
            lock.unlock();
            callback();
            lock.lock();
            // With a 10 ms period, waking at 35 runs ticks 10, 20 and 30, then waits for 40.
            due += period;
        }
        if (stop_) return;
    }
}

// UserCount: how many users hold a shared table entry (a mesh, a material).
//
// The thread that runs the scripts changes the counts as it builds objects
// and reads them to choose a slot to take over; the drawing thread changes
// them as well, for the particles it makes and removes (during threaded
// loading too, for the loading scene's emitters). Each read and change is
// therefore one atomic operation. Relaxed order: a count orders no other
// memory, and an entry that is drawn always holds a user, so the loader never
// takes over an entry whose count the drawing thread is changing from 0.
//
// Copying copies the value; the count reads as a plain int.
#pragma once

#include <atomic>
#include <cstdint>

class UserCount {
public:
    UserCount() = default;
    UserCount(int32_t value)
        : value_(value)
    {
    } // NOLINT: reads and writes as an int
    UserCount(const UserCount& other)
        : value_(other.Get())
    {
    }
    UserCount& operator=(const UserCount& other)
    {
        value_.store(other.Get(), std::memory_order_relaxed);
        return *this;
    }
    UserCount& operator=(int32_t value)
    {
        value_.store(value, std::memory_order_relaxed);
        return *this;
    }

    operator int32_t() const { return Get(); } // NOLINT
    int32_t Get() const { return value_.load(std::memory_order_relaxed); }

    UserCount& operator++()
    {
        value_.fetch_add(1, std::memory_order_relaxed);
        return *this;
    }
    UserCount& operator--()
    {
        value_.fetch_sub(1, std::memory_order_relaxed);
        return *this;
    }

private:
    std::atomic<int32_t> value_{0};
};

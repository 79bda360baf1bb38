#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

// Runs Work(Thread, Item) for every Item below Count on up to Threads threads, numbered from
// 0, the caller being 0; items are handed out one at a time. A thread that cannot be started
// leaves its share to those that run, the caller at least. The first exception thrown by any
// Work is thrown here once every thread has stopped.
template <typename TWork> void ParallelFor(size_t Count, int32_t Threads, const TWork& Work) {
    std::atomic<size_t> Next{0};
    std::exception_ptr Failure;
    std::mutex FailureLock;
    const auto Run = [&](size_t Thread) {
        try {
            for (size_t Item = Next++; Item < Count; Item = Next++) {
                Work(Thread, Item);
            }
        } catch (...) {
            Next = Count; // the others stop at their next item
            const std::lock_guard Lock(FailureLock);
            if (!Failure) {
                Failure = std::current_exception();
            }
        }
    };
    const size_t Wanted = std::min(static_cast<size_t>(std::max(Threads, 1)), Count);
    std::vector<std::thread> Others;
    try {
        for (size_t t = 1; t < Wanted; ++t) {
            Others.emplace_back(Run, t);
        }
    } catch (const std::system_error&) {
        // No thread to be had (its stack would not fit): the ones started do the work.
    } catch (const std::bad_alloc&) {
        // Nor the memory to start one; if the work itself runs out, it throws.
    }
    Run(0);
    for (std::thread& Other : Others) {
        Other.join();
    }
    if (Failure) {
        std::rethrow_exception(Failure);
    }
}

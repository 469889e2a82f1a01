#pragma once

// Waits that end early when the simulator is asked to stop, so that no handler keeps it running.

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stop_token>

namespace marketsim {

// Sleeps for the given time unless a stop is requested first; true when the time ran out.
inline bool sleepUnlessStopped(std::stop_token stop, std::chrono::milliseconds duration) {
    std::mutex mutex;
    std::condition_variable_any wake;
    std::unique_lock lock(mutex);
    wake.wait_for(lock, stop, duration, [] { return false; });
    return !stop.stop_requested();
}

// Sleeps until the given moment unless a stop is requested first; true when the moment came.
inline bool sleepUntilUnlessStopped(std::stop_token stop, std::chrono::steady_clock::time_point when) {
    const auto left = when - std::chrono::steady_clock::now();
    if (left <= std::chrono::steady_clock::duration::zero()) return !stop.stop_requested();
    return sleepUnlessStopped(stop, std::chrono::ceil<std::chrono::milliseconds>(left));
}

}  // namespace marketsim

#pragma once

#include <chrono>
#include <cstdint>

// Milliseconds since boot as a 32-bit number, like the system tick count.
inline uint32_t TickCount() {
    const auto Now = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Now).count());
}

#pragma once

#include "odds/analysis.h"

#include <algorithm>
#include <cstdint>
#include <vector>

// The card types of the packs less those gone, each copy once.
inline std::vector<int32_t> PacksWithout(int32_t Packs, const std::vector<int32_t>& Gone) {
    std::vector<int32_t> Rest;
    for (int32_t Type = 0; Type < 52; ++Type) {
        const auto Copies = Packs - std::count(Gone.begin(), Gone.end(), Type);
        Rest.insert(Rest.end(), static_cast<size_t>(std::max<int64_t>(Copies, 0)), Type);
    }
    return Rest;
}

// The pool of the packs with the cards gone (dealt or seen) taken out.
inline TPool PoolWithout(int32_t Packs, const std::vector<int32_t>& Gone) {
    TPool Pool = FullPool(Packs);
    for (const int32_t Type : Gone) {
        --Pool[static_cast<size_t>(Type)];
    }
    return Pool;
}

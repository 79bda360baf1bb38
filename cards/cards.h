#pragma once

#include <cstdint>
#include <vector>

struct TCard {
    int32_t Suit;
    int32_t Value;

    friend bool operator==(const TCard&, const TCard&) = default;
};

using TCardDeck = std::vector<TCard>;

// The one process-wide MT19937; seeded once at start-up.
void SeedRandom(uint32_t Seed);
// (r * n) >> 32 on the next output r, product in 64 bits, no rejection step.
int32_t RandomBelow(int32_t n);

void BuildDeck(TCardDeck& Deck, int32_t DeckSize);
void ShuffleDeck(TCardDeck& Deck);
int32_t NextCard(TCardDeck& Deck, int32_t Pos);

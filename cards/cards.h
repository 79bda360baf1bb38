#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

struct TCard {
    int32_t Suit;
    int32_t Value;

    friend bool operator==(const TCard&, const TCard&) = default;
};

using TCardDeck = std::vector<TCard>;

// A card picture's size in pixels; its twin for high-density screens has twice each.
constexpr int32_t CardWidth = 71;
constexpr int32_t CardHeight = 96;

// The number that names a card's picture: 100 + 13 * suit + value, the ace counted as 1
// (101 to 152); the back is BackNumber.
constexpr int32_t BackNumber = 155;
constexpr int32_t CardNumber(const TCard& Card) {
    return 100 + 13 * Card.Suit + (Card.Value == 14 ? 1 : Card.Value);
}
// "NNN.png", the picture file of a card number.
std::string PictureFileName(int32_t Number);
// "NNN@2x.png", its twin drawn at twice the size for screens of device pixel ratio 2, named
// the way Qt names high-resolution variants.
std::string TwinFileName(int32_t Number);

// The game's generator, the 32-bit Mersenne Twister.
using TRandom = std::mt19937;

// The one process-wide generator; seeded once at start-up.
void SeedRandom(uint32_t Seed);
// (r * n) >> 32 on the next output r, product in 64 bits, no rejection step.
int32_t RandomBelow(int32_t n);
int32_t RandomBelow(TRandom& Random, int32_t n);

// Each throws std::invalid_argument on a call it cannot serve: a size other than 52 or 104,
// an empty deck. Without a generator of their own, the shuffles take the process-wide one;
// the odds analyzer gives each of the games it deals at once its own.
void BuildDeck(TCardDeck& Deck, int32_t DeckSize);
void ShuffleDeck(TCardDeck& Deck);
void ShuffleDeck(TCardDeck& Deck, TRandom& Random);
int32_t NextCard(TCardDeck& Deck, int32_t Pos);
int32_t NextCard(TCardDeck& Deck, int32_t Pos, TRandom& Random);

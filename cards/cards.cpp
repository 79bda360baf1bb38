/*
 * Builds a deck, shuffles it and deals from it by index, drawing from a Mersenne Twister.
 * Overloads without a generator use the shared one, which SeedRandom resets. Call BuildDeck first,
 * then ShuffleDeck, then NextCard with the last index it returned.
 */
#include "cards/cards.h"

#include <random>
#include <stdexcept>
#include <utility>

namespace {

TRandom& Generator() {
    static TRandom Gen;
    return Gen;
}

} // namespace

void SeedRandom(uint32_t Seed) {
    Generator().seed(Seed);
}

int32_t RandomBelow(int32_t n) {
    return RandomBelow(Generator(), n);
}

int32_t RandomBelow(TRandom& Random, int32_t n) {
    // r is below 2^32, so the shifted product stays below n: with n = 52, r = 2^31 gives 26. n
    // must be positive.
    const uint64_t r = Random();
    return static_cast<int32_t>((r * static_cast<uint64_t>(n)) >> 32);
}

std::string PictureFileName(int32_t Number) {
    return std::to_string(Number) + ".png";
}

std::string TwinFileName(int32_t Number) {
    return std::to_string(Number) + "@2x.png";
}

void BuildDeck(TCardDeck& Deck, int32_t DeckSize) {
    if (DeckSize != 52 && DeckSize != 104) {
        throw std::invalid_argument("BuildDeck: a deck has 52 or 104 cards, not " +
                                    std::to_string(DeckSize));
    }
    Deck.resize(static_cast<size_t>(DeckSize));
    const int32_t Copies = DeckSize / 52;
    size_t k = 0;
    for (int32_t s = 0; s <= 3; ++s) {
        for (int32_t v = 1; v <= 13; ++v) {
            for (int32_t i = 0; i < Copies; ++i) {
                // Copies lie side by side: in a deck of 104, indexes 0 and 1 both hold the ace of
                // suit 0.
                Deck[k++] = TCard{s, v == 1 ? 14 : v};
            }
        }
    }
}

void ShuffleDeck(TCardDeck& Deck) {
    ShuffleDeck(Deck, Generator());
}

void ShuffleDeck(TCardDeck& Deck, TRandom& Random) {
    if (Deck.empty()) {
        throw std::invalid_argument("ShuffleDeck: the deck is empty");
    }
    const auto n = static_cast<int32_t>(Deck.size());
    for (int i = 0; i < 250; ++i) {
        // Drawn in separate statements to fix their order, so a seed repeats its shuffle.
        const int32_t a = RandomBelow(Random, n);
        const int32_t b = RandomBelow(Random, n);
        std::swap(Deck[static_cast<size_t>(a)], Deck[static_cast<size_t>(b)]);
    }
}

int32_t NextCard(TCardDeck& Deck, int32_t Pos) {
    return NextCard(Deck, Pos, Generator());
}

int32_t NextCard(TCardDeck& Deck, int32_t Pos, TRandom& Random) {
    if (Deck.empty()) {
        throw std::invalid_argument("NextCard: the deck is empty");
    }
    const int32_t p = Pos + 1;
    if (p < static_cast<int32_t>(Deck.size())) {
        return p;
    }
    // The whole deck is shuffled, cards already dealt included.
    ShuffleDeck(Deck, Random);
    return 0;
}

#pragma once

#include "cards/cards.h"
#include "cards/notation.h"

#include <QString>

#include <map>
#include <utility>
#include <vector>

// Cards written in the short notation ("T0 J1"); a test's text that is no cards stops the run.
inline std::vector<TCard> Cards(const QString& Text) {
    const auto Parsed = ParseCards(Text.toStdString());
    if (!Parsed) {
        qFatal("not cards in a test: \"%s\"", qPrintable(Text));
    }
    return *Parsed;
}

// Every card of the pack exactly Copies times, and nothing else.
inline bool IsFullPack(const TCardDeck& Deck, int Copies) {
    std::map<std::pair<int32_t, int32_t>, int> Counts;
    for (const TCard& Card : Deck) {
        if (Card.Suit < 0 || Card.Suit > 3 || Card.Value < 2 || Card.Value > 14) {
            return false;
        }
        ++Counts[{Card.Suit, Card.Value}];
    }
    if (Counts.size() != 52 || Deck.size() != size_t(52 * Copies)) {
        return false;
    }
    for (const auto& Entry : Counts) {
        if (Entry.second != Copies) {
            return false;
        }
    }
    return true;
}

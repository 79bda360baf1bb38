/*
 * Converts cards to and from two-character text. ParseCards cuts the text at spaces and tabs and
 * passes each word to ParseCard; one bad word rejects the whole list, while blank text gives an
 * empty list. Parsing and CardText share Ranks, so both directions agree.
 */
#include "cards/notation.h"

namespace {

constexpr std::string_view Ranks = "23456789TJQKA";

} // namespace

std::optional<TCard> ParseCard(std::string_view Text) {
    if (Text.size() != 2) {
        return std::nullopt;
    }
    const size_t Rank = Ranks.find(Text[0]);
    if (Rank == std::string_view::npos || Text[1] < '0' || Text[1] > '3') {
        return std::nullopt;
    }
    // The place in Ranks plus 2 is the value: T at 8 gives 10, A at 12 gives 14.
    return TCard{Text[1] - '0', static_cast<int32_t>(Rank) + 2};
}

std::optional<std::vector<TCard>> ParseCards(std::string_view Text) {
    std::vector<TCard> Cards;
    size_t i = 0;
    while (i < Text.size()) {
        if (Text[i] == ' ' || Text[i] == '\t') {
            ++i;
            continue;
        }
        const size_t End = Text.find_first_of(" \t", i);
        const auto Word = Text.substr(i, End == std::string_view::npos ? End : End - i);
        const auto Card = ParseCard(Word);
        if (!Card) {
            return std::nullopt;
        }
        Cards.push_back(*Card);
        i += Word.size();
    }
    return Cards;
}

std::string CardText(const TCard& Card) {
    std::string Text;
    if (Card.Value >= 2 && Card.Value <= 14) {
        Text += Ranks[static_cast<size_t>(Card.Value - 2)];
    } else {
        // ParseCard refuses this mark, so such text cannot be read back.
        Text += '?';
    }
    Text += std::to_string(Card.Suit);
    return Text;
}

#pragma once

#include "cards/cards.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Short card notation: rank 2-9, T, J, Q, K, A, then the suit number 0-3 ("T0", "A3").
std::optional<TCard> ParseCard(std::string_view Text);
// Cards separated by blanks; nullopt when any word is no card.
std::optional<std::vector<TCard>> ParseCards(std::string_view Text);
std::string CardText(const TCard& Card);

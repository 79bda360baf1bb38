#pragma once

#include "odds/cardcache.h"

#include <span>

// The cards of the game's own settings, one pack and two, made when the program was built
// (cardmaker.cpp).
std::span<const TBuiltinCard> BuiltinCards();

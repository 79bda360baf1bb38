#pragma once

#include "cards/cards.h"

#include <QImage>

// Suit 0 clubs, 1 diamonds, 2 hearts, 3 spades; Value 2..14 with the ace as 14.
// Scale 1 gives the CardWidth x CardHeight picture; scale 2 draws the same outlines at
// twice the size for screens with a device pixel ratio of 2, rather than enlarging pixels.
QImage DrawFace(const TCard& Card, int Scale);
QImage DrawBack(int Scale);
QImage DrawIcon(int Size);

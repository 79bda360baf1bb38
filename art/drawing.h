#pragma once

#include <QImage>

inline constexpr int CardWidth = 71;
inline constexpr int CardHeight = 96;

// Suit 0 clubs, 1 diamonds, 2 hearts, 3 spades; Value 2..14 with the ace as 14.
QImage DrawFace(int Suit, int Value);
QImage DrawBack();
QImage DrawIcon(int Size);

// Card number used for the picture's file name: 100 + 13 * Suit + (ace ? 1 : Value).
int CardNumber(int Suit, int Value);
inline constexpr int BackNumber = 155;

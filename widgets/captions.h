#pragma once

#include <QFont>
#include <QLabel>
#include <QString>

#include <initializer_list>

// The stretch, from 100 down to 72 in steps of 2, at which Caption shows whole in Width
// pixels in Base's font (72 when nothing fits). BaseShown: some widget shows Base anyway, so
// measuring in it loads no font of its own.
int FittingStretch(const QFont& Base, const QString& Caption, int Width, bool BaseShown);

// Condenses each label's font until its whole caption shows in the label's width; labels
// with the same caption, font and width are fitted once. Shown holds the fonts that other
// widgets of the window show.
void FitCaptions(std::initializer_list<QLabel*> Labels, std::initializer_list<QFont> Shown);

#pragma once
// The screen as the forms toolkit reports it: twips per pixel (15 at 96 dots per
// inch) and the primary screen's size in twips.

namespace platform::Screen {

double TwipsPerPixelX();
double TwipsPerPixelY();

// The primary screen's width in twips.
double Width();

// Pixels to twips and back for the toolkit's own geometry: twips are divided by
// the factor with the quotient truncated, as the region library does.
int TwipsToPixelsX(double twips);
int TwipsToPixelsY(double twips);

}  // namespace platform::Screen

// The toolkit's twips and pixels: 15 twips per layout pixel on both platforms,
// whatever the density (each platform shows layout pixels at the strip's scale),
// and the one conversion from twips to pixels over that factor.
#include "platform/Screen.h"

#include "platform/Text.h"

namespace platform::Screen {
namespace {
constexpr double kTwipsPerPixel = 15.0;
}  // namespace

double TwipsPerPixelX() { return kTwipsPerPixel; }
double TwipsPerPixelY() { return kTwipsPerPixel; }

int TwipsToPixelsX(double twips) { return IntDiv(twips, TwipsPerPixelX()); }
int TwipsToPixelsY(double twips) { return IntDiv(twips, TwipsPerPixelY()); }

}  // namespace platform::Screen

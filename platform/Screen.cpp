// The toolkit's one conversion from twips to pixels, over the factors each platform
// reports.
#include "platform/Screen.h"

#include "platform/Text.h"

namespace platform::Screen {

int TwipsToPixelsX(double twips) { return IntDiv(twips, TwipsPerPixelX()); }
int TwipsToPixelsY(double twips) { return IntDiv(twips, TwipsPerPixelY()); }

}  // namespace platform::Screen

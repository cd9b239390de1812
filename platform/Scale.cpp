// The scale policy both platforms share; each platform reports the dots per inch
// (or its own whole-number scale) and applies the result.
#include "platform/Scale.h"

#include <algorithm>
#include <cmath>

#include "platform/Text.h"

namespace platform::scale {
namespace {
constexpr double kTwipsPerLayoutPixel = 15.0;
}  // namespace

int WholeScale(int dotsPerInch) { return std::max(1, dotsPerInch / kBaseDotsPerInch); }

int StripScale(int screenScale, int usableWidth) {
  return std::max(1, std::min(screenScale, usableWidth / kStripLayoutWidth));
}

double FormScale(BorderStyle border, int dotsPerInch, int usableWidth) {
  if (border == BorderStyle::None) return StripScale(WholeScale(dotsPerInch), usableWidth);
  return dotsPerInch > 0 ? static_cast<double>(dotsPerInch) / kBaseDotsPerInch : 1.0;
}

int TwipsToDevice(double twips, double scale) {
  return static_cast<int>(std::trunc(RoundHalfEven(twips) * scale / kTwipsPerLayoutPixel));
}

double DeviceToTwips(int devicePixels, double scale) {
  return devicePixels * kTwipsPerLayoutPixel / scale;
}

int DeviceToLayout(int devicePixels, double scale) {
  return static_cast<int>(std::floor(devicePixels / scale));
}

}  // namespace platform::scale

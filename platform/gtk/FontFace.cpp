// The faces that stand in on Linux for the Windows faces the game names.
#include "platform/FontFace.h"

namespace platform {

// Windows font names that Linux systems rarely have, and the Japanese fonts (IPA,
// Noto CJK) that take their place.
const fonts::StandInTable& fonts::PlatformStandIns() {
  static const StandInTable table{
      {
          {L"ＭＳ ゴシック",
           {L"IPAGothic", L"Noto Sans CJK JP", L"Noto Sans Mono CJK JP", L"monospace"}},
          {L"ＭＳ Ｐゴシック", {L"IPAPGothic", L"Noto Sans CJK JP", L"sans-serif"}},
          {L"ＭＳ 明朝", {L"IPAMincho", L"Noto Serif CJK JP", L"serif"}},
          {L"ＭＳ Ｐ明朝", {L"IPAPMincho", L"Noto Serif CJK JP", L"serif"}},
          {L"Times New Roman",
           {L"Liberation Serif", L"IPAPMincho", L"Noto Serif CJK JP", L"serif"}},
          {L"MS Sans Serif",
           {L"Liberation Sans", L"IPAPGothic", L"Noto Sans CJK JP", L"sans-serif"}},
      },
      {L"IPAPGothic", L"Noto Sans CJK JP", L"sans-serif"},
  };
  return table;
}

}  // namespace platform

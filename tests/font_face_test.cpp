// The order in which faces stand in for a face that the system lacks.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/FontFace.h"

using platform::fonts::FaceToUse;
using platform::fonts::StandInTable;

TEST(FontFace, TheNamedFaceThenItsStandInsThenAnyFacesThenTheMessageFont) {
  const StandInTable table{{{L"Gothic", {L"Own", L"Shared"}}}, {L"Shared", L"Last"}};
  const struct {
    const char* what;
    const wchar_t* face;
    std::set<std::wstring> installed;
    const wchar_t* chosen;  // empty: the message font
  } cases[] = {
      {"the named face when installed", L"Gothic", {L"Gothic", L"Own", L"Shared"}, L"Gothic"},
      {"its own stand-in first", L"Gothic", {L"Own", L"Shared"}, L"Own"},
      {"then the stand-ins of every face", L"Gothic", {L"Last"}, L"Last"},
      {"a face without stand-ins of its own", L"Serif", {L"Own", L"Last"}, L"Last"},
      {"none installed", L"Gothic", {}, L""},
      {"an unlisted face that is installed", L"Serif", {L"Serif", L"Shared"}, L"Serif"},
  };
  for (const auto& c : cases) {
    const auto installed = [&](const std::wstring& face) { return c.installed.count(face) > 0; };
    EXPECT_EQ(FaceToUse(c.face, table, installed), c.chosen) << c.what;
  }
}

TEST(FontFace, AFaceListedTwiceIsAskedForOnce) {
  const StandInTable table{{{L"Gothic", {L"Shared", L"Own"}}}, {L"Shared", L"Gothic"}};
  // A multiset keeps repeats, so a second query for Shared, or for Gothic from the general list,
  // would show.
  std::multiset<std::wstring> asked;
  FaceToUse(L"Gothic", table, [&](const std::wstring& face) {
    asked.insert(face);
    // Finding nothing installed forces the search through the whole table.
    return false;
  });
  EXPECT_EQ(asked, (std::multiset<std::wstring>{L"Gothic", L"Shared", L"Own"}));
}

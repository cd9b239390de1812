// The settings file: real ini files in temporary folders.
#include <gtest/gtest.h>

#include <string>

#include "platform/App.h"
#include "rgn/mod_RGN_Proc.h"
#include "tests/TestSupport.h"

using namespace mod_RGN_Proc;
using testing_support::ReadFileBytes;
using testing_support::TempFolder;
using testing_support::WriteFileBytes;

// The separator is the system's: a backslash on Windows, a slash on Linux.
TEST(SettingsPath, JoinsFolderAndBaseNameWithOneSeparator) {
  const std::wstring s(1, platform::App::kPathSeparator);
  const struct {
    std::wstring folder, baseName, path;
  } cases[] = {
      {L"C:" + s + L"Games" + s + L"Tovrel", L"Tovrel",
       L"C:" + s + L"Games" + s + L"Tovrel" + s + L"Tovrel.ini"},
      {L"D:" + s, L"Tovrel", L"D:" + s + L"Tovrel.ini"},
      {s + s + L"server" + s + L"share" + s, L"game",
       s + s + L"server" + s + L"share" + s + L"game.ini"},
      {s, L"Tovrel", s + L"Tovrel.ini"},
  };
  for (const auto& c : cases) EXPECT_EQ(SettingsFilePath(c.folder, c.baseName), c.path);
}

TEST(Settings, MissingFileSectionOrKeyReadsEmpty) {
  TempFolder folder;
  const std::wstring path = SettingsFilePath(folder.Text(), L"Tovrel");
  EXPECT_EQ(ReadIniFile(path, L"DATA", L"HIGHSCORE"), L"");
  WriteFileBytes(folder.Path() / L"Tovrel.ini", "[OTHER]\r\nHIGHSCORE=5\r\n[DATA]\r\nX=1\r\n");
  EXPECT_EQ(ReadIniFile(path, L"DATA", L"HIGHSCORE"), L"");
}

TEST(Settings, WriteCreatesTheFileInAnsiAndReadsBack) {
  TempFolder folder;
  const std::wstring path = SettingsFilePath(folder.Text(), L"Tovrel");
  ASSERT_TRUE(WriteIniFile(path, L"DATA", L"HIGHSCORE", L"1234"));
  EXPECT_EQ(ReadIniFile(path, L"DATA", L"HIGHSCORE"), L"1234");
  const std::string bytes = ReadFileBytes(folder.Path() / L"Tovrel.ini");
  EXPECT_NE(bytes.find("[DATA]"), std::string::npos) << bytes;
  EXPECT_NE(bytes.find("HIGHSCORE=1234"), std::string::npos) << bytes;
  EXPECT_EQ(bytes.find('\0'), std::string::npos) << "the file must stay ANSI text";
}

TEST(Settings, WriteKeepsTheRestOfTheFile) {
  TempFolder folder;
  const std::wstring path = SettingsFilePath(folder.Text(), L"Tovrel");
  WriteFileBytes(folder.Path() / L"Tovrel.ini",
                 "[PLAYER]\r\nNAME=abc\r\n[DATA]\r\nHIGHSCORE=10\r\nOTHER=7\r\n");
  ASSERT_TRUE(WriteIniFile(path, L"DATA", L"HIGHSCORE", L"990"));
  EXPECT_EQ(ReadIniFile(path, L"DATA", L"HIGHSCORE"), L"990");
  EXPECT_EQ(ReadIniFile(path, L"DATA", L"OTHER"), L"7");
  EXPECT_EQ(ReadIniFile(path, L"PLAYER", L"NAME"), L"abc");
}

TEST(Settings, ValuesAreTrimmedAndCutTo510Characters) {
  TempFolder folder;
  const std::wstring path = SettingsFilePath(folder.Text(), L"Tovrel");
  const std::string longValue(600, '7');
  WriteFileBytes(folder.Path() / L"Tovrel.ini",
                 "[DATA]\r\nHIGHSCORE=  12 34  \r\nLONG=" + longValue + "\r\nEMPTY=\r\n");
  EXPECT_EQ(ReadIniFile(path, L"DATA", L"HIGHSCORE"), L"12 34");
  EXPECT_EQ(ReadIniFile(path, L"DATA", L"LONG"), std::wstring(510, L'7'));
  EXPECT_EQ(ReadIniFile(path, L"DATA", L"EMPTY"), L"");
}

// The wide profile functions keep the high score in folders whose names the ANSI
// code page cannot spell (Hangul and accents under code page 932) as well as in
// Japanese ones.
TEST(Settings, WorkInFoldersWithAnyName) {
  for (const wchar_t* name : {L"ハイスコア", L"점수_é", L"with space"}) {
    TempFolder folder(name);
    const std::wstring path = SettingsFilePath(folder.Text(), L"Tovrel");
    ASSERT_TRUE(WriteIniFile(path, L"DATA", L"HIGHSCORE", L"4321"));
    EXPECT_EQ(ReadIniFile(path, L"DATA", L"HIGHSCORE"), L"4321");
    EXPECT_NE(ReadFileBytes(folder.Path() / L"Tovrel.ini").find("HIGHSCORE=4321"),
              std::string::npos);
  }
}

// Linux makes a missing settings folder on the first write: the missing folder here
// lies under a file, where no folder can be made either.
TEST(Settings, WriteIntoAMissingFolderReportsFailure) {
  TempFolder folder;
  WriteFileBytes(folder.Path() / L"a file", "");
  const std::wstring s(1, platform::App::kPathSeparator);
  const std::wstring missing = folder.Text() + s + L"a file" + s + L"no such folder";
  EXPECT_FALSE(WriteIniFile(SettingsFilePath(missing, L"Tovrel"), L"DATA", L"HIGHSCORE", L"1"));
}

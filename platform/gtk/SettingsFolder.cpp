// Where the settings file lives on Linux: the folder "tovrel" of the user's
// configuration folder, found afresh each time from the environment, or from the
// user database where the environment does not give an absolute path.
#include "platform/App.h"

#include <glib.h>
#include <pwd.h>
#include <unistd.h>

#include <string>

#include "platform/gtk/TrustedFile.h"
#include "platform/gtk/Utf8.h"

namespace platform {
namespace gtk {

// A home that is not an absolute path would put the settings wherever the program
// was started: the account's own home from the user database is taken then.
std::string HomeFolder() {
  const char* home = g_getenv("HOME");
  if (home != nullptr && home[0] == '/') return home;
  if (const passwd* account = ::getpwuid(::getuid())) {
    if (account->pw_dir != nullptr && account->pw_dir[0] == '/') return account->pw_dir;
  }
  return "/";
}

namespace {

// $XDG_CONFIG_HOME when it is an absolute path (a relative one is ignored, by the
// XDG convention), else ~/.config. Read afresh each time, unlike GLib's cached
// g_get_user_config_dir.
std::string ConfigFolder() {
  const char* config = g_getenv("XDG_CONFIG_HOME");
  if (config != nullptr && config[0] == '/') return config;
  return HomeFolder() + "/.config";
}

}  // namespace
}  // namespace gtk

namespace App {

const wchar_t kPathSeparator = L'/';

// The folder as the file system names it, in bytes: the environment may name it in
// any encoding.
std::wstring SettingsFolder() { return gtk::FromFileName(gtk::ConfigFolder() + "/tovrel"); }
std::wstring SettingsName() { return L"Tovrel"; }

}  // namespace App
}  // namespace platform

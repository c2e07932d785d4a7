// Inside the platform layer only: where the stand-ins for the Windows per-user folders
// live (the XDG base directories) and small POSIX folder helpers they share.
#pragma once

#include <cstddef>
#include <string>

namespace platform {

// $<variable> when it names an absolute path, else $HOME/<homeRelative> (the home
// folder from the password database when HOME is unset). Empty when neither exists.
// No trailing slash.
std::string XdgBaseFolder(const char* variable, const char* homeRelative);

// $XDG_CONFIG_HOME (default ~/.config) and $XDG_DATA_HOME (default ~/.local/share).
std::string XdgConfigHome();
std::string XdgDataHome();

// Creates the folder and every missing parent (mode 0700 as the XDG folders want).
// Returns 0, or the errno of the step that failed.
int MakeFolders(const std::string& path);

} // namespace platform

#pragma once
// The program's registry: a few string values of the current user that the installer and the
// program share, kept in the file "Morvantic/Lapizor/registry" under $XDG_CONFIG_HOME (else
// ~/.config) in the settings file's line format ("S RootPath /home/me/Documents/").
#include <string>

// The registry file's path.
std::string registryFilePath();

// The string value, or "" when the file or the value is missing.
std::string readRegistryString(const char* name);

// Sets the string value (creating the file and its folders); false when it could not be written.
// A value already stored leaves the file as it is.
bool writeRegistryString(const char* name, const std::string& value);

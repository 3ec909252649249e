#include "platform/Registry.h"

#include <cstdlib>

#include "core/settings/ConfigFile.h"
#include "platform/DocumentsRoot.h"

std::string registryFilePath()
{
    const char* config = std::getenv("XDG_CONFIG_HOME");
    std::string base;
    if (config && config[0] == '/') {
        base = config;
    } else {
        const char* home = std::getenv("HOME");
        base = std::string(home ? home : "") + "/.config";
    }
    return base + "/Morvantic/Lapizor/registry";
}

std::string readRegistryString(const char* name)
{
    ConfigFile store;
    if (!store.load(registryFilePath()))
        return "";
    return store.getString(name, "");
}

bool writeRegistryString(const char* name, const std::string& value)
{
    const std::string path = registryFilePath();
    if (!createFolder(folderOfPath(path)))
        return false;
    ConfigFile store;
    // The program writes AppLocation at every start: a value already stored is not written again
    // (each write syncs the file to the disk).
    if (store.load(path)) {
        const char* stored = store.getString(name, nullptr);
        if (stored && value == stored)
            return true;
    }
    store.setString(name, value.c_str());
    ConfigFile check;
    return check.load(path) && value == check.getString(name, "");
}

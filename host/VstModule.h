#pragma once

#include "VstAbi.h"

#include <string>

//==============================================================================
/**
    A loaded VST 2.4 module: the shared library and its entry point.

    All platform-specific loading lives in VstModule.cpp.
*/
class VstModule
{
public:
    using EntryPoint = AEffect* (*) (audioMasterCallback);

    VstModule() = default;
    ~VstModule();

    VstModule (const VstModule&) = delete;
    VstModule& operator= (const VstModule&) = delete;

    /** Loads the module and finds its entry ("VSTPluginMain", else the legacy "main").
        On failure returns false and getLastError() says why.
    */
    bool load (const std::string& modulePath);

    /** Unloads the module; every effect made from it must be closed first. */
    void unload();

    bool isLoaded() const noexcept                  { return entryPoint != nullptr; }
    EntryPoint getEntryPoint() const noexcept       { return entryPoint; }
    const std::string& getPath() const noexcept     { return path; }
    const std::string& getEntryName() const noexcept { return entryName; }
    const std::string& getLastError() const noexcept { return lastError; }

private:
    void* handle = nullptr;
    EntryPoint entryPoint = nullptr;
    std::string path, entryName, lastError;
};

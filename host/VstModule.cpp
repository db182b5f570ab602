/*
 * Loads a plug-in library and finds its entry point, with the system calls hidden behind three
 * helpers that have one version for Windows and one for dlopen systems. load() starts by unloading
 * whatever was there and ends either fully loaded or with no handle and a message in lastError.
 */
#include "VstModule.h"

#if defined (_WIN32)
 #include <windows.h>
#else
 #include <dlfcn.h>
#endif

//==============================================================================
namespace
{
   #if defined (_WIN32)
    void* openLibrary (const std::string& file, std::string& error)
    {
        auto* library = LoadLibraryA (file.c_str());

        if (library == nullptr)
            error = "LoadLibrary failed with error " + std::to_string (GetLastError());

        return reinterpret_cast<void*> (library);
    }

    void* findSymbol (void* library, const char* name)
    {
        return reinterpret_cast<void*> (GetProcAddress (reinterpret_cast<HMODULE> (library), name));
    }

    void closeLibrary (void* library)
    {
        FreeLibrary (reinterpret_cast<HMODULE> (library));
    }
   #else
    void* openLibrary (const std::string& file, std::string& error)
    {
        // RTLD_NOW makes unresolved symbols fail here and not at a later call; RTLD_LOCAL keeps
        // the module's symbols from resolving references in libraries loaded afterwards.
        auto* library = dlopen (file.c_str(), RTLD_NOW | RTLD_LOCAL);

        if (library == nullptr)
        {
            // Reading dlerror() also clears it, so the result is kept and tested for null.
            const auto* message = dlerror();
            error = message != nullptr ? message : "dlopen failed";
        }

        return library;
    }

    void* findSymbol (void* library, const char* name)
    {
        return dlsym (library, name);
    }

    void closeLibrary (void* library)
    {
        dlclose (library);
    }
   #endif
}

//==============================================================================
VstModule::~VstModule()
{
    unload();
}

bool VstModule::load (const std::string& modulePath)
{
    unload();
    lastError.clear();
    path = modulePath;

    handle = openLibrary (modulePath, lastError);

    if (handle == nullptr)
        return false;

    // Older Linux modules export only "main".
    for (const auto* name : { "VSTPluginMain", "main" })
    {
        // The first name found wins, so "main" is used only when VSTPluginMain is absent.
        if (auto* symbol = findSymbol (handle, name))
        {
            entryPoint = reinterpret_cast<EntryPoint> (symbol);
            entryName = name;
            return true;
        }
    }

    lastError = "no VSTPluginMain or main entry in " + modulePath;
    // entryPoint was never set, so isLoaded() stays false after this.
    closeLibrary (handle);
    handle = nullptr;
    return false;
}

void VstModule::unload()
{
    // Cleared before the library goes, because the address points into it.
    entryPoint = nullptr;
    entryName.clear();

    if (handle != nullptr)
    {
        closeLibrary (handle);
        handle = nullptr;
    }
}

// The module's VST 2.4 entry. The framework's wrapper is compiled against fst's
// declaration of the interface, which gives the few opcodes whose numbers it does
// not know placeholder values. A real host sends the real numbers, so the entry
// stands between the two and translates those opcodes both ways.
//
// It also looks after state chunks: the wrapper neither serialises chunk requests nor
// keeps the chunk it hands out, which a restore on another thread (or its own timer,
// two seconds on) frees while the host may still be copying it. The entry serialises
// effGetChunk and effSetChunk and hands out a copy of its own, valid until the same
// effect's next effGetChunk or its effClose.

#undef VSTPluginMain

// The opcodes translated here are the ones fst marks as unknown.
#define FST_DONT_DEPRECATE_UNKNOWN 1

#include <pluginterfaces/vst2.x/aeffectx.h>

#include <atomic>
#include <map>
#include <mutex>
#include <vector>

extern "C" AEffect* juceVstPluginMain (audioMasterCallback);

namespace
{
    // Numbers of the VST 2.4 interface that fst leaves unknown.
    namespace RealOpcode
    {
        constexpr int effSetBypass = 44;
        constexpr int effGetTailSize = 52;

        constexpr int audioMasterIdle = 3;
        constexpr int audioMasterIOChanged = 13;
        constexpr int audioMasterUpdateDisplay = 42;
    }

    struct OpcodePair
    {
        int real, declared;
    };

    constexpr OpcodePair effectOpcodes[] = {
        { RealOpcode::effSetBypass,   effSetBypass },
        { RealOpcode::effGetTailSize, effGetTailSize },
    };

    constexpr OpcodePair hostOpcodes[] = {
        { RealOpcode::audioMasterIdle,          audioMasterIdle },
        { RealOpcode::audioMasterIOChanged,     audioMasterIOChanged },
        { RealOpcode::audioMasterUpdateDisplay, audioMasterUpdateDisplay },
    };

    // One host per process, and the framework's dispatcher is the same function for every instance.
    std::atomic<audioMasterCallback> hostCallback { nullptr };
    std::atomic<AEffectDispatcherProc> wrapperDispatcher { nullptr };

    VstIntPtr hostCallbackWithRealOpcodes (AEffect* effect, int opcode, int index, VstIntPtr value, void* ptr, float opt)
    {
        for (const auto& pair : hostOpcodes)
            if (opcode == pair.declared)
                opcode = pair.real;

        if (auto* callback = hostCallback.load())
            return callback (effect, opcode, index, value, ptr, opt);

        return 0;
    }

    struct ChunkStore
    {
        // Recursive: a restore reports parameter changes to the host, which may ask again.
        std::recursive_mutex lock;
        std::map<AEffect*, std::vector<char>> chunks;
    };

    ChunkStore& getChunkStore()
    {
        static ChunkStore store;
        return store;
    }

    VstIntPtr dispatchChunkRequest (AEffectDispatcherProc dispatcher, AEffect* effect, int opcode,
                                    int index, VstIntPtr value, void* ptr, float opt)
    {
        auto& store = getChunkStore();
        const std::lock_guard<std::recursive_mutex> lock (store.lock);
        const auto size = dispatcher (effect, opcode, index, value, ptr, opt);

        if (opcode != effGetChunk || ptr == nullptr)
            return size;

        auto** data = static_cast<void**> (ptr);

        if (*data == nullptr || size <= 0)
            return size;

        const auto* bytes = static_cast<const char*> (*data);
        auto& copy = store.chunks[effect];
        copy.assign (bytes, bytes + size);
        *data = copy.data();
        return size;
    }

    VstIntPtr dispatcherWithRealOpcodes (AEffect* effect, int opcode, int index, VstIntPtr value, void* ptr, float opt)
    {
        for (const auto& pair : effectOpcodes)
            if (opcode == pair.real)
                opcode = pair.declared;

        auto* dispatcher = wrapperDispatcher.load();

        if (dispatcher == nullptr)
            return 0;

        if (opcode == effGetChunk || opcode == effSetChunk)
            return dispatchChunkRequest (dispatcher, effect, opcode, index, value, ptr, opt);

        const auto result = dispatcher (effect, opcode, index, value, ptr, opt);

        if (opcode == effClose)
        {
            auto& store = getChunkStore();
            const std::lock_guard<std::recursive_mutex> lock (store.lock);
            store.chunks.erase (effect);
        }

        return result;
    }
}

#if defined (_WIN32)
 #define QUENWIRTH_EXPORT extern "C" __declspec (dllexport)
#else
 #define QUENWIRTH_EXPORT extern "C" __attribute__ ((visibility ("default")))
#endif

QUENWIRTH_EXPORT AEffect* VSTPluginMain (audioMasterCallback audioMaster);

QUENWIRTH_EXPORT AEffect* VSTPluginMain (audioMasterCallback audioMaster)
{
    if (audioMaster == nullptr)
        return nullptr;

    hostCallback.store (audioMaster);

    auto* effect = juceVstPluginMain (hostCallbackWithRealOpcodes);

    if (effect != nullptr)
    {
        wrapperDispatcher.store (effect->dispatcher);
        effect->dispatcher = dispatcherWithRealOpcodes;
    }

    return effect;
}

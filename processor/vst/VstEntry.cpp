// The module's VST 2.4 entry. The framework's wrapper is compiled against fst's
// declaration of the interface, which gives the few opcodes whose numbers it does
// not know placeholder values. A real host sends the real numbers, so the entry
// stands between the two and translates those opcodes both ways.

#undef VSTPluginMain

// The opcodes translated here are the ones fst marks as unknown.
#define FST_DONT_DEPRECATE_UNKNOWN 1

#include <pluginterfaces/vst2.x/aeffectx.h>

#include <atomic>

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

    VstIntPtr dispatcherWithRealOpcodes (AEffect* effect, int opcode, int index, VstIntPtr value, void* ptr, float opt)
    {
        for (const auto& pair : effectOpcodes)
            if (opcode == pair.real)
                opcode = pair.declared;

        if (auto* dispatcher = wrapperDispatcher.load())
            return dispatcher (effect, opcode, index, value, ptr, opt);

        return 0;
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

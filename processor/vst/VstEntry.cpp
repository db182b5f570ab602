// The module's VST 2.4 entry. The framework's wrapper is compiled against fst's
// declaration of the interface, which gives the few opcodes whose numbers it does
// not know placeholder values. A real host sends the real numbers, so the entry
// stands between the two and translates those opcodes both ways.

#undef VSTPluginMain

// The opcodes translated here are the ones fst marks as unknown.
#define FST_DONT_DEPRECATE_UNKNOWN 1

#include "VstOpcodes.h"

#include <atomic>
#include <cstddef>

// In the framework's namespace for the interface, so both sides declare the same entry type.
namespace Vst2
{
#include <pluginterfaces/vst2.x/aeffect.h>
#include <pluginterfaces/vst2.x/aeffectx.h>
}

using namespace Vst2;

extern "C" AEffect* juceVstPluginMain (audioMasterCallback);

namespace
{
    struct OpcodePair
    {
        int real, declared;
    };

    constexpr OpcodePair effectOpcodes[] = {
        { VstOpcodes::effSetBypass,   effSetBypass },
        { VstOpcodes::effGetTailSize, effGetTailSize },
    };

    constexpr OpcodePair hostOpcodes[] = {
        { VstOpcodes::audioMasterIdle,          audioMasterIdle },
        { VstOpcodes::audioMasterIOChanged,     audioMasterIOChanged },
        { VstOpcodes::audioMasterUpdateDisplay, audioMasterUpdateDisplay },
    };

    // One host per process, and the framework's dispatcher is the same function for every instance.
    std::atomic<audioMasterCallback> hostCallback { nullptr };
    std::atomic<AEffectDispatcherProc> wrapperDispatcher { nullptr };

    template <std::size_t numPairs>
    int translate (const OpcodePair (&pairs)[numPairs], int opcode, int OpcodePair::* from, int OpcodePair::* to)
    {
        for (const auto& pair : pairs)
            if (opcode == pair.*from)
                return pair.*to;

        return opcode;
    }

    VstIntPtr hostCallbackWithRealOpcodes (AEffect* effect, int opcode, int index, VstIntPtr value, void* ptr, float opt)
    {
        opcode = translate (hostOpcodes, opcode, &OpcodePair::declared, &OpcodePair::real);

        if (auto* callback = hostCallback.load())
            return callback (effect, opcode, index, value, ptr, opt);

        return 0;
    }

    VstIntPtr dispatcherWithRealOpcodes (AEffect* effect, int opcode, int index, VstIntPtr value, void* ptr, float opt)
    {
        opcode = translate (effectOpcodes, opcode, &OpcodePair::real, &OpcodePair::declared);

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

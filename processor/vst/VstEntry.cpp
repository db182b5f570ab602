// The module's VST 2.4 entry. The framework's wrapper is compiled against fst's
// declaration of the interface, which gives the few opcodes whose numbers it does
// not know placeholder values. A real host sends the real numbers, so the entry
// stands between the two and translates those opcodes both ways.
//
// It also looks after state chunks: the wrapper neither serialises chunk requests nor
// keeps the chunk it hands out, which a restore on another thread (or its own timer,
// two seconds on) frees while the host may still be copying it. The entry serialises
// effGetChunk and effSetChunk and hands out a copy of its own, valid until the same
// thread's next effGetChunk on that effect or the effect's effClose, so that two threads
// saving at once each keep an intact chunk.
//
// And it gives each effect the host callback that it was opened with.

#undef VSTPluginMain

// The opcodes translated here are the ones fst marks as unknown.
#define FST_DONT_DEPRECATE_UNKNOWN 1

#include "VstOpcodes.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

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

    // The framework's dispatcher is the same function for every instance.
    std::atomic<AEffectDispatcherProc> wrapperDispatcher { nullptr };

    /** Each effect's host callback: hosts that chain, scan or run several hosts in one process
        open the module with different callbacks. The audio thread calls the host too, so a
        look-up takes no lock: open addressing over atomics, slots of closed effects marked.
        Only opening and closing, serialised, write it. */
    class HostCallbacks
    {
    public:
        bool add (AEffect* effect, audioMasterCallback callback)
        {
            const std::lock_guard<std::mutex> lock (writeLock);

            for (auto i = firstSlot (effect), n = 0; n < numSlots; i = (i + 1) % numSlots, ++n)
            {
                auto* occupant = slots[i].effect.load();

                if (occupant == nullptr || occupant == closed())
                {
                    slots[i].callback.store (callback);
                    slots[i].effect.store (effect);
                    return true;
                }
            }

            return false;
        }

        void remove (AEffect* effect)
        {
            const std::lock_guard<std::mutex> lock (writeLock);

            if (auto* slot = find (effect))
                slot->effect.store (closed());
        }

        audioMasterCallback get (AEffect* effect) const
        {
            if (auto* slot = find (effect))
                return slot->callback.load();

            return nullptr;
        }

    private:
        struct Slot
        {
            std::atomic<AEffect*> effect { nullptr };
            std::atomic<audioMasterCallback> callback { nullptr };
        };

        static constexpr int numSlots = 4096;

        static AEffect* closed()
        {
            static AEffect marker {};
            return &marker;
        }

        static int firstSlot (AEffect* effect)
        {
            return (int) ((((std::uintptr_t) effect >> 4) * 2654435761u) % numSlots);
        }

        const Slot* find (AEffect* effect) const
        {
            for (auto i = firstSlot (effect), n = 0; n < numSlots; i = (i + 1) % numSlots, ++n)
            {
                auto* occupant = slots[i].effect.load();

                if (occupant == effect)
                    return &slots[i];

                if (occupant == nullptr)
                    break;
            }

            return nullptr;
        }

        Slot* find (AEffect* effect)
        {
            return const_cast<Slot*> (static_cast<const HostCallbacks&> (*this).find (effect));
        }

        Slot slots[numSlots];
        std::mutex writeLock;
    };

    HostCallbacks& getHostCallbacks()
    {
        static HostCallbacks callbacks;
        return callbacks;
    }

    // While VSTPluginMain runs, the wrapper calls the host before the effect is known here.
    thread_local audioMasterCallback callbackBeingOpened = nullptr;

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

        auto* callback = effect != nullptr ? getHostCallbacks().get (effect) : nullptr;

        if (callback == nullptr)
            callback = callbackBeingOpened;

        if (callback != nullptr)
            return callback (effect, opcode, index, value, ptr, opt);

        return 0;
    }

    /** The copies of chunks handed out, one for each thread that asked each effect. */
    struct ChunkStore
    {
        struct Copy
        {
            std::thread::id thread;
            std::uint64_t lastRequest;
            std::vector<char> bytes;
        };

        /** This thread's copy for the effect. A host whose every save comes on a new thread
            would grow the copies without end; past this many, the one asked for longest
            ago, most likely a finished thread's, is given to the new one. */
        std::vector<char>& copyFor (AEffect* effect)
        {
            static constexpr std::size_t maximumCopies = 64;
            auto& copies = chunks[effect];
            const auto thread = std::this_thread::get_id();
            ++requests;

            for (auto& copy : copies)
            {
                if (copy.thread == thread)
                {
                    copy.lastRequest = requests;
                    return copy.bytes;
                }
            }

            if (copies.size() < maximumCopies)
            {
                copies.push_back ({ thread, requests, {} });
                return copies.back().bytes;
            }

            auto& oldest = *std::min_element (copies.begin(), copies.end(),
                                              [] (const Copy& a, const Copy& b) { return a.lastRequest < b.lastRequest; });
            oldest = { thread, requests, {} };
            return oldest.bytes;
        }

        // Recursive: a restore reports parameter changes to the host, which may ask again.
        std::recursive_mutex lock;
        std::map<AEffect*, std::vector<Copy>> chunks;
        std::uint64_t requests = 0;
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
        auto& copy = store.copyFor (effect);
        copy.assign (bytes, bytes + size);
        *data = copy.data();
        return size;
    }

    VstIntPtr dispatcherWithRealOpcodes (AEffect* effect, int opcode, int index, VstIntPtr value, void* ptr, float opt)
    {
        opcode = translate (effectOpcodes, opcode, &OpcodePair::real, &OpcodePair::declared);

        auto* dispatcher = wrapperDispatcher.load();

        if (dispatcher == nullptr)
            return 0;

        if (opcode == effGetChunk || opcode == effSetChunk)
            return dispatchChunkRequest (dispatcher, effect, opcode, index, value, ptr, opt);

        const auto result = dispatcher (effect, opcode, index, value, ptr, opt);

        if (opcode == effClose)
        {
            {
                auto& store = getChunkStore();
                const std::lock_guard<std::recursive_mutex> lock (store.lock);
                store.chunks.erase (effect);
            }

            getHostCallbacks().remove (effect);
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

    // Kept and given back, should the host open another effect from inside its callback.
    const auto outerCallback = callbackBeingOpened;
    callbackBeingOpened = audioMaster;
    auto* effect = juceVstPluginMain (hostCallbackWithRealOpcodes);

    if (effect != nullptr)
    {
        wrapperDispatcher.store (effect->dispatcher);
        effect->dispatcher = dispatcherWithRealOpcodes;

        // Without its own callback the effect cannot be used.
        if (! getHostCallbacks().add (effect, audioMaster))
        {
            effect->dispatcher (effect, effClose, 0, 0, nullptr, 0.0f);
            effect = nullptr;
        }
    }

    callbackBeingOpened = outerCallback;
    return effect;
}

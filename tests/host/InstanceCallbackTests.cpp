// Two effects of the module opened in one process with two different host callbacks, as
// plug-in chainers, scanners and hosts of several hosts do: each effect talks to its own.

#include "ChunkCases.h"
#include "VstAbi.h"
#include "VstModule.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace
{

struct Call
{
    AEffect* effect;
    int opcode;
    int phase;
};

/** What one host callback was told, and while what was going on. */
struct CallRecord
{
    std::mutex lock;
    std::vector<Call> calls;
};

CallRecord records[2];
std::atomic<int> phase { 0 };

template <int which>
VstIntPtr recordingCallback (AEffect* effect, int opcode, int, VstIntPtr, void*, float)
{
    {
        const std::lock_guard<std::mutex> lock (records[which].lock);
        records[which].calls.push_back ({ effect, opcode, phase.load() });
    }

    if (opcode == audioMasterVersion)
        return kVstVersion;

    if (opcode == audioMasterGetSampleRate)
        return 96000;

    return 0;
}

std::vector<Call> callsTo (int which)
{
    const std::lock_guard<std::mutex> lock (records[which].lock);
    return records[which].calls;
}

int countCalls (int which, AEffect* effect, int opcode)
{
    int count = 0;

    for (auto& call : callsTo (which))
        if (call.effect == effect && call.opcode == opcode)
            ++count;

    return count;
}

enum Phase { openingFirst = 1, openingSecond, running };

class InstanceCallbackTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (module.load (QUENWIRTH_MODULE_PATH)) << module.getLastError();

        phase = openingFirst;
        first = open (&recordingCallback<0>);
        phase = openingSecond;
        second = open (&recordingCallback<1>);
        phase = running;

        ASSERT_NE (first, nullptr);
        ASSERT_NE (second, nullptr);
    }

    void TearDown() override
    {
        for (auto* effect : { first, second })
        {
            if (effect != nullptr)
            {
                effect->dispatcher (effect, effMainsChanged, 0, 0, nullptr, 0.0f);
                effect->dispatcher (effect, effClose, 0, 0, nullptr, 0.0f);
            }
        }

        for (auto& record : records)
        {
            const std::lock_guard<std::mutex> lock (record.lock);
            record.calls.clear();
        }
    }

    AEffect* open (audioMasterCallback callback)
    {
        auto* effect = module.getEntryPoint() (callback);

        if (effect != nullptr)
            effect->dispatcher (effect, effOpen, 0, 0, nullptr, 0.0f);

        return effect;
    }

    static void resume (AEffect* effect, float sampleRate)
    {
        effect->dispatcher (effect, effMainsChanged, 0, 0, nullptr, 0.0f);
        effect->dispatcher (effect, effSetSampleRate, 0, 0, nullptr, sampleRate);
        effect->dispatcher (effect, effSetBlockSize, 0, 256, nullptr, 0.0f);
        effect->dispatcher (effect, effMainsChanged, 0, 1, nullptr, 0.0f);
    }

    /** Every call to a callback came from its own effect, or, while that effect was being
        opened, from the module's entry before the effect existed. */
    void expectOnlyOwnCalls()
    {
        const struct { int which; AEffect* own; Phase opening; } callbacks[] = {
            { 0, first, openingFirst },
            { 1, second, openingSecond },
        };

        for (auto& c : callbacks)
            for (auto& call : callsTo (c.which))
                EXPECT_TRUE (call.effect == c.own || (call.effect == nullptr && call.phase == c.opening))
                    << "callback " << c.which << " got opcode " << call.opcode << " in phase " << call.phase;
    }

    VstModule module;
    AEffect* first = nullptr;
    AEffect* second = nullptr;
};

//==============================================================================
TEST_F (InstanceCallbackTest, EachEffectIsCreatedAndOpenedWithItsOwnCallback)
{
    // The wrapper asks for the host's version before it makes the effect.
    EXPECT_GE (countCalls (0, nullptr, audioMasterVersion), 1);
    EXPECT_GE (countCalls (1, nullptr, audioMasterVersion), 1);
    expectOnlyOwnCalls();
}

TEST_F (InstanceCallbackTest, ALatencyChangeReachesOnlyItsOwnEffectsCallback)
{
    resume (first, 96000.0f);

    // The wrapper tells the host from its message thread.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (10);

    while (countCalls (0, first, VstAbi::hostIoChanged) == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for (std::chrono::milliseconds (5));

    EXPECT_EQ (countCalls (0, first, VstAbi::hostIoChanged), 1);
    EXPECT_EQ (first->initialDelay, 287);
    EXPECT_EQ (countCalls (1, first, VstAbi::hostIoChanged), 0);
    expectOnlyOwnCalls();
}

TEST_F (InstanceCallbackTest, AutomationReachesOnlyItsOwnEffectsCallback)
{
    // A restore reports each changed parameter to the host as automation; the effect opened
    // first, so that a callback kept for the whole module would be the other one's.
    const auto text = ChunkCases::paramsText ("PARAMS", ChunkCases::loadedValues());
    auto chunk = ChunkCases::makeChunk (text);
    first->dispatcher (first, effSetChunk, 0, (VstIntPtr) chunk.size(), chunk.data(), 0.0f);

    EXPECT_GE (countCalls (0, first, audioMasterAutomate), 8);
    EXPECT_EQ (countCalls (1, first, audioMasterAutomate), 0);
    expectOnlyOwnCalls();
}

} // namespace

/*
 * Sends blocks of different shapes through one processor with its whole chain switched on, and
 * expects no heap traffic from any of them. The first test proves that the guard notices
 * allocations, so that a count of zero in the second means something. The second walks its table
 * in order against a single processor, so each case inherits the parameters and signal state left
 * by the cases before it. Setup, buffer creation and assertions stay outside the guard's scope,
 * which leaves the process call as the thing measured.
 */
#include <gtest/gtest.h>

#include "AllocationGuard.h"
#include "ChainFixture.h"
#include "ParameterIds.h"
#include "QuenwirthAudioProcessor.h"

#include <functional>
#include <memory>
#include <vector>

using namespace ChainFixture;

namespace
{
    constexpr int preparedSize = 512;

    /** A processor with every stage of the chain at work. */
    std::unique_ptr<QuenwirthAudioProcessor> makeBusyProcessor()
    {
        auto processor = std::make_unique<QuenwirthAudioProcessor>();
        setParameter (*processor, ParameterIds::attack, 0.7f);
        setParameter (*processor, ParameterIds::sustain, -0.4f);
        setParameter (*processor, ParameterIds::speed, 0.3f);
        // Both cut-offs lie strictly inside 20 to 20000 Hz, which is what makes the two filters
        // run. At the defaults they would be skipped and their code would go unmeasured.
        setParameter (*processor, ParameterIds::bandStart, 60.0f);
        setParameter (*processor, ParameterIds::bandEnd, 12000.0f);
        setParameter (*processor, ParameterIds::gain, 3.0f);
        setParameter (*processor, ParameterIds::dry, 0.5f);
        setParameter (*processor, ParameterIds::wet, 0.8f);
        setParameter (*processor, ParameterIds::clipper, 1.0f);
        processor->prepareToPlay (44100.0, preparedSize);
        return processor;
    }
}

//==============================================================================
TEST (Allocation, GuardSeesTheHeapBeingUsed)
{
    AllocationGuard guard;
    {
        // Three heap blocks at least: the vector object, its 100 floats and the buffer's samples.
        // The inner scope closes before the counts are read, so everything is released by then and
        // the two counts can match.
        auto numbers = std::make_unique<std::vector<float>> (100, 1.0f);
        juce::AudioBuffer<float> buffer (2, 100);
        buffer.clear();
        EXPECT_EQ ((*numbers)[99] + buffer.getSample (1, 99), 1.0f);
    }

    EXPECT_GE (guard.getAllocations(), 3);
    EXPECT_EQ (guard.getReleases(), guard.getAllocations());
}

TEST (Allocation, ProcessingAllocatesNothing)
{
    using Setup = std::function<void (QuenwirthAudioProcessor&)>;
    const auto nothing = [] (QuenwirthAudioProcessor&) {};

    // Order matters: the first entry alone meets a chain that has processed nothing since
    // preparation. The length 5 * 512 + 3 = 2563 leaves a remainder of 3 beyond whole prepared
    // blocks.
    const struct { const char* name; int channels, samples; bool bypassed; Setup before; } cases[] = {
        { "first block after preparation", 2, preparedSize,     false, nothing },
        { "steady block",                  2, preparedSize,     false, nothing },
        { "block carrying a change",       2, preparedSize,     false, [] (auto& p) { setParameter (p, ParameterIds::attack, -0.9f); } },
        { "change of every parameter",     2, preparedSize,     false, [] (auto& p)
          {
              // Each of the nine values differs from what makeBusyProcessor and the earlier
              // entries left behind, so every parameter really changes.
              setParameter (p, ParameterIds::attack, 1.0f);
              setParameter (p, ParameterIds::sustain, 1.0f);
              setParameter (p, ParameterIds::speed, -1.0f);
              setParameter (p, ParameterIds::bandStart, 300.0f);
              setParameter (p, ParameterIds::bandEnd, 3000.0f);
              setParameter (p, ParameterIds::gain, -12.0f);
              setParameter (p, ParameterIds::dry, 1.0f);
              setParameter (p, ParameterIds::wet, 0.1f);
              setParameter (p, ParameterIds::clipper, 0.0f);
          } },
        { "empty block carrying a change", 2, 0,                false, [] (auto& p) { setParameter (p, ParameterIds::sustain, 0.9f); } },
        { "short block",                   2, 17,               false, nothing },
        { "block longer than prepared",    2, 5 * preparedSize + 3, false, [] (auto& p) { setParameter (p, ParameterIds::gain, 9.0f); } },
        { "one channel",                   1, preparedSize,     false, nothing },
        { "three channels",                3, preparedSize,     false, nothing },
        { "bypassed",                      2, preparedSize,     true,  nothing },
        { "bypassed, longer than prepared", 2, 3 * preparedSize, true, nothing },
    };

    auto processor = makeBusyProcessor();
    juce::MidiBuffer midi;

    for (const auto& c : cases)
    {
        c.before (*processor);
        auto buffer = makeNoise (c.channels, c.samples);

        // The counts are copied out before the guard is destroyed, because a failing assertion
        // builds strings and must not add to them.
        int allocations = 0, releases = 0;
        {
            AllocationGuard guard;

            if (c.bypassed)
                processor->processBlockBypassed (buffer, midi);
            else
                processor->processBlock (buffer, midi);

            allocations = guard.getAllocations();
            releases = guard.getReleases();
        }

        EXPECT_EQ (allocations, 0) << c.name;
        EXPECT_EQ (releases, 0) << c.name;
    }
}

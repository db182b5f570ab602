/*
 * Runs four jobs against one processor for three seconds: processing blocks, automating
 * parameters, saving chunks and restoring random ones. The jobs report through atomic counters and
 * two records of the last values given, one for automation and one for restores. After the run the
 * test checks that each job made progress, that no sample was infinite or NaN and that no chunk
 * was torn. It then compares the parameters with the records, and the saved state and the signal
 * chain with the parameters.
 */
#include "ChunkCases.h"
#include "LastValues.h"
#include "StressThreads.h"
#include "ProcessorProbe.h"
#include "StateTestHelpers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <random>
#include <thread>

using namespace StateTestHelpers;

namespace
{

/** A host's threads on one processor: one processes blocks without pause while others
    automate parameters, save chunks and restore chunks. */
class ThreadStressTest : public testing::Test
{
protected:
    void SetUp() override
    {
        processor.prepareToPlay (48000.0, 256);
        parameters = processor.getParameters();
    }

    juce::RangedAudioParameter& parameter (int index)   { return *dynamic_cast<juce::RangedAudioParameter*> (parameters[index]); }

    /** A chunk with every parameter at a random plain value inside its range. */
    ChunkCases::Bytes randomChunk (std::mt19937& random, std::vector<float>& plainValues)
    {
        std::uniform_real_distribution<float> unit (0.0f, 1.0f);
        ChunkCases::Values values;
        plainValues.clear();

        for (int i = 0; i < parameters.size(); ++i)
        {
            const auto plain = parameter (i).convertFrom0to1 (unit (random));
            plainValues.push_back (plain);
            // The text keeps six decimals, so 0.1234567 is stored as 0.123457 while plainValues
            // keeps the unrounded number. The tolerance in the final checks has to cover that.
            values.push_back ({ parameter (i).paramID.toStdString(), juce::String (plain, 6).toStdString() });
        }

        return ChunkCases::makeChunk (ChunkCases::paramsText ("PARAMS", values));
    }

    QuenwirthAudioProcessor processor;
    juce::Array<juce::AudioProcessorParameter*> parameters;
    // Declared last, so it is destroyed before the processor that its jobs use.
    StressThreads threads { 7919u, 0u };
};

//==============================================================================
TEST_F (ThreadStressTest, ProcessingAutomationSavingAndRestoringTogether)
{
    std::atomic<int> blocks { 0 }, nonFinite { 0 }, saves { 0 }, tornChunks { 0 }, restores { 0 }, automations { 0 };
    LastValues lastAutomated, lastRestored;

    threads.spawn ([&] (std::mt19937&)
    {
        // These objects live on between calls of the job, so the hits continue from block to block
        // and the buffer is not built anew. Its 256 samples match the prepared block size.
        static thread_local Hits hits;
        static thread_local juce::AudioBuffer<float> buffer (2, 256);
        static thread_local juce::MidiBuffer midi;

        hits.fill (buffer);
        processor.processBlock (buffer, midi);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                if (! std::isfinite (buffer.getSample (ch, i)))
                    ++nonFinite;

        ++blocks;
    });

    threads.spawn ([&] (std::mt19937& random)
    {
        // Automation moves the six hand-over parameters most.
        const auto index = (int) (random() % 6);
        // Indices 6 and above are not automated here, so lastAutomated has no entry for them and
        // the final check must look before it reads.
        const auto normalised = std::uniform_real_distribution<float> (0.0f, 1.0f) (random);

        parameter (index).setValueNotifyingHost (normalised);
        lastAutomated.record (index, parameter (index).convertFrom0to1 (normalised));
        ++automations;
    });

    threads.spawn ([&] (std::mt19937&)
    {
        const auto contents = ChunkCases::read (save (processor));
        auto sound = contents.has_value();

        for (auto& p : ChunkCases::parameters())
        {
            // Leaving the loop here also guards the lookup below: if the chunk could not be read,
            // contents is empty and must not be dereferenced.
            if (! sound)
                break;

            const auto found = contents->values.find (p.id);
            // A missing parameter becomes -1.0e9, far outside the range, and marks the chunk as
            // torn. One that is present without a value counts as its default.
            const auto value = found != contents->values.end() ? found->second.value_or (p.defaultValue) : -1.0e9;
            sound = value >= p.minimum && value <= p.maximum;
        }

        if (! sound)
            ++tornChunks;

        ++saves;
    });

    threads.spawn ([&] (std::mt19937& random)
    {
        std::vector<float> plainValues;
        const auto chunk = randomChunk (random, plainValues);

        load (processor, chunk);

        for (int i = 0; i < (int) plainValues.size(); ++i)
            lastRestored.record (i, plainValues[(size_t) i]);

        ++restores;
        // The pause leaves room for the other jobs and limits this one to about 15000 restores in
        // three seconds.
        std::this_thread::sleep_for (std::chrono::microseconds (200));
    });

    threads.runFor (std::chrono::milliseconds (3000));

    // Without these minimums, a count of zero torn chunks or bad samples could simply mean that a
    // job hardly ran.
    EXPECT_GT (blocks.load(), 100);
    EXPECT_GT (automations.load(), 100);
    EXPECT_GT (saves.load(), 100);
    EXPECT_GT (restores.load(), 100);
    EXPECT_EQ (nonFinite.load(), 0);
    EXPECT_EQ (tornChunks.load(), 0);

    // Each value is the last one that automation or a restore gave it.
    const auto automated = lastAutomated.get();
    const auto restored = lastRestored.get();

    for (int i = 0; i < parameters.size(); ++i)
    {
        const auto value = parameter (i).convertFrom0to1 (parameter (i).getValue());
        // The added share grows with the value, as float rounding does: at 10000 it allows another
        // 0.1.
        const auto tolerance = ChunkCases::tolerance (ChunkCases::parameters()[(size_t) i]) + std::abs (value) * 1.0e-5;
        // Setting a value and recording it are separate steps on two threads, so the records
        // cannot tell which came last. Either one is accepted.
        const auto matchesRestore = std::abs (value - restored.at (i)) <= tolerance;
        const auto matchesAutomation = automated.count (i) != 0 && std::abs (value - automated.at (i)) <= tolerance;

        EXPECT_TRUE (matchesRestore || matchesAutomation) << parameter (i).paramID << " is " << value;
    }

    // The saved state and the signal chain agree with the parameters.
    const auto contents = ChunkCases::read (save (processor));
    ASSERT_TRUE (contents.has_value());

    for (int i = 0; i < parameters.size(); ++i)
    {
        const auto& p = ChunkCases::parameters()[(size_t) i];
        const auto value = parameter (i).convertFrom0to1 (parameter (i).getValue());
        EXPECT_NEAR (contents->values.at (p.id).value_or (p.defaultValue), value, ChunkCases::tolerance (p) + std::abs (value) * 1.0e-5) << p.id;
    }

    // A new AudioBuffer is not zeroed, hence the clear. This block hands over whatever is still
    // waiting, so the chain can be compared with the parameters afterwards.
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    buffer.clear();
    processor.processBlock (buffer, midi);

    auto& shaper = ProcessorProbe::shaper (processor);
    EXPECT_FLOAT_EQ (shaper.attackAmount, (float) valueOf (processor, "Attack"));
    EXPECT_FLOAT_EQ (shaper.sustainAmount, (float) valueOf (processor, "Sustain"));
    EXPECT_FLOAT_EQ (shaper.pendingSpeed.load(), (float) valueOf (processor, "Speed"));
    // The gain keeps a factor; its decibels come back through a round trip, so compare factors.
    EXPECT_EQ (ProcessorProbe::gain (processor).getGainLinear(), juce::Decibels::decibelsToGain ((float) valueOf (processor, "Gain")));
    EXPECT_FLOAT_EQ (ProcessorProbe::lowPass (processor).getCutoffFrequency(), (float) valueOf (processor, "BandEnd"));
    EXPECT_FLOAT_EQ (ProcessorProbe::highPass (processor).getCutoffFrequency(), (float) valueOf (processor, "BandStart"));
}

} // namespace

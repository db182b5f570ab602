// Host automation through the VST entry, rendered as fast as the effect runs, as an offline
// export does: no message loop is waited for unless a test says so.

#include "LoadedPlugin.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <random>
#include <thread>
#include <utility>

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 64;
    constexpr int hitSpacing = 50 * blockSize;
    constexpr int numBlocks = 260;

    // Host indices of the six values that reach the chain through the hand-over.
    enum Index { attack = 0, sustain = 1, speed = 2, bandStart = 3, bandEnd = 4, gain = 5 };

    struct Step
    {
        int block;      // set before this block is processed
        int index;
        float normalised;
    };

    using Stereo = std::vector<float>[2];

    /** Noisy hits every 50 blocks over a low noise floor, different on the two channels. */
    const std::vector<float>& inputChannel (int channel)
    {
        static const auto channels = []
        {
            std::vector<std::vector<float>> result (2, std::vector<float> ((size_t) (numBlocks * blockSize)));
            std::mt19937 random (17);
            std::uniform_real_distribution<float> noise (-1.0f, 1.0f);

            for (size_t i = 0; i < result[0].size(); ++i)
            {
                const auto decay = std::exp (-(float) (i % hitSpacing) / 800.0f);
                result[0][i] = 0.8f * decay * noise (random) + 0.05f * noise (random);
                result[1][i] = 0.5f * decay * noise (random) + 0.05f * noise (random);
            }

            return result;
        }();

        return channels[(size_t) channel];
    }

    /** Shaping on, both paths acting, so that every one of the six values is heard. */
    const Step startValues[] = { { 0, attack, 0.9f }, { 0, sustain, 0.75f } };

    /** A new instance given the start values and prepared, then the whole input processed block by
        block; before each block the steps for it are set as a host sets them and `beforeBlock` runs. */
    struct Render
    {
        explicit Render (const std::vector<Step>& steps, std::function<void (int block)> beforeBlock = {})
        {
            if (plugin.effect == nullptr)
                return;

            auto& effect = *plugin.effect;

            for (const auto& step : startValues)
                effect.setParameter (step.index, step.normalised);

            plugin.resume (sampleRate, blockSize);

            for (int ch = 0; ch < 2; ++ch)
                output[ch].assign ((size_t) (numBlocks * blockSize), 0.0f);

            for (int block = 0; block < numBlocks; ++block)
            {
                for (const auto& step : steps)
                    if (step.block == block)
                        effect.setParameter (step.index, step.normalised);

                if (beforeBlock)
                    beforeBlock (block);

                const auto offset = (size_t) (block * blockSize);
                float* in[] = { const_cast<float*> (inputChannel (0).data()) + offset, const_cast<float*> (inputChannel (1).data()) + offset };
                float* out[] = { output[0].data() + offset, output[1].data() + offset };
                effect.processReplacing (in, out, blockSize);
            }
        }

        /** The first sample at which the two renders differ, or -1. */
        int firstDifference (const Render& other) const
        {
            for (size_t i = 0; i < output[0].size(); ++i)
                for (int ch = 0; ch < 2; ++ch)
                    if (std::memcmp (&output[ch][i], &other.output[ch][i], sizeof (float)) != 0)
                        return (int) i;

            return -1;
        }

        LoadedPlugin plugin;
        Stereo output;
    };

    struct StepCase
    {
        const char* name;
        int index;
        float normalised;
    };

    const StepCase stepCases[] = {
        { "Attack",    attack,    0.2f },
        { "Sustain",   sustain,   0.1f },
        { "Speed",     speed,     0.95f },
        { "BandStart", bandStart, 0.5f },
        { "BandEnd",   bandEnd,   0.4f },
        { "Gain",      gain,      0.0f },
    };

    // On a hit's onset, while the previous hit's tail still plays out of the lookahead.
    constexpr int stepBlock = 3 * hitSpacing / blockSize;
}

//==============================================================================
TEST (Automation, AStepOfEachValueIsHeardFromTheNextBlock)
{
    const Render unchanged ({});
    ASSERT_NE (unchanged.plugin.effect, nullptr);

    for (const auto& c : stepCases)
    {
        const Render stepped ({ { stepBlock, c.index, c.normalised } });
        const auto first = stepped.firstDifference (unchanged);

        EXPECT_GE (first, stepBlock * blockSize) << c.name;
        EXPECT_LT (first, (stepBlock + 1) * blockSize) << c.name << " first heard at sample " << first;
    }
}

TEST (Automation, AGainStepStartsItsRampInTheNextBlock)
{
    // Gain 0 dB to -12 dB: the processed path is scaled by a linear ramp over 50 ms whose first
    // step falls on the first sample of the next block; everything before it is untouched.
    const Render unchanged ({});
    const Render stepped ({ { stepBlock, gain, 0.0f } });
    ASSERT_NE (stepped.plugin.effect, nullptr);

    const auto target = std::pow (10.0, -12.0 / 20.0);
    const auto rampLength = (int) std::floor (sampleRate * 0.05);
    const auto start = stepBlock * blockSize;
    int checked = 0;

    for (int ch = 0; ch < 2; ++ch)
    {
        for (int i = 0; i < start; ++i)
            ASSERT_EQ (stepped.output[ch][(size_t) i], unchanged.output[ch][(size_t) i]) << "sample " << i;

        for (int i = start; i < start + rampLength + 500; ++i)
        {
            const auto reference = (double) unchanged.output[ch][(size_t) i];

            if (std::abs (reference) < 1.0e-3)
                continue;

            const auto step = std::min (i - start + 1, rampLength);
            const auto factor = 1.0 + (target - 1.0) * step / rampLength;
            ASSERT_NEAR (stepped.output[ch][(size_t) i] / reference, factor, 1.0e-4) << "channel " << ch << ", sample " << i;
            ++checked;
        }
    }

    EXPECT_GT (checked, rampLength);
}

TEST (Automation, AGainSetBeforeTheFirstBlockAfterAResumeIsHeardAtItsLevel)
{
    // A host that resumes the effect and only then sets its values (from its automation or a
    // project's chunk) plays the first block at the gain set: with nothing heard since the
    // resume there is nothing to ramp from. Gain -6 dB, everything else at its default.
    constexpr float minusSixDecibels = 0.25f;
    constexpr int lookahead = 143;   // at 48 kHz
    constexpr int blocks = 40;

    enum class Way { automation, chunk, automationAfterPlaying };
    const std::pair<const char*, Way> ways[] = { { "automation", Way::automation },
                                                 { "a restored chunk", Way::chunk },
                                                 { "automation while suspended after playing", Way::automationAfterPlaying } };

    LoadedPlugin saved;
    ASSERT_NE (saved.effect, nullptr);
    saved.effect->setParameter (gain, minusSixDecibels);
    const auto chunk = saved.effect->getChunk();

    for (const auto& [name, way] : ways)
    {
        LoadedPlugin plugin;
        ASSERT_NE (plugin.effect, nullptr);
        auto& effect = *plugin.effect;
        Stereo output;

        for (int ch = 0; ch < 2; ++ch)
            output[ch].assign ((size_t) (blocks * blockSize), 0.0f);

        const auto processBlock = [&] (int block)
        {
            const auto offset = (size_t) (block * blockSize);
            float* in[] = { const_cast<float*> (inputChannel (0).data()) + offset, const_cast<float*> (inputChannel (1).data()) + offset };
            float* out[] = { output[0].data() + offset, output[1].data() + offset };
            effect.processReplacing (in, out, blockSize);
        };

        plugin.resume (sampleRate, blockSize);

        if (way == Way::automationAfterPlaying)
        {
            for (int block = 0; block < blocks; ++block)
                processBlock (block);

            effect.suspend();
            effect.setParameter (gain, minusSixDecibels);
            effect.resume();
        }
        else if (way == Way::automation)
        {
            effect.setParameter (gain, minusSixDecibels);
        }
        else
        {
            effect.setChunk (chunk);
        }

        for (int block = 0; block < blocks; ++block)
            processBlock (block);

        const auto factor = std::pow (10.0, -6.0 / 20.0);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = lookahead; i < blocks * blockSize; ++i)
                ASSERT_NEAR (output[ch][(size_t) i], inputChannel (ch)[(size_t) (i - lookahead)] * factor, 1.0e-6)
                    << name << ", channel " << ch << ", sample " << i;
    }
}

TEST (Automation, RendersOfTheSameAutomationAreIdentical)
{
    // Steps of all six values, some in the same block, some a block apart, and moves of the
    // values read in every block.
    std::vector<Step> steps;
    std::mt19937 random (5);
    std::uniform_real_distribution<float> unit (0.0f, 1.0f);

    for (int block = 10; block < numBlocks; block += 7)
        steps.push_back ({ block, (int) (random() % 9), unit (random) });

    for (const auto& c : stepCases)
        steps.push_back ({ 120, c.index, c.normalised });

    const Render first (steps), second (steps), unautomated ({});
    ASSERT_NE (second.plugin.effect, nullptr);

    EXPECT_EQ (first.firstDifference (second), -1);
    EXPECT_NE (first.firstDifference (unautomated), -1);
}

TEST (Automation, AStepSoundsAsIfTheMessageThreadHadHadASecond)
{
    // One render steps all six values between two blocks; the other sets the same values before
    // that block and then lets the framework's message thread run for a second, which writes them
    // into the parameter state.
    std::vector<Step> steps;

    for (const auto& c : stepCases)
        steps.push_back ({ stepBlock, c.index, c.normalised });

    const Render atOnce (steps);
    const Render afterASecond (steps, [] (int block)
    {
        if (block == stepBlock)
            std::this_thread::sleep_for (std::chrono::seconds (1));
    });
    const Render unchanged ({});
    ASSERT_NE (afterASecond.plugin.effect, nullptr);

    EXPECT_EQ (atOnce.firstDifference (afterASecond), -1);
    EXPECT_EQ (atOnce.firstDifference (unchanged) / blockSize, stepBlock);
}

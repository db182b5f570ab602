// The module processing audio as a host drives it: latency, neutral pass-through, bypass,
// samples that are not numbers.

#include "LoadedPlugin.h"

#include <cmath>
#include <limits>
#include <random>

namespace
{
    /** Feeds noise through the effect in blocks and returns both channels' output. */
    struct Run
    {
        // Both are indexed by channel and have equal length, so a delay can be checked by shifting
        // one against the other.
        std::vector<float> input[2], output[2];
    };

    Run process (VstEffect& effect, int numSamples, int blockSize)
    {
        Run run;
        // The fixed seed gives repeated calls the same input, so a failure can be reproduced.
        std::mt19937 random (7);
        std::uniform_real_distribution<float> noise (-0.9f, 0.9f);

        for (int ch = 0; ch < 2; ++ch)
        {
            run.input[ch].resize ((size_t) numSamples);
            run.output[ch].resize ((size_t) numSamples);

            for (auto& s : run.input[ch])
                s = noise (random);
        }

        for (int start = 0; start < numSamples; start += blockSize)
        {
            // The last block may be shorter: 4228 samples in blocks of 256 make 16 full blocks and
            // one of 132.
            const auto n = std::min (blockSize, numSamples - start);
            float* in[] = { run.input[0].data() + start, run.input[1].data() + start };
            float* out[] = { run.output[0].data() + start, run.output[1].data() + start };
            effect.processReplacing (in, out, n);
        }

        return run;
    }

    /** The number of samples, after the first `from`, where out[i] is not exactly in[i - delay]. */
    int countMismatches (const Run& run, int delay, int from)
    {
        int mismatches = 0;

        // Starting at the larger of the two keeps i - delay from going below zero. The samples
        // before the delay has passed are therefore not compared, and callers check them for
        // silence themselves.
        for (int ch = 0; ch < 2; ++ch)
            for (size_t i = (size_t) std::max (from, delay); i < run.output[ch].size(); ++i)
                if (run.output[ch][i] != run.input[ch][i - (size_t) delay])
                    ++mismatches;

        return mismatches;
    }
}

TEST (Processing, TheHostSeesTheLookaheadAsInitialDelay)
{
    // About 3 ms in whole samples, for example 143 / 48000 = 2.98 ms. Doubling the rate need not
    // double the count (143, then 287), so the values are listed per rate.
    const struct { double rate; int latency; } cases[] = {
        { 22050.0, 66 }, { 44100.0, 132 }, { 48000.0, 143 }, { 96000.0, 287 },
        { 192000.0, 574 }, { 384000.0, 1149 },
    };

    // One instance goes through all the rates, so the reported delay has to follow every resume
    // and not stay at the first value.
    LoadedPlugin plugin;
    ASSERT_NE (plugin.effect, nullptr);

    for (const auto& c : cases)
    {
        plugin.resume (c.rate, 512);
        EXPECT_EQ (plugin.effect->getInitialDelay(), c.latency) << c.rate;
    }
}

TEST (Processing, NeutralSettingsDelayTheInputExactlyByTheLookahead)
{
    const struct { double rate; int latency; } cases[] = {
        { 44100.0, 132 }, { 48000.0, 143 }, { 96000.0, 287 }, { 192000.0, 574 },
    };

    for (const auto& c : cases)
    {
        // A fresh instance per rate, because the output is checked from its very first sample and
        // must hold nothing from an earlier run.
        LoadedPlugin plugin;
        ASSERT_NE (plugin.effect, nullptr);
        // At the two higher rates the lookahead (287 and 574 samples) is longer than a block, so
        // the delayed input has to carry over between calls.
        plugin.resume (c.rate, 256);

        // From the first block after the first preparation: silence for the lookahead, then the input.
        const auto run = process (*plugin.effect, c.latency + 4096, 256);

        EXPECT_EQ (countMismatches (run, c.latency, 0), 0) << c.rate;

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < c.latency; ++i)
                ASSERT_EQ (run.output[ch][(size_t) i], 0.0f) << c.rate << " at " << i;
    }
}

TEST (Processing, BypassPassesTheInputDelayedByTheLookahead)
{
    LoadedPlugin plugin;
    ASSERT_NE (plugin.effect, nullptr);
    plugin.resume (48000.0, 128);

    // Settings that would change the sound a lot, so a bypass that ran the chain would show.
    plugin.effect->setParameterFromText (plugin.effect->findParameter ("Attack"), "1");
    plugin.effect->setParameterFromText (plugin.effect->findParameter ("Gain"), "12");

    ASSERT_TRUE (plugin.effect->setBypass (true));

    const auto run = process (*plugin.effect, 4096, 128);
    EXPECT_EQ (countMismatches (run, 143, 0), 0);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 143; ++i)
            EXPECT_EQ (run.output[ch][(size_t) i], 0.0f);

    // Bypass keeps the reported delay, matching the 143 samples by which the output was just found
    // to lag.
    EXPECT_EQ (plugin.effect->getInitialDelay(), 143);
}

TEST (Processing, TheRealBypassAndTailSizeOpcodesAreHandled)
{
    LoadedPlugin plugin;
    ASSERT_NE (plugin.effect, nullptr);

    // The framework answers 0 to opcodes it does not handle; a taken bypass answers 1.
    EXPECT_TRUE (plugin.effect->setBypass (true));
    // The answer says that the call was taken, not which state resulted, so switching bypass off
    // is expected to return true as well.
    EXPECT_TRUE (plugin.effect->setBypass (false));
    EXPECT_EQ (plugin.effect->getTailSize(), 0);
}

TEST (Processing, ANonFiniteSampleCountsAsSilence)
{
    // resumeAt must be a multiple of blockSize, or no block would start there. Sample 1000 falls
    // in the block from 896 to 1023, long before the resume at 10240.
    constexpr int blockSize = 128, numSamples = 30000, position = 1000, resumeAt = 80 * blockSize;
    const auto notANumber = std::numeric_limits<float>::quiet_NaN();
    const auto inf = std::numeric_limits<float>::infinity();

    /** Shaping hard, one value at position on both channels, a suspend and resume on the way. */
    auto render = [&] (float value, const char* dry)
    {
        LoadedPlugin plugin;
        std::vector<float> output[2];

        // The empty result fails the caller's size assertion, which ends the test.
        if (plugin.effect == nullptr)
            return std::move (output[0]);

        plugin.effect->setParameterFromText (plugin.effect->findParameter ("Attack"), "1");
        plugin.effect->setParameterFromText (plugin.effect->findParameter ("Sustain"), "-1");
        plugin.effect->setParameterFromText (plugin.effect->findParameter ("Dry"), dry);
        plugin.resume (44100.0, blockSize);

        // Seeded afresh in every render, so two renders with the same Dry differ in their input at
        // position alone.
        std::mt19937 random (3);
        std::uniform_real_distribution<float> noise (-0.5f, 0.5f);
        std::vector<float> input[2];

        for (int ch = 0; ch < 2; ++ch)
        {
            // Bursts of noise that restart at full level every 4000 samples and decay by exp(-i /
            // 500), which gives the shaping repeated onsets and tails.
            for (int i = 0; i < numSamples; ++i)
                input[ch].push_back (noise (random) * std::exp (-(float) (i % 4000) / 500.0f));

            // Written over a sample already drawn, so the noise after it is unchanged.
            input[ch][position] = value;
            output[ch].resize (numSamples);
        }

        for (int start = 0; start < numSamples; start += blockSize)
        {
            if (start == resumeAt)
                plugin.resume (44100.0, blockSize);

            float* in[] = { input[0].data() + start, input[1].data() + start };
            float* out[] = { output[0].data() + start, output[1].data() + start };
            plugin.effect->processReplacing (in, out, std::min (blockSize, numSamples - start));
        }

        // The second channel goes behind the first, giving 2 * numSamples values.
        output[0].insert (output[0].end(), output[1].begin(), output[1].end());
        return std::move (output[0]);
    };

    for (auto dry : { "0", "0.5" })
    {
        const auto silenced = render (0.0f, dry);
        ASSERT_EQ (silenced.size(), (size_t) 2 * numSamples);

        for (auto value : { notANumber, inf, -inf })
        {
            SCOPED_TRACE (testing::Message() << value << ", Dry " << dry);
            const auto output = render (value, dry);
            ASSERT_EQ (output.size(), silenced.size());

            // Both channels, one after the other; the same as silence once through the lookahead.
            int nonFinite = 0, mismatches = 0;

            for (size_t i = 0; i < output.size(); ++i)
            {
                nonFinite += std::isfinite (output[i]) ? 0 : 1;

                // The modulo gives the place within a channel: index 31200 is sample 1200 of the
                // second. The value put in at 1000 leaves the 132-sample lookahead at 1132, so
                // exact comparison starts at 1133, while the check for finite output covers every
                // sample.
                if (i % numSamples > (size_t) position + 132 && output[i] != silenced[i])
                    ++mismatches;
            }

            EXPECT_EQ (nonFinite, 0);
            EXPECT_EQ (mismatches, 0);
        }
    }
}

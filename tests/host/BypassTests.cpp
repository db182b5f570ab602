// The host's bypass switched on and off while the effect plays, as a host does it:
// through the VST entry, at block boundaries, with blocks of varying sizes.

#include "LoadedPlugin.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace
{
    /** Noise bursts that start at once and decay, so the shaper has hits to work on. */
    std::vector<float> makeBursts (size_t numSamples, unsigned seed)
    {
        std::mt19937 random (seed);
        std::uniform_real_distribution<float> noise (-0.8f, 0.8f);
        std::vector<float> samples (numSamples);

        for (size_t i = 0; i < numSamples; ++i)
            samples[i] = noise (random) * std::exp (-(float) (i % 3000) / 400.0f);

        return samples;
    }

    /** An effect that shapes hard, filters and mixes in the dry copy, resumed at the rate. */
    void setUp (LoadedPlugin& plugin, double sampleRate, int maxBlockSize)
    {
        const std::pair<const char*, const char*> settings[] = {
            { "Attack", "0.8" }, { "Sustain", "-0.6" }, { "Speed", "0.3" }, { "BandStart", "80" },
            { "BandEnd", "12000" }, { "Gain", "3" }, { "Dry", "0.5" },
        };

        for (const auto& [name, text] : settings)
            ASSERT_TRUE (plugin.effect->setParameterFromText (plugin.effect->findParameter (name), text)) << name;

        plugin.resume (sampleRate, maxBlockSize);
    }
}

TEST (Bypass, SwitchesWithoutAGapOrStaleAudio)
{
    // Sizes below and above the lookahead and the shaper's 64-sample chunks, so the
    // switches fall at many positions relative to both.
    const int blockSizes[] = { 37, 64, 100, 1, 200, 131, 512, 63, 65, 300, 7, 129 };
    constexpr int maxBlockSize = 512;

    const struct { const char* name; std::vector<int> switches; } schedules[] = {
        // The block indices before which the bypass changes: on, off, on, off, ...
        { "one long bypass",                     { 6, 30 } },
        { "shorter than the lookahead",          { 3, 4, 15, 16 } },
        { "off and at once on again",            { 5, 12, 13, 20, 21, 22 } },
        { "on from the first block",             { 0, 9, 17, 40 } },
        { "many short ones",                     { 2, 5, 7, 8, 11, 14, 18, 19, 23, 29, 31, 37 } },
    };

    for (auto sampleRate : { 44100.0, 96000.0 })
    {
        for (const auto& schedule : schedules)
        {
            SCOPED_TRACE (testing::Message() << sampleRate << " Hz, " << schedule.name);

            LoadedPlugin switched, reference;
            ASSERT_NE (switched.effect, nullptr);
            ASSERT_NE (reference.effect, nullptr);
            setUp (switched, sampleRate, maxBlockSize);
            setUp (reference, sampleRate, maxBlockSize);

            const auto lookahead = switched.effect->getInitialDelay();
            ASSERT_EQ (lookahead, (int) (sampleRate / 44100.0 * 132.0));

            constexpr size_t numSamples = 12000;
            std::vector<float> input[] = { makeBursts (numSamples, 1), makeBursts (numSamples, 2) };
            std::vector<float> output[2], expected[2];
            std::vector<bool> bypassedAt (numSamples);

            for (int ch = 0; ch < 2; ++ch)
            {
                output[ch].resize (numSamples);
                expected[ch].resize (numSamples);
            }

            auto bypassed = false;
            size_t start = 0;

            for (int block = 0; start < numSamples; ++block)
            {
                if (std::find (schedule.switches.begin(), schedule.switches.end(), block) != schedule.switches.end())
                {
                    bypassed = ! bypassed;
                    ASSERT_TRUE (switched.effect->setBypass (bypassed));
                }

                const auto n = std::min ((size_t) blockSizes[(size_t) block % std::size (blockSizes)], numSamples - start);
                float* ins[] = { input[0].data() + start, input[1].data() + start };
                float* outs[] = { output[0].data() + start, output[1].data() + start };
                float* expectedOuts[] = { expected[0].data() + start, expected[1].data() + start };

                switched.effect->processReplacing (ins, outs, (int) n);
                reference.effect->processReplacing (ins, expectedOuts, (int) n);

                std::fill (bypassedAt.begin() + (long) start, bypassedAt.begin() + (long) (start + n), bypassed);
                start += n;
            }

            ASSERT_FALSE (bypassed) << "the schedule ends with the bypass off";

            // Bypassed: the input delayed by the lookahead. Otherwise: what the never-bypassed instance gives.
            int mismatches = 0;

            for (int ch = 0; ch < 2; ++ch)
            {
                for (size_t i = 0; i < numSamples; ++i)
                {
                    const auto delayed = i < (size_t) lookahead ? 0.0f : input[ch][i - (size_t) lookahead];
                    const auto want = bypassedAt[i] ? delayed : expected[ch][i];

                    if (output[ch][i] != want && mismatches++ < 5)
                        ADD_FAILURE() << "channel " << ch << ", sample " << i << (bypassedAt[i] ? " (bypassed)" : "")
                                      << ": " << output[ch][i] << " instead of " << want;
                }
            }

            EXPECT_EQ (mismatches, 0);

            // The settings shape the sound, so the two cases are told apart.
            auto shaped = 0;

            for (size_t i = (size_t) lookahead; i < numSamples; ++i)
                shaped += expected[0][i] != input[0][i - (size_t) lookahead] ? 1 : 0;

            EXPECT_GT (shaped, (int) numSamples / 2);
        }
    }
}

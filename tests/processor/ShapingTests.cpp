/*
 * Measures the gain the shaper applies by rendering a train of hits and dividing output by input
 * once the delay is taken out. The shape function prepares a fresh processor, renders the hits and
 * returns both signals together. The test then judges energy over two windows of each hit, onset
 * and tail, and checks the factor of each sample loud enough to divide by. Parameters other than
 * Attack and Sustain keep their defaults, so the factor reflects those two alone.
 */
#include <gtest/gtest.h>

#include "ChainFixture.h"
#include "ParameterIds.h"
#include "QuenwirthAudioProcessor.h"

#include <cmath>

using namespace ChainFixture;

namespace
{
    constexpr double rate = 44100.0;
    // The chain's delay at 44100 Hz, so this must change together with rate.
    constexpr int lookahead = 132;
    constexpr int spacing = 13230;   // a hit every 0.3 s, each 0.15 s long
    constexpr int numHits = 6;

    /** The gain the shaper gave each input sample, the output lined up with its input. */
    struct Shaped
    {
        // The output is longer than the input by the lookahead, which keeps i + lookahead in range
        // for every input index.
        juce::AudioBuffer<float> input, output;

        float factor (int ch, int i) const      { return output.getSample (ch, i + lookahead) / input.getSample (ch, i); }

        /** Output energy over input energy, summed over a window of every hit. */
        double energyRatio (double fromMs, double toMs) const
        {
            double in = 0.0, out = 0.0;

            // Hit 0 is left out, as it alone has no earlier hit behind it.
            for (int hit = 1; hit < numHits; ++hit)
            {
                // Times are truncated to samples: 5 ms is 220.5 and becomes 220. The latest end
                // used, 150 ms, is 6615 samples, well short of the next hit at 13230.
                const auto start = hit * spacing + (int) (fromMs * rate / 1000.0);
                const auto end = hit * spacing + (int) (toMs * rate / 1000.0);

                for (int i = start; i < end; ++i)
                {
                    in += juce::square ((double) input.getSample (0, i));
                    out += juce::square ((double) output.getSample (0, i + lookahead));
                }
            }

            return out / in;
        }
    };

    Shaped shape (float attack, float sustain)
    {
        QuenwirthAudioProcessor processor;
        setParameter (processor, ParameterIds::attack, attack);
        setParameter (processor, ParameterIds::sustain, sustain);
        prepareSettled (processor, rate, 512);

        Shaped shaped;
        shaped.input = makeHits (rate, numHits, spacing);

        // The extra 132 zeros push the last delayed samples out of the chain.
        juce::AudioBuffer<float> padded (2, shaped.input.getNumSamples() + lookahead);
        padded.clear();

        for (int ch = 0; ch < 2; ++ch)
            padded.copyFrom (ch, 0, shaped.input, ch, 0, shaped.input.getNumSamples());

        shaped.output = processInBlocks (processor, padded, 512);
        return shaped;
    }
}

//==============================================================================
TEST (Shaping, AttackAndSustainRaiseAndLowerWhatAProducerHears)
{
    // The limits apply to amplitude, per sample. With both controls raised their ceilings
    // multiply: 2.2 * 4.98 is about 10.96.
    const struct { float attack, sustain; int onset, tail; float lowest, highest; } cases[] = {
        // onset / tail: +1 louder, -1 quieter, 0 about the same
        {  1.0f,  0.0f,  1,  0, 1.0f, 2.2f },
        { -1.0f,  0.0f, -1,  0, 0.0f, 1.0f },
        {  0.0f,  1.0f,  0,  1, 1.0f, 4.98f },
        {  0.0f, -1.0f,  0, -1, 0.0f, 1.0f },
        {  1.0f,  1.0f,  1,  1, 1.0f, 2.2f * 4.98f },
        { -1.0f, -1.0f, -1, -1, 0.0f, 1.0f },
        {  0.5f, -0.5f,  1, -1, 0.0f, 2.2f },
    };

    // Louder means above `up`, quieter below `down`, unchanged within 5 percent.
    auto expectChange = [] (double ratio, int direction, double up, double down, const std::string& what)
    {
        if (direction > 0)
            EXPECT_GT (ratio, up) << what;
        else if (direction < 0)
            EXPECT_LT (ratio, down) << what;
        else
            EXPECT_NEAR (ratio, 1.0, 0.05) << what;
    };

    for (const auto& c : cases)
    {
        const auto shaped = shape (c.attack, c.sustain);
        const auto name = "Attack " + std::to_string (c.attack) + ", Sustain " + std::to_string (c.sustain);
        // Thresholds are energy ratios, so an onset above 2.0 means an amplitude gain of about
        // 1.41 or more.
        expectChange (shaped.energyRatio (0.0, 5.0), c.onset, 2.0, 0.5, "onset at " + name);
        expectChange (shaped.energyRatio (40.0, 150.0), c.tail, 1.2, 0.95, "tail at " + name);

        // Every sample gets a factor inside the limits, the same on both channels.
        for (int i = 0; i < shaped.input.getNumSamples(); ++i)
        {
            // Dividing by a nearly silent sample would magnify rounding errors into false factors.
            if (std::abs (shaped.input.getSample (1, i)) < 1.0e-4f)
                continue;

            const auto left = shaped.factor (0, i);
            const auto right = shaped.factor (1, i);
            ASSERT_GE (left, c.lowest) << c.attack << " / " << c.sustain << " at " << i;
            ASSERT_LE (left, c.highest * 1.000001f) << c.attack << " / " << c.sustain << " at " << i;
            ASSERT_NEAR (right, left, 1.0e-5f * left + 1.0e-6f) << c.attack << " / " << c.sustain << " at " << i;
        }
    }
}

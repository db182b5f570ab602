/*
 * Renders the same hits twice, once with a bad sample and once with zero in its place, then checks
 * that the output stays finite and that the two renders become bit-identical again. NaN and
 * infinities may leave a trace only up to the lookahead, while huge finite samples get nine
 * seconds for the envelopes to fall back. Each render builds its own processor, so nothing carries
 * over between the two. It also inspects the envelope stages after the last block.
 */
#include <gtest/gtest.h>

#include "ChainFixture.h"
#include "ParameterIds.h"
#include "ProcessorProbe.h"
#include "QuenwirthAudioProcessor.h"

#include <cmath>
#include <limits>
#include <optional>

using namespace ChainFixture;

namespace
{
    constexpr double sampleRate = 44100.0;
    constexpr int blockSize = 64;
    constexpr auto notANumber = std::numeric_limits<float>::quiet_NaN();
    constexpr auto inf = std::numeric_limits<float>::infinity();
    constexpr auto largest = std::numeric_limits<float>::max();

    // The tests fill this by position, so the order of the fields matters: { 0.5f } sets dry alone
    // and leaves the other four at the values given here.
    struct Chain
    {
        float dry = 0.0f, sustain = -1.0f, gain = 0.0f, bandStart = 80.0f, bandEnd = 12000.0f;
    };

    /** The input with value at position on channel 0, and on channel 1 too if asked. */
    juce::AudioBuffer<float> withSample (juce::AudioBuffer<float> input, int position, bool bothChannels, float value)
    {
        input.setSample (0, position, value);

        if (bothChannels)
            input.setSample (1, position, value);

        return input;
    }

    /** Hits through a chain that shapes hard, in host-sized blocks; a suspend and resume
        before the block at resumeAt, if given; all of it under the host's bypass if asked. */
    juce::AudioBuffer<float> render (const juce::AudioBuffer<float>& input, const Chain& chain,
                                     std::optional<int> resumeAt, bool bypassed = false)
    {
        QuenwirthAudioProcessor processor;
        setParameter (processor, ParameterIds::attack, 1.0f);
        setParameter (processor, ParameterIds::sustain, chain.sustain);
        setParameter (processor, ParameterIds::bandStart, chain.bandStart);
        setParameter (processor, ParameterIds::bandEnd, chain.bandEnd);
        setParameter (processor, ParameterIds::gain, chain.gain);
        setParameter (processor, ParameterIds::dry, chain.dry);
        // Comes after the parameters are set, so that the chain is prepared with these values and
        // not with the defaults.
        prepareSettled (processor, sampleRate, blockSize);

        juce::AudioBuffer<float> output (input);
        juce::MidiBuffer midi;

        for (int start = 0; start < output.getNumSamples(); start += blockSize)
        {
            // start moves in steps of blockSize, so resumeAt must be a multiple of it: 2560 is
            // reached, 2570 would pass without a resume.
            if (resumeAt.has_value() && start == *resumeAt)
                processor.prepareToPlay (sampleRate, blockSize);

            // Refers to the samples of output without copying them, so processing happens in
            // place. The last block may be shorter: 100 samples make blocks of 64 and 36.
            juce::AudioBuffer<float> block (output.getArrayOfWritePointers(), 2, start,
                                            juce::jmin (blockSize, output.getNumSamples() - start));

            if (bypassed)
                processor.processBlockBypassed (block, midi);
            else
                processor.processBlock (block, midi);
        }

        // A non-finite value could stay in an envelope while the output looks normal, so the five
        // stages are read directly.
        auto& shaper = ProcessorProbe::shaper (processor);
        auto stagesFinite = true;

        for (const auto* stage : { &shaper.levelEnvelope, &shaper.attackReference, &shaper.attackEnvelope,
                                   &shaper.sustainReference, &shaper.sustainEnvelope })
        {
            stagesFinite = stagesFinite && std::isfinite (stage->envelope) && std::isfinite (stage->peak);
        }

        EXPECT_TRUE (stagesFinite);
        return output;
    }

    /** The first sample from which the two outputs agree bit for bit to the end, or -1 if the last does not. */
    int agreesFrom (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        // Walks back from the end to the last difference. With 100 samples, a difference at 40
        // gives 41, one at 99 gives -1, and none gives 0. Both buffers must have the same length
        // and two channels.
        for (int i = a.getNumSamples(); --i >= 0;)
            for (int ch = 0; ch < 2; ++ch)
                if (! sameBits (a.getSample (ch, i), b.getSample (ch, i)))
                    return i + 1 == a.getNumSamples() ? -1 : i + 1;

        return 0;
    }

    // Gives the earliest sample index at which either channel holds NaN or an infinity, or -1 if
    // neither does.
    int firstNonFinite (const juce::AudioBuffer<float>& output)
    {
        for (int i = 0; i < output.getNumSamples(); ++i)
            for (int ch = 0; ch < 2; ++ch)
                if (! std::isfinite (output.getSample (ch, i)))
                    return i;

        return -1;
    }
}

//==============================================================================
TEST (BadInput, NonFiniteSamplesCountAsSilence)
{
    const auto lookahead = QuenwirthAudioProcessor::lookaheadForSampleRate (sampleRate);
    const auto hits = makeHits (sampleRate, 10, 4410);
    // Sample 2560, later than all the positions below, so the resume always follows the bad
    // sample.
    const auto resumeAt = 40 * blockSize;

    // With blocks of 64, sample 1000 is the 41st of its block, and 1279 and 1280 lie on either
    // side of a block boundary.
    const struct { const char* name; int position; } positions[] = {
        { "first sample", 0 }, { "mid-block", 1000 }, { "last of a block", 20 * blockSize - 1 }, { "first of a block", 20 * blockSize },
    };

    // The rows cover Dry on and off, one or both channels, a resume and the bypass; the last one
    // combines a resume with the bypass.
    const struct { float dry; bool bothChannels, resume, bypassed; } settings[] = {
        { 0.5f, true,  false, false },
        { 0.0f, true,  false, false },
        { 0.5f, false, false, false },
        { 0.5f, true,  true,  false },
        { 0.0f, true,  true,  false },
        { 0.5f, true,  false, true },
        { 0.0f, false, true,  true },
    };

    for (auto value : { notANumber, inf, -inf })
    {
        for (const auto& position : positions)
        {
            for (const auto& c : settings)
            {
                SCOPED_TRACE (testing::Message() << value << " at the " << position.name << (c.bothChannels ? " of both channels" : " of the left")
                                                 << ", Dry " << c.dry << (c.resume ? ", resumed after" : "") << (c.bypassed ? ", bypassed" : ""));

                const auto resume = c.resume ? std::optional<int> (resumeAt) : std::nullopt;
                const auto output = render (withSample (hits, position.position, c.bothChannels, value), { c.dry }, resume, c.bypassed);
                // The reference has the same settings and a zero at the same position, so any
                // difference comes from the bad value alone.
                const auto silenced = render (withSample (hits, position.position, c.bothChannels, 0.0f), { c.dry }, resume, c.bypassed);

                EXPECT_EQ (firstNonFinite (output), -1);
                // -1 means that even the last sample differs. The upper bound below would accept
                // it, so it is ruled out first.
                EXPECT_GE (agreesFrom (output, silenced), 0);
                // agreesFrom gives the index after the last difference. With a lookahead of 132
                // and the bad sample at 1000, the limit is 1133: sample 1132 may still differ,
                // later ones may not.
                EXPECT_LE (agreesFrom (output, silenced), position.position + lookahead + 1);
            }
        }
    }
}

TEST (BadInput, HugeSamplesLeaveTheChainFinite)
{
    // Hard boosts, both filters near their ends and Dry at full level, so that the most
    // the chain can raise a sample shows.
    const Chain chains[] = { { 0.0f }, { 0.5f, -1.0f, 12.0f, 15000.0f, 19000.0f }, { 1.0f, 1.0f, 12.0f, 20.0f, 19999.0f } };
    // The hits must run past the nine seconds allowed below, 396900 samples, or that limit would
    // test nothing.
    const auto hits = makeHits (sampleRate, 100, 4410);

    // All four are finite, yet squaring 1.0e30 already overflows a float and doubling the largest
    // float gives infinity, so the arithmetic inside the chain is what gets tested.
    for (auto value : { 1.0e30f, -1.0e30f, largest, -largest })
    {
        for (const auto& chain : chains)
        {
            SCOPED_TRACE (testing::Message() << value << ", Dry " << chain.dry << ", Sustain " << chain.sustain << ", Gain " << chain.gain);

            const auto output = render (withSample (hits, 1000, true, value), chain, {});
            const auto silenced = render (withSample (hits, 1000, true, 0.0f), chain, {});

            EXPECT_EQ (firstNonFinite (output), -1);

            // Once the envelopes have fallen back, about eight seconds on.
            EXPECT_GE (agreesFrom (output, silenced), 0);
            // The limit is far longer than for non-finite samples because a huge finite one may
            // raise the envelopes, and the gain differs from the reference until they have come
            // down.
            EXPECT_LE (agreesFrom (output, silenced), (int) (9.0 * sampleRate));
        }
    }
}

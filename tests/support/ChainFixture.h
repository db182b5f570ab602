#pragma once

#include "QuenwirthAudioProcessor.h"

#include <cmath>
#include <cstring>

//==============================================================================
/** Helpers that drive the processor as a host would: parameters set through the
    parameter state, audio handed over in blocks. */
namespace ChainFixture
{
    /** Sets a parameter in its own units as host automation or the editor does. */
    inline void setParameter (QuenwirthAudioProcessor& processor, const juce::String& id, float value)
    {
        auto* param = processor.parameters.getParameter (id);
        param->setValueNotifyingHost (param->convertTo0to1 (value));
    }

    /** Prepares twice, so that the dry copy starts at full level. */
    inline void prepareSettled (QuenwirthAudioProcessor& processor, double sampleRate, int blockSize)
    {
        processor.prepareToPlay (sampleRate, blockSize);
        processor.prepareToPlay (sampleRate, blockSize);
    }

    /** White noise in -amplitude..amplitude, different on each channel. */
    inline juce::AudioBuffer<float> makeNoise (int numChannels, int numSamples, float amplitude = 0.5f, juce::int64 seed = 1)
    {
        juce::Random random (seed);
        juce::AudioBuffer<float> buffer (numChannels, numSamples);

        for (int ch = 0; ch < numChannels; ++ch)
            for (int i = 0; i < numSamples; ++i)
                buffer.setSample (ch, i, amplitude * (2.0f * random.nextFloat() - 1.0f));

        return buffer;
    }

    /** Short synthetic hits: an instant onset, a decaying tone with a little noise,
        then silence; the right channel is a quieter copy. */
    inline juce::AudioBuffer<float> makeHits (double sampleRate, int numHits, int spacing)
    {
        juce::Random random (7);
        juce::AudioBuffer<float> buffer (2, numHits * spacing);
        buffer.clear();

        for (int hit = 0; hit < numHits; ++hit)
        {
            for (int i = 0; i < spacing / 2; ++i)
            {
                const auto t = (double) i / sampleRate;
                const auto envelope = std::exp (-t / 0.06);
                const auto tone = std::sin (2.0 * juce::MathConstants<double>::pi * 150.0 * t);
                const auto noise = 0.3 * (2.0 * random.nextDouble() - 1.0);
                const auto sample = (float) (0.8 * envelope * (tone + noise));

                buffer.setSample (0, hit * spacing + i, sample);
                buffer.setSample (1, hit * spacing + i, 0.6f * sample);
            }
        }

        return buffer;
    }

    /** Processes a copy of the input in blocks of the given size and returns it. */
    inline juce::AudioBuffer<float> processInBlocks (QuenwirthAudioProcessor& processor,
                                                     const juce::AudioBuffer<float>& input, int blockSize)
    {
        juce::AudioBuffer<float> output (input);
        juce::MidiBuffer midi;

        for (int start = 0; start < output.getNumSamples(); start += blockSize)
        {
            juce::AudioBuffer<float> block (output.getArrayOfWritePointers(), output.getNumChannels(), start,
                                            juce::jmin (blockSize, output.getNumSamples() - start));
            processor.processBlock (block, midi);
        }

        return output;
    }

    inline bool sameBits (float a, float b)
    {
        return std::memcmp (&a, &b, sizeof (float)) == 0;
    }
}

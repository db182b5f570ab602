/*
 * Turns a sixteen-letter pattern into timed hits and synthesises them into a stereo buffer. The
 * constructor fixes the rate, the length and the hit positions; the hit list then serves both the
 * renderer and callers that need to know where the drums fall. Rendering starts from silence, lets
 * the drum voices add themselves on top of one another, and scales the finished mix to a fixed
 * peak.
 */
#include "DemoDrums.h"

#include <cmath>

//==============================================================================
namespace
{
    constexpr double beatsPerMinute = 120.0;
    constexpr int eighthsPerPattern = 16;
    constexpr double lengthSeconds = 4.0;
    constexpr float peakLevel = 0.7f;

    // One letter per eighth note: k kick, s snare, h hat.
    constexpr const char* pattern = "khshkhshkhskkhsh";

    void addSample (juce::AudioBuffer<float>& buffer, int position, float left, float right)
    {
        // Drops samples outside the buffer, so a voice can write its whole decay without knowing
        // the buffer's length.
        if (position >= 0 && position < buffer.getNumSamples())
        {
            buffer.addSample (0, position, left);
            buffer.addSample (1, position, right);
        }
    }
}

//==============================================================================
DemoDrums::DemoDrums (double sampleRateToUse)
    : sampleRate (sampleRateToUse > 0.0 ? sampleRateToUse : 44100.0),
      numSamples ((int) std::lround (lengthSeconds * sampleRate))
{
    // At 44100 Hz an eighth is 11025 samples, so sixteen of them fill the 4 seconds. Each position
    // is rounded from the exact product, which keeps rounding errors from adding up.
    const auto samplesPerEighth = sampleRate * 60.0 / beatsPerMinute / 2.0;

    for (int i = 0; i < eighthsPerPattern; ++i)
    {
        const auto drum = pattern[i] == 'k' ? Drum::kick : pattern[i] == 's' ? Drum::snare : Drum::hat;
        hits.add ({ (int) std::lround (i * samplesPerEighth), drum });
    }
}

const char* DemoDrums::getName (Drum drum) noexcept
{
    switch (drum)
    {
        case Drum::kick:  return "kick";
        case Drum::snare: return "snare";
        case Drum::hat:   return "hat";
    }

    return "";
}

juce::AudioBuffer<float> DemoDrums::render() const
{
    juce::AudioBuffer<float> buffer (2, numSamples);
    buffer.clear();

    for (int i = 0; i < hits.size(); ++i)
    {
        // Seeding by hit index gives each hit its own noise, yet the same noise on each render.
        juce::Random noise (0x5eed + i);

        switch (hits[i].drum)
        {
            case Drum::kick:  addKick (buffer, hits[i].position); break;
            case Drum::snare: addSnare (buffer, hits[i].position, noise); break;
            case Drum::hat:   addHat (buffer, hits[i].position, noise); break;
        }
    }

    // The peak is taken over both channels and one gain is applied to both, which keeps the
    // left/right balance.
    const auto peak = buffer.getMagnitude (0, numSamples);

    if (peak > 0.0f)
        buffer.applyGain (peakLevel / peak);

    return buffer;
}

void DemoDrums::addKick (juce::AudioBuffer<float>& buffer, int start) const
{
    const auto length = (int) (0.45 * sampleRate);
    double phase = 0.0;

    for (int n = 0; n < length; ++n)
    {
        const auto t = n / sampleRate;
        const auto frequency = 48.0 + 110.0 * std::exp (-t / 0.035);
        // The pitch falls from 158 Hz towards 48 Hz. Summing the phase step by step keeps the wave
        // continuous while the frequency moves.
        phase += juce::MathConstants<double>::twoPi * frequency / sampleRate;

        const auto body = std::sin (phase) * std::exp (-t / 0.22);
        const auto click = std::exp (-t / 0.0015) * 0.5;
        const auto value = (float) (body + click * std::sin (phase * 7.0));
        addSample (buffer, start + n, value, value);
    }
}

void DemoDrums::addSnare (juce::AudioBuffer<float>& buffer, int start, juce::Random& noise) const
{
    const auto length = (int) (0.3 * sampleRate);
    float previous = 0.0f;

    for (int n = 0; n < length; ++n)
    {
        const auto t = n / sampleRate;
        const auto white = noise.nextFloat() * 2.0f - 1.0f;
        const auto bright = white - 0.6f * previous;   // tilts the noise upwards
        previous = white;

        const auto tone = std::sin (juce::MathConstants<double>::twoPi * 185.0 * t) * std::exp (-t / 0.06) * 0.5;
        const auto rattle = bright * std::exp (-t / 0.09) * 0.45;
        const auto value = (float) (tone + rattle);
        // The left side is slightly quieter, so the two channels differ.
        addSample (buffer, start + n, value * 0.95f, value);
    }
}

void DemoDrums::addHat (juce::AudioBuffer<float>& buffer, int start, juce::Random& noise) const
{
    const auto length = (int) (0.12 * sampleRate);
    float previous = 0.0f;

    for (int n = 0; n < length; ++n)
    {
        const auto t = n / sampleRate;
        const auto white = noise.nextFloat() * 2.0f - 1.0f;
        const auto high = white - previous;             // first difference: mostly treble
        previous = white;

        const auto value = (float) (high * std::exp (-t / 0.025) * 0.22);
        addSample (buffer, start + n, value * 0.8f, value);
    }
}

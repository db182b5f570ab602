#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

//==============================================================================
/**
    A built-in test signal: two bars of a synthesised drum pattern at 120 BPM
    (kick, snare, closed hats on the off-beats), stereo, about 4 seconds.

    The noise is seeded, so every run at a given rate gives the same samples.
*/
class DemoDrums
{
public:
    enum class Drum { kick, snare, hat };

    struct Hit
    {
        int position;       // in samples
        Drum drum;
    };

    explicit DemoDrums (double sampleRateToUse);

    juce::AudioBuffer<float> render() const;
    const juce::Array<Hit>& getHits() const noexcept     { return hits; }
    double getSampleRate() const noexcept               { return sampleRate; }

    static const char* getName (Drum drum) noexcept;

private:
    void addKick (juce::AudioBuffer<float>&, int start) const;
    void addSnare (juce::AudioBuffer<float>&, int start, juce::Random&) const;
    void addHat (juce::AudioBuffer<float>&, int start, juce::Random&) const;

    double sampleRate;
    int numSamples;
    juce::Array<Hit> hits;
};

#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

//==============================================================================
/**
    Level figures for the render summary: peak and RMS of a buffer, onsets of
    the hits in it, and how much an effect changed each hit's attack and tail.
*/
class LevelAnalysis
{
public:
    struct HitChange
    {
        int position;
        double attackChangeDb;      // over the first attackMs of the hit
        double tailChangeDb;        // from tailStartMs to tailEndMs after the onset
    };

    static constexpr double attackMs = 10.0;
    static constexpr double tailStartMs = 50.0;
    static constexpr double tailEndMs = 150.0;

    static double peakDb (const juce::AudioBuffer<float>& buffer);
    static double rmsDb (const juce::AudioBuffer<float>& buffer);

    /** RMS over all channels of [start, end), in dBFS. */
    static double rmsDb (const juce::AudioBuffer<float>& buffer, int start, int end);

    /** A simple detector: a 5 ms frame at least 9 dB above the 50 ms before it. */
    static juce::Array<int> findOnsets (const juce::AudioBuffer<float>& buffer, double sampleRate);

    /** Level change from input to output (both aligned) around each onset. */
    static HitChange measureHit (const juce::AudioBuffer<float>& input, const juce::AudioBuffer<float>& output,
                                 int onset, double sampleRate);

    /** "-inf" for silence, else the value with one decimal. */
    static juce::String formatDb (double decibels);
};

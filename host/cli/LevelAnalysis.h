#pragma once

#include "LevelHistory.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

//==============================================================================
/**
    Level figures for the render summary, measured as the audio streams past:
    peak and RMS of the input and of the output, onsets of the hits in the input,
    and how much the effect changed each hit's attack and tail.

    It keeps only the last few frames of each stream, so its memory does not grow
    with the file; the only thing that grows is the list of hits it prints.
*/
class LevelAnalysis
{
public:
    struct HitChange
    {
        juce::int64 position;
        double attackChangeDb;      // over the first attackMs of the hit
        double tailChangeDb;        // from tailStartMs to tailEndMs after the onset
    };

    static constexpr double attackMs = 10.0;
    static constexpr double tailStartMs = 50.0;
    static constexpr double tailEndMs = 150.0;

    /** With findOnsets, hits are found in the input: a 5 ms frame at least 9 dB above
        the 50 ms before it. Otherwise they are given with addOnset.
    */
    LevelAnalysis (double sampleRate, bool findOnsets);

    /** A known hit, given in order before any audio. */
    void addOnset (juce::int64 position);

    /** The input, as fed to the effect, in order (stereo; mono already doubled). */
    void addInput (const juce::AudioBuffer<float>& buffer, int start, int count);

    /** The output as written to the file. */
    void addOutput (const juce::AudioBuffer<float>& buffer, int start, int count);

    /** The output lined up with the input (the latency removed), for the hits. */
    void addAlignedOutput (const juce::AudioBuffer<float>& buffer, int start, int count);

    /** Measures what is left once both streams are complete. */
    void finish();

    double getInputPeakDb() const;
    double getOutputPeakDb() const;
    double getInputRmsDb() const;
    double getOutputRmsDb() const;

    /** In the order of the onsets; complete after finish(). */
    juce::Array<HitChange> getHitChanges() const;

    /** "-inf" for silence, else the value with one decimal. */
    static juce::String formatDb (double decibels);

private:
    //==============================================================================
    struct Total
    {
        void add (const juce::AudioBuffer<float>& buffer, int start, int count);
        void add (const LevelHistory& history, juce::int64 start, juce::int64 end);

        float peak = 0.0f;
        double sum = 0.0;
        juce::int64 count = 0;
    };

    struct Hit
    {
        juce::int64 onset;
        double attack[2], tail[2];      // mean squares of input [0] and output [1]
        bool measured[2][2];            // [stream][attack, tail]
    };

    void append (int stream, const juce::AudioBuffer<float>& buffer, int start, int count);
    void measureFramesSoFar();
    juce::int64 findStartOfHit (juce::int64 framePosition) const;
    void measureHitsSoFar (int stream, bool atEnd);

    double sampleRate;
    bool findsOnsets;
    int frame, minimumGap, attackSamples, tailStartSamples, tailEndSamples;

    LevelHistory histories[2];          // input, aligned output
    Total inputTotal, outputTotal;

    std::vector<double> recentLevels;   // the last frames' levels, oldest first
    juce::int64 nextFrame = 0;
    juce::int64 lastOnset;

    std::vector<Hit> hits;
    size_t firstOpenHit[2] = { 0, 0 };  // hits before these are measured in that stream
};

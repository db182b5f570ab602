#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

//==============================================================================
/**
    The input delayed by the lookahead, kept up to date in every block so that a
    bypass can begin at any block with no gap.

    Works on whole blocks: the framework's delay line steps sample by sample,
    which costs more than the copies that this needs.
*/
class BypassDelay
{
public:
    //==============================================================================
    BypassDelay() = default;

    /** Sizes and clears the history; blocks may be up to maxBlockSize samples. Not for the audio thread. */
    void prepare (int numChannels, int delaySamples, int maxBlockSize);

    /** Appends a block of at most maxBlockSize samples to the history. Of a block that is not
        to be read back itself, only the last delaySamples are stored: all that a later read needs. */
    void write (const juce::AudioBuffer<float>& block, int numChannels, bool readBack);

    /** Replaces the block last written with what was written delaySamples earlier. */
    void readDelayed (juce::AudioBuffer<float>& block, int numChannels) const;

private:
    //==============================================================================
    void advance (int numSamples);

    juce::AudioBuffer<float> history;
    int delay = 0;
    int writePosition = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BypassDelay)
};

#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

//==============================================================================
/**
    The most recent stretch of a stereo stream, addressed by the samples' positions
    in the whole stream, so that a long file can be measured as it passes through.
*/
class LevelHistory
{
public:
    /** Keeps at least the last capacity samples; each append brings at most capacity. */
    explicit LevelHistory (int capacity);

    void append (const juce::AudioBuffer<float>& source, int start, int count);

    juce::int64 getStart() const noexcept       { return base; }
    juce::int64 getEnd() const noexcept         { return base + used; }

    /** Sum and mean of the squares over both channels of [start, end), which must be kept (or empty). */
    double sumOfSquares (juce::int64 start, juce::int64 end) const;
    double meanSquare (juce::int64 start, juce::int64 end) const;

    /** The largest magnitude in either channel over [start, start + count). */
    float getMagnitude (juce::int64 start, int count) const;

    /** Whether either channel's magnitude at position exceeds threshold. */
    bool isAbove (juce::int64 position, float threshold) const;

    static constexpr int numChannels = 2;
    static constexpr int storageFactor = 8;

private:
    int indexOf (juce::int64 position) const;

    int capacity;
    juce::AudioBuffer<float> samples;
    juce::int64 base = 0;
    int used = 0;
};

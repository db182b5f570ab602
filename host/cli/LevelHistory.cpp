/*
 * Keeps the newest part of a stereo stream in one flat buffer and translates stream positions into
 * indexes. base is the stream position of index 0, and base + used is the end of what has arrived.
 * When append makes room it adjusts both, so a caller's positions stay valid for as long as their
 * samples are kept.
 */
#include "LevelHistory.h"

#include <cstring>

LevelHistory::LevelHistory (int capacityToKeep)
    : capacity (juce::jmax (1, capacityToKeep)),
      samples (numChannels, storageFactor * capacity)
{
    samples.clear();
}

// The end itself is allowed, because it serves as the exclusive end of a range.
int LevelHistory::indexOf (juce::int64 position) const
{
    jassert (position >= base && position <= base + used);
    return (int) (position - base);
}

void LevelHistory::append (const juce::AudioBuffer<float>& source, int start, int count)
{
    jassert (count <= capacity);

    // Room is made by moving the newest capacity samples to the front, which with
    // storageFactor times the capacity stored happens once every (storageFactor - 1) capacities.
    if (used + count > samples.getNumSamples())
    {
        // With a capacity of 100 the store holds 800: at used 750, appending 100 keeps the last
        // 100, raises base by 650 and ends with used at 200.
        const auto keep = juce::jmin (used, capacity);

        for (int channel = 0; channel < numChannels; ++channel)
        {
            auto* data = samples.getWritePointer (channel);
            std::memmove (data, data + used - keep, (size_t) keep * sizeof (float));
        }

        base += used - keep;
        used = keep;
    }

    // A mono source fills both channels from its only one.
    for (int channel = 0; channel < numChannels; ++channel)
        samples.copyFrom (channel, used, source, juce::jmin (channel, source.getNumChannels() - 1), start, count);

    used += count;
}

double LevelHistory::sumOfSquares (juce::int64 start, juce::int64 end) const
{
    // An empty range returns before indexOf, so its positions need not be kept.
    if (end <= start)
        return 0.0;

    const auto from = indexOf (start), count = indexOf (end) - from;
    double sum = 0.0;

    // Four running sums per channel, so that the additions need not wait on each other.
    for (int channel = 0; channel < numChannels; ++channel)
    {
        const auto* data = samples.getReadPointer (channel, from);
        double sums[4] = {};
        int i = 0;

        for (; i + 4 <= count; i += 4)
            for (int k = 0; k < 4; ++k)
                sums[k] += (double) data[i + k] * data[i + k];

        for (; i < count; ++i)
            sums[0] += (double) data[i] * data[i];

        sum += (sums[0] + sums[1]) + (sums[2] + sums[3]);
    }

    return sum;
}

double LevelHistory::meanSquare (juce::int64 start, juce::int64 end) const
{
    return end > start ? sumOfSquares (start, end) / ((double) (end - start) * numChannels) : 0.0;
}

float LevelHistory::getMagnitude (juce::int64 start, int count) const
{
    return samples.getMagnitude (indexOf (start), count);
}

bool LevelHistory::isAbove (juce::int64 position, float threshold) const
{
    // The comparison is strict, so silence does not pass a threshold of 0.
    const auto index = indexOf (position);

    for (int channel = 0; channel < numChannels; ++channel)
        if (std::abs (samples.getSample (channel, index)) > threshold)
            return true;

    return false;
}

/*
 * Keeps recent input in a ring buffer and copies it back out a fixed number of samples late. For
 * each block write goes first and moves writePosition past it; readDelayed then counts back from
 * there, so the block must have been written with readBack set. Before prepare the ring is empty
 * and both return at once.
 */
#include "BypassDelay.h"

//==============================================================================
void BypassDelay::prepare (int numChannels, int delaySamples, int maxBlockSize)
{
    // Room for the delay and one block behind it, so a block's delayed samples are
    // still there after the block itself has been written.
    history.setSize (numChannels, delaySamples + maxBlockSize);
    history.clear();
    delay = delaySamples;
    writePosition = 0;
}

void BypassDelay::write (const juce::AudioBuffer<float>& block, int numChannels, bool readBack)
{
    const auto size = history.getNumSamples();
    const auto numSamples = block.getNumSamples();

    if (numSamples <= 0 || numSamples > size)
        return;

    // With a delay of 4, a 6-sample block that won't be read back skips 2 and stores 4. The
    // position still moves over the skipped 2, so distances in the ring stay true to time.
    const auto skipped = readBack ? 0 : juce::jmax (0, numSamples - delay);
    advance (skipped);

    const auto stored = numSamples - skipped;
    const auto first = juce::jmin (stored, size - writePosition);

    for (int ch = 0; ch < juce::jmin (numChannels, history.getNumChannels()); ++ch)
    {
        const auto* source = block.getReadPointer (ch) + skipped;
        auto* destination = history.getWritePointer (ch);

        juce::FloatVectorOperations::copy (destination + writePosition, source, first);

        if (first < stored)
            juce::FloatVectorOperations::copy (destination, source + first, stored - first);
    }

    advance (stored);
}

// One subtraction is enough: the position is below the ring's size and numSamples is at most that
// size.
void BypassDelay::advance (int numSamples)
{
    writePosition += numSamples;

    if (writePosition >= history.getNumSamples())
        writePosition -= history.getNumSamples();
}

void BypassDelay::readDelayed (juce::AudioBuffer<float>& block, int numChannels) const
{
    const auto size = history.getNumSamples();
    const auto numSamples = block.getNumSamples();

    if (numSamples <= 0 || numSamples + delay > size)
        return;

    // With delay 4 and a ring of 10, writePosition is 2 after two 6-sample blocks, so start is 2 -
    // 6 - 4 = -8, which wraps to 2. Slots 2 to 7 hold the last 4 samples of the first block and
    // the first 2 of the second.
    auto start = writePosition - numSamples - delay;

    if (start < 0)
        start += size;

    const auto first = juce::jmin (numSamples, size - start);

    for (int ch = 0; ch < juce::jmin (numChannels, history.getNumChannels()); ++ch)
    {
        const auto* source = history.getReadPointer (ch);
        auto* destination = block.getWritePointer (ch);

        juce::FloatVectorOperations::copy (destination, source + start, first);

        if (first < numSamples)
            juce::FloatVectorOperations::copy (destination + first, source, numSamples - first);
    }
}

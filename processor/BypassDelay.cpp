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

void BypassDelay::write (const juce::AudioBuffer<float>& block, int numChannels)
{
    const auto size = history.getNumSamples();
    const auto numSamples = block.getNumSamples();

    if (size == 0 || numSamples > size)
        return;

    const auto first = juce::jmin (numSamples, size - writePosition);

    for (int ch = 0; ch < juce::jmin (numChannels, history.getNumChannels()); ++ch)
    {
        history.copyFrom (ch, writePosition, block, ch, 0, first);
        history.copyFrom (ch, 0, block, ch, first, numSamples - first);
    }

    writePosition = (writePosition + numSamples) % size;
}

void BypassDelay::readDelayed (juce::AudioBuffer<float>& block, int numChannels) const
{
    const auto size = history.getNumSamples();
    const auto numSamples = block.getNumSamples();

    if (size == 0 || numSamples + delay > size)
        return;

    const auto start = ((writePosition - numSamples - delay) % size + size) % size;
    const auto first = juce::jmin (numSamples, size - start);

    for (int ch = 0; ch < juce::jmin (numChannels, history.getNumChannels()); ++ch)
    {
        block.copyFrom (ch, 0, history, ch, start, first);
        block.copyFrom (ch, first, history, ch, 0, numSamples - first);
    }
}

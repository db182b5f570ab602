#pragma once

#include "ChunkCases.h"
#include "QuenwirthAudioProcessor.h"

#include <limits>
#include <memory>

//==============================================================================
/** Saving, restoring and reading a processor the way a host does. */
namespace StateTestHelpers
{

inline ChunkCases::Bytes save (juce::AudioProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);

    auto* data = static_cast<const unsigned char*> (block.getData());
    return { data, data + block.getSize() };
}

/** Hands over a copy of exactly the chunk's size, so that a read past its end shows
    under the address sanitizer. */
inline void load (juce::AudioProcessor& processor, const ChunkCases::Bytes& bytes)
{
    auto copy = std::make_unique<unsigned char[]> (bytes.size());
    std::copy (bytes.begin(), bytes.end(), copy.get());
    processor.setStateInformation (copy.get(), (int) bytes.size());
}

inline void load (juce::AudioProcessor& processor, const ChunkCases::Values& values)
{
    load (processor, ChunkCases::makeChunk (ChunkCases::paramsText ("PARAMS", values)));
}

/** A parameter's plain value, as the signal chain reads it. */
inline double valueOf (QuenwirthAudioProcessor& processor, const juce::String& id)
{
    auto* parameter = processor.parameters.getParameter (id);

    if (auto* f = dynamic_cast<juce::AudioParameterFloat*> (parameter))
        return f->get();

    if (auto* b = dynamic_cast<juce::AudioParameterBool*> (parameter))
        return b->get() ? 1.0 : 0.0;

    return std::numeric_limits<double>::quiet_NaN();
}

inline std::map<std::string, double> valuesOf (QuenwirthAudioProcessor& processor)
{
    std::map<std::string, double> values;

    for (auto& p : ChunkCases::parameters())
        values[p.id] = valueOf (processor, p.id);

    return values;
}

//==============================================================================
/** Drum-like test material: a decaying tone burst with noise every 4800 samples. */
struct Hits
{
    void fill (juce::AudioBuffer<float>& buffer)
    {
        for (int i = 0; i < buffer.getNumSamples(); ++i, ++position)
        {
            const auto sinceHit = position % 4800;
            const auto envelope = std::exp (-(float) sinceHit / 600.0f);
            const auto tone = std::sin ((float) position * 0.0571f);
            const auto noise = random.nextFloat() * 2.0f - 1.0f;

            buffer.setSample (0, i, 0.7f * envelope * (0.8f * tone + 0.2f * noise));
            buffer.setSample (1, i, 0.7f * envelope * (0.6f * tone - 0.4f * noise));
        }
    }

    juce::int64 position = 0;
    juce::Random random { 1234 };
};

} // namespace StateTestHelpers

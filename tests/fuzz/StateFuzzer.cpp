// Feeds arbitrary bytes to one processor's state restore and checks what a host relies on:
// a refused chunk changes nothing, every parameter stays inside its range, the next saved
// chunk is sound, holds values in range and gives another instance that restores it the same
// values, and processing afterwards gives finite samples.

#include "ProcessorProbe.h"

#include <juce_events/juce_events.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace
{

struct Session
{
    Session()
    {
        processor.prepareToPlay (44100.0, 64);
    }

    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    QuenwirthAudioProcessor processor;
    QuenwirthAudioProcessor other;
    juce::AudioBuffer<float> buffer { 2, 64 };
    juce::MidiBuffer midi;
};

Session& session()
{
    // Never destroyed: the framework's singletons must outlive every run.
    static auto* s = new Session();
    return *s;
}

[[noreturn]] void fail (const juce::String& what)
{
    std::fprintf (stderr, "state invariant broken: %s\n", what.toRawUTF8());
    std::abort();
}

juce::MemoryBlock save (juce::AudioProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

/** Whether a restore may accept these bytes: the framework's rules, applied to text that the
    processor lets through to the framework's parser at all. */
bool isAcceptable (const uint8_t* data, size_t size)
{
    if (size <= 8 || ! ProcessorProbe::holdsParsableText (data, (int) size))
        return false;

    const auto xml = juce::AudioProcessor::getXmlFromBinary (data, (int) size);
    return xml != nullptr && xml->hasTagName ("PARAMS");
}

/** The values the parameter state holds, which is what it saves. */
std::vector<float> stateValues (QuenwirthAudioProcessor& processor)
{
    std::vector<float> values;

    for (auto* parameter : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            values.push_back (processor.parameters.getRawParameterValue (ranged->paramID)->load());

    return values;
}

void checkRanges (QuenwirthAudioProcessor& processor)
{
    for (auto* parameter : processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        const auto& range = ranged->getNormalisableRange();
        const auto normalised = ranged->getValue();
        const auto plain = ranged->convertFrom0to1 (normalised);
        const auto held = processor.parameters.getRawParameterValue (ranged->paramID)->load();

        if (! (normalised >= 0.0f && normalised <= 1.0f))
            fail (ranged->paramID + " normalised " + juce::String (normalised));

        if (! (plain >= range.start && plain <= range.end) || ! (held >= range.start && held <= range.end))
            fail (ranged->paramID + " out of range: " + juce::String (plain) + ", held " + juce::String (held));
    }
}

/** The layout the plug-in writes; the root element it holds. */
std::unique_ptr<juce::XmlElement> checkLayout (const juce::MemoryBlock& chunk)
{
    const auto* bytes = static_cast<const uint8_t*> (chunk.getData());
    const auto size = chunk.getSize();

    if (size < 10 || juce::ByteOrder::littleEndianInt (bytes) != 0x21324356
         || juce::ByteOrder::littleEndianInt (bytes + 4) != size - 9 || bytes[size - 1] != 0)
        fail ("saved chunk has a broken header or end");

    auto xml = juce::AudioProcessor::getXmlFromBinary (bytes, (int) size);

    if (xml == nullptr || ! xml->hasTagName ("PARAMS"))
        fail ("saved chunk does not parse back: " + juce::String::fromUTF8 ((const char*) bytes + 8, (int) size - 9));

    return xml;
}

/** Every value the saved chunk holds for a parameter, read as the parameter state reads it, is in range. */
void checkChunkValues (const juce::XmlElement& xml, QuenwirthAudioProcessor& processor)
{
    for (const auto& child : juce::ValueTree::fromXml (xml))
    {
        auto* parameter = processor.parameters.getParameter (child.getProperty ("id").toString());

        if (parameter == nullptr || ! child.hasProperty ("value"))
            continue;

        const auto value = (float) child.getProperty ("value");
        const auto& range = parameter->getNormalisableRange();

        if (! (value >= range.start && value <= range.end))
            fail (parameter->paramID + " saved out of range: " + child.getProperty ("value").toString());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size > (size_t) std::numeric_limits<int>::max())
        return 0;

    auto& s = session();
    const auto before = save (s.processor);

    s.processor.setStateInformation (data, (int) size);
    checkRanges (s.processor);

    const auto after = save (s.processor);
    const auto xml = checkLayout (after);

    if (! isAcceptable (data, size) && after != before)
        fail ("a refused chunk changed the state");

    checkChunkValues (*xml, s.processor);

    s.other.setStateInformation (after.getData(), (int) after.getSize());

    if (stateValues (s.other) != stateValues (s.processor))
        fail ("another instance restores different values");

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < s.buffer.getNumSamples(); ++i)
            s.buffer.setSample (ch, i, (float) ((i * 37 + ch * 11) % 64) / 32.0f - 1.0f);

    s.processor.processBlock (s.buffer, s.midi);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < s.buffer.getNumSamples(); ++i)
            if (! std::isfinite (s.buffer.getSample (ch, i)))
                fail ("processing gave a sample that is not finite");

    return 0;
}

#include "QuenwirthAudioProcessor.h"
#include "QuenwirthAudioProcessorEditor.h"
#include "ParameterIds.h"
#include "ChunkTextChecker.h"

#include <algorithm>
#include <cmath>

namespace
{
    const juce::Identifier idProperty ("id");
    const juce::Identifier valueProperty ("value");

    // No stage of the chain raises a sample by more than a few thousand times, so inputs up to
    // this size stay finite all the way through.
    constexpr float largestInput = 1.0e30f;

    /** Copies the piece to the dry buffer; false if a sample is not finite or beyond largestInput.
        Looking while copying costs next to nothing; rewriting every sample would not. */
    bool copyTameSamples (const juce::AudioBuffer<float>& piece, juce::AudioBuffer<float>& dry, int numChannels)
    {
        auto outside = 0;

        for (int ch = 0; ch < numChannels; ++ch)
        {
            const auto* source = piece.getReadPointer (ch);
            auto* destination = dry.getWritePointer (ch);

            for (int i = 0; i < piece.getNumSamples(); ++i)
            {
                destination[i] = source[i];
                outside |= ! (std::abs (source[i]) <= largestInput) ? 1 : 0;
            }
        }

        return outside == 0;
    }

    /** Treats samples that are not finite as silence and limits the rest to largestInput. */
    void sanitise (juce::AudioBuffer<float>& piece, int numChannels)
    {
        for (int ch = 0; ch < numChannels; ++ch)
        {
            auto* samples = piece.getWritePointer (ch);

            for (int i = 0; i < piece.getNumSamples(); ++i)
                samples[i] = std::isfinite (samples[i]) ? juce::jlimit (-largestInput, largestInput, samples[i]) : 0.0f;
        }
    }
}

//==============================================================================
QuenwirthAudioProcessor::QuenwirthAudioProcessor()
    : AudioProcessor (BusesProperties()
                          .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                          .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      parameters (*this, nullptr, juce::Identifier ("PARAMS"), createParameterLayout()),
      dryWetMixer (lookaheadForSampleRate (maximumSampleRate))
{
    dryBuffer = std::make_unique<juce::AudioBuffer<float>> (2, 1024);

    attackParam    = dynamic_cast<juce::AudioParameterFloat*> (parameters.getParameter (ParameterIds::attack));
    sustainParam   = dynamic_cast<juce::AudioParameterFloat*> (parameters.getParameter (ParameterIds::sustain));
    speedParam     = dynamic_cast<juce::AudioParameterFloat*> (parameters.getParameter (ParameterIds::speed));
    bandStartParam = dynamic_cast<juce::AudioParameterFloat*> (parameters.getParameter (ParameterIds::bandStart));
    bandEndParam   = dynamic_cast<juce::AudioParameterFloat*> (parameters.getParameter (ParameterIds::bandEnd));
    gainParam      = dynamic_cast<juce::AudioParameterFloat*> (parameters.getParameter (ParameterIds::gain));
    dryParam       = dynamic_cast<juce::AudioParameterFloat*> (parameters.getParameter (ParameterIds::dry));
    wetParam       = dynamic_cast<juce::AudioParameterFloat*> (parameters.getParameter (ParameterIds::wet));
    clipperParam   = dynamic_cast<juce::AudioParameterBool*>  (parameters.getParameter (ParameterIds::clipper));

    gain.setRampDurationSeconds (0.05);
    lowPass.setType (juce::dsp::FirstOrderTPTFilterType::lowpass);
    highPass.setType (juce::dsp::FirstOrderTPTFilterType::highpass);
    dryWetMixer.setMixingRule (juce::dsp::DryWetMixingRule::balanced);

    parameters.state.addListener (this);

    // The tree hears of a change only when the message thread's timer writes it there, which an
    // offline render never waits for; each parameter tells us at once, on the thread that set it.
    for (auto* parameter : getParameters())
        parameter->addListener (this);
}

QuenwirthAudioProcessor::~QuenwirthAudioProcessor() = default;

//==============================================================================
const juce::String QuenwirthAudioProcessor::getName() const   { return JucePlugin_Name; }
// Nothing is freed here; the buffers stay ready for the next prepareToPlay.
void QuenwirthAudioProcessor::releaseResources()               {}
double QuenwirthAudioProcessor::getTailLengthSeconds() const   { return 0.0; }
bool QuenwirthAudioProcessor::acceptsMidi() const              { return false; }
bool QuenwirthAudioProcessor::producesMidi() const             { return false; }

juce::AudioProcessorEditor* QuenwirthAudioProcessor::createEditor()
{
    return new QuenwirthAudioProcessorEditor (*this);
}

bool QuenwirthAudioProcessor::hasEditor() const                { return true; }

// Hosts expect at least one program, so a single nameless one is reported.
int QuenwirthAudioProcessor::getNumPrograms()                  { return 1; }
int QuenwirthAudioProcessor::getCurrentProgram()               { return 0; }
void QuenwirthAudioProcessor::setCurrentProgram (int)          {}
const juce::String QuenwirthAudioProcessor::getProgramName (int)   { return {}; }
void QuenwirthAudioProcessor::changeProgramName (int, const juce::String&) {}

bool QuenwirthAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto output = layouts.getMainOutputChannelSet();

    if (output != juce::AudioChannelSet::stereo())
        return false;

    // Together with the check above this leaves stereo in and stereo out as the one accepted
    // layout, which the shaper needs because it works on channel pairs.
    return output == layouts.getMainInputChannelSet();
}

//==============================================================================
juce::Point<int> QuenwirthAudioProcessor::setEditorScale (int percent)
{
    // For 150 the size is 900 by 375. For 200 the field keeps 200, but the width is worked out
    // from 175 and comes to 1050.
    editorScale = percent;

    const auto limited = percent < 75 ? 75 : juce::jmin (percent, 175);
    const auto scale = (float) limited * 0.01f;

    return { juce::roundToInt (scale * 600.0f), juce::roundToInt (scale * 250.0f) };
}

int QuenwirthAudioProcessor::lookaheadForSampleRate (double sampleRate)
{
    // At 44100 Hz this gives 132, and at 48000 Hz 143.67 is cut to 143. The constructor sizes its
    // delays with the result for maximumSampleRate, 2298 samples.
    return (int) (sampleRate / 44100.0 * 132.0);
}

//==============================================================================
juce::AudioProcessorValueTreeState::ParameterLayout QuenwirthAudioProcessor::createParameterLayout()
{
    auto linear = [] (const juce::String& id, float start, float end, float defaultValue)
    {
        return std::make_unique<juce::AudioParameterFloat> (id, id, juce::NormalisableRange<float> (start, end),
                                                            defaultValue, juce::String(), juce::AudioProcessorParameter::genericParameter,
                                                            nullptr, nullptr);
    };

    auto band = [] (const juce::String& id, float defaultValue)
    {
        return std::make_unique<juce::AudioParameterFloat> (id, id, makeLogFrequencyRange (20.0f, 20000.0f),
                                                            defaultValue, juce::String(), juce::AudioProcessorParameter::genericParameter,
                                                            nullptr, nullptr);
    };

    std::vector<std::unique_ptr<juce::RangedAudioParameter>> list;
    // The order of these calls is the order in which the host numbers the parameters, so a new one
    // put in the middle would shift the indices that stored automation may refer to.
    list.push_back (linear (ParameterIds::attack, -1.0f, 1.0f, 0.0f));
    list.push_back (linear (ParameterIds::sustain, -1.0f, 1.0f, 0.0f));
    list.push_back (linear (ParameterIds::speed, -1.0f, 1.0f, 0.0f));
    list.push_back (band (ParameterIds::bandStart, 20.0f));
    list.push_back (band (ParameterIds::bandEnd, 20000.0f));
    list.push_back (linear (ParameterIds::gain, -12.0f, 12.0f, 0.0f));
    // With Dry at 0 and Wet at 1 the default output is the processed signal alone.
    list.push_back (linear (ParameterIds::dry, 0.0f, 1.0f, 0.0f));
    list.push_back (linear (ParameterIds::wet, 0.0f, 1.0f, 1.0f));
    list.push_back (std::make_unique<juce::AudioParameterBool> (ParameterIds::clipper, ParameterIds::clipper, false,
                                                                juce::String(), nullptr, nullptr));

    return { list.begin(), list.end() };
}

juce::NormalisableRange<float> QuenwirthAudioProcessor::makeLogFrequencyRange (float start, float end)
{
    // The span in octaves, computed once; each conversion keeps its own copy.
    const auto octaves = std::log2 (end / start);

    // Equal steps of the proportion are equal musical intervals. For 20 to 20000 the span is 9.966
    // octaves, so 0.5 gives 20 * 2^4.983, about 632 Hz, and the second function takes 632 back to
    // 0.5. The start must be above zero for the logarithm to exist.
    return { start, end,
             [octaves] (float rangeStart, float, float proportion) { return rangeStart * std::exp2 (octaves * proportion); },
             [octaves] (float rangeStart, float, float value)      { return std::log2 (value / rangeStart) / octaves; },
             [] (float rangeStart, float rangeEnd, float value)
             {
                 // Snapping only limits the value to the range; there is no step grid.
                 if (value > rangeEnd)
                     return rangeEnd;

                 return value < rangeStart ? rangeStart : value;
             } };
}

//==============================================================================
void QuenwirthAudioProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    if (juce::jmax (getTotalNumInputChannels(), getTotalNumOutputChannels()) != 2 || samplesPerBlock <= 0 || ! (sampleRate > 0.0))
        return;

    dryBuffer->setSize (2, 2 * samplesPerBlock);

    const auto lookahead = lookaheadForSampleRate (sampleRate);
    shaper.prepare (sampleRate, lookahead);
    setLatencySamples (lookahead);

    const juce::dsp::ProcessSpec spec { sampleRate, (juce::uint32) samplesPerBlock, 2 };
    lowPass.prepare (spec);
    highPass.prepare (spec);

    gain.prepare (spec);
    dryWetMixer.prepare (spec);
    dryWetMixer.setWetLatency ((float) lookahead);

    bypassDelay.prepare (2, lookahead, samplesPerBlock);

    preparedSampleRate = sampleRate;
    preparedBlockSize = samplesPerBlock;
    audioSincePreparation = false;

    updateParameters();
}

// At 32000 Hz the limit is 14400 Hz, so a band end of 18000 runs as 14400; at 48000 Hz the limit
// is 21600 and changes nothing.
float QuenwirthAudioProcessor::safeCutoff (float frequency) const
{
    // A first-order TPT filter diverges at half the sample rate, which the band
    // parameters reach at rates below 40 kHz.
    return juce::jmin (frequency, (float) (preparedSampleRate * 0.45));
}

void QuenwirthAudioProcessor::updateParameters()
{
    parametersChanged.exchange (false);

    shaper.setParameters (attackParam->get(), sustainParam->get(), speedParam->get());
    highPass.setCutoffFrequency (safeCutoff (bandStartParam->get()));
    lowPass.setCutoffFrequency (safeCutoff (bandEndParam->get()));
    gain.setGainDecibels (gainParam->get());

    // Nothing has been heard since the preparation to ramp from: the wet path starts at its level.
    if (! audioSincePreparation)
        gain.reset();

    dryWetMixer.setWetMixProportion (0.5f);
}

void QuenwirthAudioProcessor::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&)
{
    // The tree may be changed on another thread than the audio one, so this only raises the flag
    // and leaves the filters and the shaper to the audio callback.
    parametersChanged.exchange (true);
}

void QuenwirthAudioProcessor::parameterValueChanged (int, float)
{
    parametersChanged.exchange (true);
}

void QuenwirthAudioProcessor::parameterGestureChanged (int, bool) {}

//==============================================================================
void QuenwirthAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    process (buffer, false);
}

void QuenwirthAudioProcessor::process (juce::AudioBuffer<float>& buffer, bool bypassed)
{
    const auto totalIn = getTotalNumInputChannels();
    const auto totalOut = getTotalNumOutputChannels();
    const auto numChannels = juce::jmin (juce::jmax (totalIn, totalOut), buffer.getNumChannels(), 2);
    const auto numSamples = buffer.getNumSamples();

    if (numChannels <= 0 || preparedBlockSize <= 0)
        return;

    juce::ScopedNoDenormals noDenormals;

    for (auto ch = totalIn; ch < juce::jmin (totalOut, buffer.getNumChannels()); ++ch)
        buffer.clear (ch, 0, numSamples);

    if (parametersChanged.load())
        updateParameters();

    if (numSamples == 0)
    {
        // Nothing to shape, but a pending refresh is still taken.
        juce::dsp::AudioBlock<float> empty (buffer.getArrayOfWritePointers(), (size_t) numChannels, 0);
        shaper.process (juce::dsp::ProcessContextReplacing<float> (empty));
        return;
    }

    // Blocks longer than prepared are taken in pieces that fit the prepared buffers.
    for (int start = 0; start < numSamples; start += preparedBlockSize)
    {
        juce::AudioBuffer<float> piece (buffer.getArrayOfWritePointers(), numChannels, start,
                                        juce::jmin (preparedBlockSize, numSamples - start));
        processPiece (piece, numChannels, bypassed);
    }

    audioSincePreparation = true;
}

void QuenwirthAudioProcessor::processPiece (juce::AudioBuffer<float>& piece, int numChannels, bool bypassed)
{
    const auto numSamples = piece.getNumSamples();

    juce::AudioBuffer<float> dry (dryBuffer->getArrayOfWritePointers(), numChannels, numSamples);

    if (! copyTameSamples (piece, dry, numChannels))
    {
        sanitise (piece, numChannels);
        copyTameSamples (piece, dry, numChannels);
    }

    bypassDelay.write (piece, numChannels, bypassed);
    dry.applyGain (dryParam->get());
    dryWetMixer.pushDrySamples (juce::dsp::AudioBlock<float> (dry));

    juce::dsp::AudioBlock<float> block (piece);
    juce::dsp::ProcessContextReplacing<float> context (block);

    filterBand (block, bandStartParam->get() > 20.0f, lowPassRuns());
    shaper.process (context);
    gain.process (context);
    block.multiplyBy (wetParam->get());
    dryWetMixer.mixWetSamples (block);

    if (clipperParam->get())
    {
        for (int ch = 0; ch < juce::jmin (numChannels, 2); ++ch)
            juce::FloatVectorOperations::clip (piece.getWritePointer (ch), piece.getReadPointer (ch), -0.989f, 0.989f, numSamples);
    }

    // The chain ran all the same, so it is current when the bypass ends.
    if (bypassed)
        bypassDelay.readDelayed (piece, numChannels);
}

void QuenwirthAudioProcessor::filterBand (juce::dsp::AudioBlock<float>& block, bool highPassOn, bool lowPassOn)
{
    // Without a channel pair there is nothing to run side by side, so the filters' own block
    // processing does the job.
    if (block.getNumChannels() != 2)
    {
        juce::dsp::ProcessContextReplacing<float> context (block);

        if (highPassOn)
            highPass.process (context);

        if (lowPassOn)
            lowPass.process (context);

        return;
    }

    // The same steps as the filters' own block processing, which runs one channel
    // after the other; side by side, the four serial recursions overlap.
    auto* left = block.getChannelPointer (0);
    auto* right = block.getChannelPointer (1);
    const auto numSamples = block.getNumSamples();

    if (highPassOn && lowPassOn)
    {
        for (size_t i = 0; i < numSamples; ++i)
        {
            // The filters keep their state per channel index, so 0 must stay with left and 1 with
            // right. The high pass runs first, as in the branch above.
            left[i] = lowPass.processSample (0, highPass.processSample (0, left[i]));
            right[i] = lowPass.processSample (1, highPass.processSample (1, right[i]));
        }
    }
    else if (highPassOn || lowPassOn)
    {
        // Exactly one filter is on here, so a single loop serves both cases.
        auto& filter = highPassOn ? highPass : lowPass;

        for (size_t i = 0; i < numSamples; ++i)
        {
            left[i] = filter.processSample (0, left[i]);
            right[i] = filter.processSample (1, right[i]);
        }
    }

   #if JUCE_DSP_ENABLE_SNAP_TO_ZERO
    // As the block processing does at the end of each call.
    if (highPassOn)
        highPass.snapToZero();

    if (lowPassOn)
        lowPass.snapToZero();
   #endif
}

void QuenwirthAudioProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    for (auto ch = getTotalNumInputChannels(); ch < buffer.getNumChannels(); ++ch)
        buffer.clear (ch, 0, buffer.getNumSamples());

    process (buffer, true);
}

//==============================================================================
void QuenwirthAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    // copyState first brings the tree up to date with the parameters, so the chunk holds their
    // current values.
    if (auto xml = parameters.copyState().createXml())
        copyXmlToBinary (*xml, destData);
}

void QuenwirthAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // The framework's parser survives only text that keeps to the checker's rules, and a
    // state never needs more.
    if (! ChunkTextChecker::isAcceptableChunk (data, sizeInBytes))
        return;

    auto xml = getXmlFromBinary (data, sizeInBytes);

    if (xml == nullptr || ! xml->hasTagName (parameters.state.getType()))
        return;

    auto state = juce::ValueTree::fromXml (*xml);
    limitParameterValues (state);
    parameters.replaceState (state);
    holdLowPassOffAtTheTop();

    // A loaded value equal to the tree's raises no property change, so make sure
    // the next block hands every restored value to the chain.
    parametersChanged.exchange (true);
}

void QuenwirthAudioProcessor::limitParameterValues (juce::ValueTree& state) const
{
    // The parameter state limits what it loads but writes the limited value back only when the
    // parameter moved, so a saved state could keep a value out of range; and it reads any text
    // as some number, so a value that is not one counts as none.
    for (auto child : state)
    {
        auto* parameter = parameters.getParameter (child.getProperty (idProperty).toString());
        auto* value = child.getPropertyPointer (valueProperty);

        if (parameter == nullptr || value == nullptr)
            continue;

        const auto text = value->toString().trim();
        const auto number = text.getDoubleValue();
        const auto& range = parameter->getNormalisableRange();

        if (! isCompletelyANumber (text) || ! std::isfinite (number))
            child.removeProperty (valueProperty, nullptr);
        else if (number < range.start || number > range.end)
            child.setProperty (valueProperty, (float) juce::jlimit ((double) range.start, (double) range.end, number), nullptr);
    }
}

void QuenwirthAudioProcessor::holdLowPassOffAtTheTop()
{
    // The saved state can only hold BandEnd's top as the normalised scale gives it, just below
    // 20000, where the low-pass would run; a new instance, whose chunk that is, runs none.
    const auto bandEnd = bandEndParam->get();
    const auto atTop = bandEnd >= bandEndParam->convertFrom0to1 (1.0f);
    lowPassHeldOffAt.store (atTop ? bandEnd : std::numeric_limits<float>::quiet_NaN());
}

bool QuenwirthAudioProcessor::lowPassRuns()
{
    // Read before the value: a restore sets the value first.
    auto heldOffAt = lowPassHeldOffAt.load();
    const auto bandEnd = bandEndParam->get();

    if (bandEnd == heldOffAt)
        return false;

    // Once BandEnd has moved, the top means what automation makes of it.
    if (! std::isnan (heldOffAt))
        lowPassHeldOffAt.compare_exchange_strong (heldOffAt, std::numeric_limits<float>::quiet_NaN());

    return bandEnd < 20000.0f;
}

bool QuenwirthAudioProcessor::isCompletelyANumber (const juce::String& text)
{
    // Optional sign, digits with an optional point, an optional exponent; nothing else.
    auto p = text.getCharPointer();
    auto digitsFound = false;

    auto skipDigits = [&p, &digitsFound]
    {
        for (; p.isDigit(); ++p)
            digitsFound = true;
    };

    if (*p == '-' || *p == '+')
        ++p;

    skipDigits();

    if (*p == '.')
    {
        ++p;
        skipDigits();
    }

    if (! digitsFound)
        return false;

    if (*p == 'e' || *p == 'E')
    {
        ++p;

        if (*p == '-' || *p == '+')
            ++p;

        digitsFound = false;
        skipDigits();

        if (! digitsFound)
            return false;
    }

    return p.isEmpty();
}

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    // The plug-in wrapper calls this for a new instance and takes ownership of it.
    return new QuenwirthAudioProcessor();
}

#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include <limits>

#include "BypassDelay.h"
#include "TransientShaper.h"

//==============================================================================
/**
    The plug-in's audio object: stereo buses, the nine parameters and their
    state tree, the lookahead latency and the signal chain

        clip (Wet * gain (shaper (lowPass? (highPass? (input))))) + delay (Dry * input)
*/
class QuenwirthAudioProcessor  : public juce::AudioProcessor,
                                 public juce::ValueTree::Listener,
                                 private juce::AudioProcessorParameter::Listener
{
public:
    //==============================================================================
    QuenwirthAudioProcessor();
    ~QuenwirthAudioProcessor() override;

    //==============================================================================
    const juce::String getName() const override;

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;

    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlock;

    void processBlockBypassed (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlockBypassed;

    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    //==============================================================================
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;

    //==============================================================================
    /** Stores the percentage as given and returns the editor size for it, clamped to 75..175 percent. */
    juce::Point<int> setEditorScale (int percent);

    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();
    static juce::NormalisableRange<float> makeLogFrequencyRange (float start, float end);

    /** The lookahead in samples at a sample rate: about 2.99 ms, truncated. */
    static int lookaheadForSampleRate (double sampleRate);

    /** The highest rate at which the dry copy stays aligned with the processed path. */
    static constexpr double maximumSampleRate = 768000.0;

    //==============================================================================
    int editorScale = 100;
    juce::AudioProcessorValueTreeState parameters;

private:
    //==============================================================================
    void parameterValueChanged (int parameterIndex, float newValue) override;
    void parameterGestureChanged (int parameterIndex, bool gestureIsStarting) override;

    //==============================================================================
    void updateParameters();
    void process (juce::AudioBuffer<float>& buffer, bool bypassed);
    void processPiece (juce::AudioBuffer<float>& piece, int numChannels, bool bypassed);
    void filterBand (juce::dsp::AudioBlock<float>& block, bool highPassOn, bool lowPassOn);
    float safeCutoff (float frequency) const;
    void limitParameterValues (juce::ValueTree& state) const;
    static bool isCompletelyANumber (const juce::String& text);
    void holdLowPassOffAtTheTop();
    bool lowPassRuns();

    //==============================================================================
    juce::AudioParameterFloat* attackParam = nullptr;
    juce::AudioParameterFloat* sustainParam = nullptr;
    juce::AudioParameterFloat* speedParam = nullptr;
    juce::AudioParameterFloat* bandStartParam = nullptr;
    juce::AudioParameterFloat* bandEndParam = nullptr;
    juce::AudioParameterFloat* gainParam = nullptr;
    juce::AudioParameterFloat* dryParam = nullptr;
    juce::AudioParameterFloat* wetParam = nullptr;
    juce::AudioParameterBool* clipperParam = nullptr;

    std::unique_ptr<juce::AudioBuffer<float>> dryBuffer;
    TransientShaper shaper;
    juce::dsp::FirstOrderTPTFilter<float> lowPass;
    juce::dsp::FirstOrderTPTFilter<float> highPass;
    juce::dsp::Gain<float> gain;
    juce::dsp::DryWetMixer<float> dryWetMixer;
    std::atomic<bool> parametersChanged { true };

    // BandEnd's value while a restore at its top keeps the low-pass off; NaN when none does.
    std::atomic<float> lowPassHeldOffAt { std::numeric_limits<float>::quiet_NaN() };

    // What the framework's default bypass lacks: the bypassed signal keeps the reported latency.
    BypassDelay bypassDelay;

    double preparedSampleRate = 0.0;
    int preparedBlockSize = 0;
    bool audioSincePreparation = false;

    friend struct ProcessorProbe; // the tests' view of the inner state

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuenwirthAudioProcessor)
};

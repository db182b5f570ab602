/*
 * Checks what the processor tells a host apart from its sound: identity, buses, MIDI and precision
 * support, programs, accepted layouts, editor size and creation through the plugin factory. Layout
 * cases are built by a small helper from lists of channel sets, which lets each one fit a table
 * row. Each test makes its own processor, so none depends on state left by another.
 */
#include <gtest/gtest.h>

#include "QuenwirthAudioProcessor.h"

namespace
{
    using Set = juce::AudioChannelSet;

    // An empty list gives a layout with no bus in that direction, which is how the rows without an
    // input or output bus are made.
    juce::AudioProcessor::BusesLayout layoutOf (std::initializer_list<Set> inputs, std::initializer_list<Set> outputs)
    {
        juce::AudioProcessor::BusesLayout layout;

        for (const auto& set : inputs)
            layout.inputBuses.add (set);

        for (const auto& set : outputs)
            layout.outputBuses.add (set);

        return layout;
    }
}

TEST (Processor, AnswersTheHost)
{
    QuenwirthAudioProcessor processor;

    EXPECT_EQ (processor.getName(), "Quenwirth");
    EXPECT_EQ (processor.getTailLengthSeconds(), 0.0);
    EXPECT_FALSE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_FALSE (processor.isMidiEffect());
    EXPECT_FALSE (processor.supportsDoublePrecisionProcessing());
    EXPECT_TRUE (processor.hasEditor());
    // Latency stays at zero until prepareToPlay derives it from the sample rate.
    EXPECT_EQ (processor.getLatencySamples(), 0);
    EXPECT_EQ (processor.editorScale, 100);
    EXPECT_EQ (processor.getTotalNumInputChannels(), 2);
    EXPECT_EQ (processor.getTotalNumOutputChannels(), 2);
    EXPECT_EQ (processor.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (processor.getBus (false, 0)->getName(), "Output");
}

TEST (Processor, HasOneUnnamedProgramWhateverTheIndex)
{
    QuenwirthAudioProcessor processor;

    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getCurrentProgram(), 0);

    // Index 0 is the one valid program. Neither call may move the current program or give it a
    // name, whether the index is valid or not.
    for (auto index : { -1, 0, 3, 5 })
    {
        processor.setCurrentProgram (index);
        processor.changeProgramName (index, "renamed");
        EXPECT_EQ (processor.getCurrentProgram(), 0);
        EXPECT_TRUE (processor.getProgramName (index).isEmpty());
    }
}

TEST (Processor, AcceptsStereoInAndOutOnly)
{
    const QuenwirthAudioProcessor processor;

    // Two discrete channels match stereo in number but not in type, so the last two rows fail any
    // check that merely counts channels.
    const struct { const char* name; juce::AudioProcessor::BusesLayout layout; bool supported; } cases[] = {
        { "stereo/stereo",          layoutOf ({ Set::stereo() }, { Set::stereo() }),                    true },
        { "mono/mono",              layoutOf ({ Set::mono() },   { Set::mono() }),                      false },
        { "mono/stereo",            layoutOf ({ Set::mono() },   { Set::stereo() }),                    false },
        { "stereo/mono",            layoutOf ({ Set::stereo() }, { Set::mono() }),                      false },
        { "no input bus",           layoutOf ({},                { Set::stereo() }),                    false },
        { "no output bus",          layoutOf ({ Set::stereo() }, {}),                                   false },
        { "stereo/discrete two",    layoutOf ({ Set::stereo() }, { Set::discreteChannels (2) }),        false },
        { "discrete two/discrete",  layoutOf ({ Set::discreteChannels (2) }, { Set::discreteChannels (2) }), false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (processor.isBusesLayoutSupported (c.layout), c.supported) << c.name;
}

TEST (Processor, EditorScaleStoresThePercentAndClampsTheSize)
{
    // The base size is 600 by 250, scaled by the percent after clamping it to 75 to 175. Halves
    // round to the even neighbour: 125 percent gives 312.5 and so 312, while 75 percent gives
    // 187.5 and so 188.
    const struct { int percent, width, height; } cases[] = {
        { 100,  600, 250 },
        { 125,  750, 312 },
        { 75,   450, 188 },
        { 150,  900, 375 },
        { 175, 1050, 438 },
        { 74,   450, 188 },
        { 176, 1050, 438 },
        { 1000, 1050, 438 },
        { 0,    450, 188 },
        { -1,   450, 188 },
        { -500, 450, 188 },
    };

    QuenwirthAudioProcessor processor;

    for (const auto& c : cases)
    {
        const auto size = processor.setEditorScale (c.percent);
        EXPECT_EQ (size, juce::Point<int> (c.width, c.height)) << c.percent;
        // The percent is stored as given, not as clamped: 1000 stays 1000 although the size is
        // that of 175.
        EXPECT_EQ (processor.editorScale, c.percent);
    }
}

TEST (Processor, FactoryMakesAFreshProcessor)
{
    // The factory returns a raw pointer that the caller owns, so it goes straight into a
    // unique_ptr.
    std::unique_ptr<juce::AudioProcessor> processor (createPluginFilter());

    ASSERT_NE (dynamic_cast<QuenwirthAudioProcessor*> (processor.get()), nullptr);
    EXPECT_EQ (processor->getParameters().size(), 9);
}

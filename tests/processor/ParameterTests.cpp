/*
 * Checks the nine parameters both as a host sees them, normalised to 0 to 1, and in plain units,
 * along with the value tree that mirrors them. One table of defaults serves two tests: the first
 * walks it by index against the host's order, the second by identifier against the tree. Other
 * tests pin the logarithmic frequency scale, through live parameters and on the range alone. A
 * thread through many of them is that 20000 Hz maps to exactly 1, while 1 maps back to slightly
 * less than 20000.
 */
#include <gtest/gtest.h>

#include "ParameterIds.h"
#include "QuenwirthAudioProcessor.h"

#include <cmath>
#include <limits>

namespace
{
    // The identifier is held by reference, so a row points at the ParameterIds object itself and
    // copies no string.
    struct ExpectedParameter
    {
        const juce::String& id;
        float normalisedDefault;
        float plainDefault;
    };

    // Row order is part of the check: the host-order test compares by index, so a moved row fails
    // there.
    const ExpectedParameter expectedParameters[] = {
        { ParameterIds::attack,    0.5f, 0.0f },
        { ParameterIds::sustain,   0.5f, 0.0f },
        { ParameterIds::speed,     0.5f, 0.0f },
        { ParameterIds::bandStart, 0.0f, 20.0f },
        { ParameterIds::bandEnd,   1.0f, 20000.0f },
        { ParameterIds::gain,      0.5f, 0.0f },
        { ParameterIds::dry,       0.0f, 0.0f },
        { ParameterIds::wet,       1.0f, 1.0f },
        { ParameterIds::clipper,   0.0f, 0.0f },
    };

    juce::NormalisableRange<float> bandRange()
    {
        return QuenwirthAudioProcessor::makeLogFrequencyRange (20.0f, 20000.0f);
    }
}

TEST (Parameters, HostOrderNamesLabelsAndDefaults)
{
    QuenwirthAudioProcessor processor;
    const auto& params = processor.getParameters();

    // Stops the test on a mismatch, because the loop below uses the processor's parameter count to
    // index the table.
    ASSERT_EQ (params.size(), 9);

    for (int i = 0; i < params.size(); ++i)
    {
        const auto& expected = expectedParameters[i];
        auto* param = dynamic_cast<juce::RangedAudioParameter*> (params[i]);

        ASSERT_NE (param, nullptr);
        EXPECT_EQ (param->getParameterID(), expected.id);
        EXPECT_EQ (param->getName (100), expected.id);
        EXPECT_TRUE (param->getLabel().isEmpty());
        EXPECT_TRUE (param->isAutomatable());
        EXPECT_FLOAT_EQ (param->getDefaultValue(), expected.normalisedDefault) << expected.id;
        EXPECT_FLOAT_EQ (param->getValue(), expected.normalisedDefault) << expected.id;
        // A float comparison here allows four representable steps, about 0.008 near 20000. That
        // absorbs the small shortfall when bandEnd converts its normalised 1 back to Hz.
        EXPECT_FLOAT_EQ (param->convertFrom0to1 (param->getValue()), expected.plainDefault) << expected.id;
    }
}

TEST (Parameters, BandEndHoldsExactly20000AtItsDefaultAndJustBelowFromTheScale)
{
    QuenwirthAudioProcessor processor;
    auto* bandEnd = dynamic_cast<juce::AudioParameterFloat*> (processor.parameters.getParameter (ParameterIds::bandEnd));
    auto* bandStart = dynamic_cast<juce::AudioParameterFloat*> (processor.parameters.getParameter (ParameterIds::bandStart));
    ASSERT_NE (bandEnd, nullptr);
    ASSERT_NE (bandStart, nullptr);

    // An untouched parameter holds its default exactly. Once a host sends 1.0 the value passes
    // through the scale and lands just under 20000, which matters because the low-pass filter
    // stays off only at exactly 20000.
    EXPECT_EQ (bandEnd->get(), 20000.0f);
    EXPECT_EQ (bandStart->get(), 20.0f);

    bandEnd->setValueNotifyingHost (1.0f);
    EXPECT_LT (bandEnd->get(), 20000.0f);
    EXPECT_GT (bandEnd->get(), 19999.99f);

    bandStart->setValueNotifyingHost (0.0f);
    EXPECT_EQ (bandStart->get(), 20.0f);
}

TEST (Parameters, TheTreeStartsWithThePlainValueOfEachNormalisedDefault)
{
    QuenwirthAudioProcessor processor;
    const auto state = processor.parameters.copyState();

    EXPECT_EQ (state.getType().toString(), "PARAMS");
    EXPECT_EQ (state.getNumChildren(), 9);

    for (const auto& expected : expectedParameters)
    {
        const auto child = state.getChildWithProperty ("id", expected.id);
        ASSERT_TRUE (child.isValid()) << expected.id;
        EXPECT_EQ (child.getType().toString(), "PARAM");

        const auto value = (float) child.getProperty ("value");

        // The tree holds the converted value from the start, so bandEnd is just under 20000 here
        // even though the parameter object itself still reports exactly 20000.
        if (expected.id == ParameterIds::bandEnd)
        {
            EXPECT_LT (value, 20000.0f);
            EXPECT_GT (value, 19999.99f);
        }
        else
        {
            EXPECT_FLOAT_EQ (value, expected.plainDefault) << expected.id;
        }
    }
}

TEST (Parameters, TwoProcessorsOwnTheirParametersButShareTheIdentifiers)
{
    QuenwirthAudioProcessor first, second;

    auto* a = first.parameters.getParameter (ParameterIds::gain);
    auto* b = second.parameters.getParameter (ParameterIds::gain);
    ASSERT_NE (a, nullptr);
    ASSERT_NE (b, nullptr);
    EXPECT_NE (a, b);

    // Distinct pointers alone do not prove separate values, so one gain is moved to its top and
    // the other must stay at 0.5.
    a->setValueNotifyingHost (1.0f);
    EXPECT_FLOAT_EQ (b->getValue(), 0.5f);
}

//==============================================================================
TEST (LogFrequencyRange, NormalisedToPlain)
{
    const auto range = bandRange();

    // The values follow 20 * 1000^n, since 20000 / 20 = 1000. At n = 0.5 that is 20 * 31.623,
    // about 632.455.
    const struct { float normalised, plain, tolerance; } cases[] = {
        { 0.0f,  20.0f,    0.0f },
        { 0.25f, 112.468f, 0.01f },
        { 0.5f,  632.455f, 0.01f },
        { 0.75f, 3556.56f, 0.05f },
    };

    for (const auto& c : cases)
        EXPECT_NEAR (range.convertFrom0to1 (c.normalised), c.plain, c.tolerance) << c.normalised;

    EXPECT_EQ (range.convertFrom0to1 (0.0f), 20.0f);

    const auto top = range.convertFrom0to1 (1.0f);
    EXPECT_LT (top, 20000.0f);
    EXPECT_NEAR (top, 19999.997f, 0.003f);
}

TEST (LogFrequencyRange, PlainToNormalised)
{
    const auto range = bandRange();

    // The inverse is ln (plain / 20) / ln (1000). For 1000 Hz that is 3.912 / 6.908, about 0.5663.
    const struct { float plain, normalised, tolerance; } cases[] = {
        { 20.0f,    0.0f,       0.0f },
        { 21.0f,    0.0070631f, 1.0e-6f },
        { 1000.0f,  0.566323f,  1.0e-5f },
        { 19999.0f, 0.999993f,  1.0e-6f },
        { 20000.0f, 1.0f,       0.0f },
    };

    for (const auto& c : cases)
        EXPECT_NEAR (range.convertTo0to1 (c.plain), c.normalised, c.tolerance) << c.plain;

    EXPECT_EQ (range.convertTo0to1 (20000.0f), 1.0f);
    EXPECT_NEAR (range.convertTo0to1 (range.convertFrom0to1 (0.5f)), 0.5f, 1.0e-6f);
}

TEST (LogFrequencyRange, OutOfRangePlainValuesAreClamped)
{
    QuenwirthAudioProcessor processor;
    auto* bandStart = dynamic_cast<juce::AudioParameterFloat*> (processor.parameters.getParameter (ParameterIds::bandStart));
    ASSERT_NE (bandStart, nullptr);

    // Zero and negative values have no logarithm, so they must be clamped to the bottom before the
    // scale is applied.
    for (auto plain : { 10.0f, 0.0f, -5.0f, -std::numeric_limits<float>::max() })
    {
        *bandStart = plain;
        // AudioParameterFloat keeps getValue private, so the call goes through the base class.
        EXPECT_EQ (static_cast<juce::AudioProcessorParameter*> (bandStart)->getValue(), 0.0f) << plain;
        EXPECT_EQ (bandStart->get(), 20.0f) << plain;
    }

    for (auto plain : { 20001.0f, 1.0e9f })
    {
        *bandStart = plain;
        EXPECT_EQ (static_cast<juce::AudioProcessorParameter*> (bandStart)->getValue(), 1.0f) << plain;
        EXPECT_LT (bandStart->get(), 20000.0f) << plain;
    }

    const auto range = bandRange();
    // Snapping clamps in Hz without a trip through the scale, so the top comes out as exactly
    // 20000, unlike the parameter above.
    EXPECT_EQ (range.snapToLegalValue (5.0f), 20.0f);
    EXPECT_EQ (range.snapToLegalValue (30000.0f), 20000.0f);
    EXPECT_EQ (range.snapToLegalValue (440.0f), 440.0f);
}

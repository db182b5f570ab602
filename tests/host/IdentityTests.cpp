// What a VST 2.4 host reads from the built module before it plays anything.

#include "LoadedPlugin.h"

#include <cstring>

namespace
{
    // Checks the fixed facts a host reads from the module: names, versions, flags, capabilities,
    // parameters and programs. Each test loads its own plug-in, so a value set in one cannot reach
    // another, and stops if there is no effect before using it. The two tables run in parallel in
    // host index order. Reordering parameters means changing both, along with the literal indices
    // 3, 5 and 8 in the tests.
    const char* const parameterNames[] = { "Attack", "Sustain", "Speed", "BandStart", "BandEnd",
                                           "Gain", "Dry", "Wet", "Clipper" };
    // On the host's scale of 0 to 1, not in the parameters' own units.
    const float normalisedDefaults[] = { 0.5f, 0.5f, 0.5f, 0.0f, 1.0f, 0.5f, 0.0f, 1.0f, 0.0f };

    constexpr int flagsHasEditor = 1 << 0, flagsCanReplacing = 1 << 4, flagsProgramChunks = 1 << 5,
                  flagsIsSynth = 1 << 8, flagsNoSoundInStop = 1 << 9, flagsCanDoubleReplacing = 1 << 12;
}

TEST (Identity, TheEffectIntroducesItself)
{
    LoadedPlugin plugin;
    ASSERT_NE (plugin.effect, nullptr);
    // Bound only after the assertion, which returns from the test when the pointer is null.
    auto& effect = *plugin.effect;

    EXPECT_EQ (plugin.module.getEntryName(), "VSTPluginMain");
    EXPECT_EQ (effect.getMagic(), 0x56737450); // 'VstP'
    EXPECT_EQ (effect.getEffectName(), "Quenwirth");
    EXPECT_EQ (effect.getProductString(), "Quenwirth");
    EXPECT_EQ (effect.getVendorString(), "Dornveld Labs");
    EXPECT_EQ (effect.getUniqueId(), 0x4477516E);
    // Hexadecimal here and decimal below: 0x900 is 2304, so the two version numbers are different
    // values.
    EXPECT_EQ (effect.getVersion(), 0x900);
    EXPECT_EQ (effect.getVendorVersion(), 900);
    EXPECT_EQ (effect.getCategory(), 1);
    EXPECT_EQ (effect.getVstVersion(), 2400);
    EXPECT_EQ (effect.getNumInputs(), 2);
    EXPECT_EQ (effect.getNumOutputs(), 2);
    // No rate has been prepared with resume() yet. After that the delay depends on the rate, for
    // example 132 samples at 44.1 kHz.
    EXPECT_EQ (effect.getInitialDelay(), 0);
    EXPECT_EQ (effect.getTailSize(), 0);
}

TEST (Identity, FlagsAreExactlyEditorReplacingChunksAndNoSoundInStop)
{
    LoadedPlugin plugin;
    ASSERT_NE (plugin.effect, nullptr);

    EXPECT_EQ (plugin.effect->getFlags(), 0x231);
    // 0x1 + 0x10 + 0x20 + 0x200 = 0x231. The comparison covers the whole word, so an extra flag
    // fails as much as a missing one.
    EXPECT_EQ (plugin.effect->getFlags(), flagsHasEditor | flagsCanReplacing | flagsProgramChunks | flagsNoSoundInStop);
    EXPECT_FALSE (plugin.effect->hasFlag (flagsIsSynth));
    EXPECT_FALSE (plugin.effect->hasFlag (flagsCanDoubleReplacing));
}

TEST (Identity, CapabilityAnswers)
{
    LoadedPlugin plugin;
    ASSERT_NE (plugin.effect, nullptr);

    // In VST, 1 means yes, -1 a definite no, and 0 that the plug-in does not know the query.
    const struct { const char* query; int answer; } cases[] = {
        { "bypass", 1 },
        { "MPE", 0 },
        { "receiveVstEvents", -1 },
        { "receiveVstMidiEvent", -1 },
        { "receiveVstMidiEvents", -1 },
        { "sendVstEvents", -1 },
        { "sendVstMidiEvent", -1 },
        { "sendVstMidiEvents", -1 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (plugin.effect->canDo (c.query), c.answer) << c.query;
}

TEST (Identity, NineParametersInHostOrderWithEmptyLabels)
{
    LoadedPlugin plugin;
    ASSERT_NE (plugin.effect, nullptr);
    auto& effect = *plugin.effect;

    ASSERT_EQ (effect.getNumParameters(), 9);

    for (int i = 0; i < 9; ++i)
    {
        EXPECT_EQ (effect.getParameterName (i), parameterNames[i]);
        EXPECT_EQ (effect.getParameterLabel (i), "") << parameterNames[i];
        EXPECT_FLOAT_EQ (effect.getParameter (i), normalisedDefaults[i]) << parameterNames[i];
        EXPECT_FALSE (effect.getParameterDisplay (i).empty()) << parameterNames[i];
    }

    EXPECT_EQ (effect.findParameter ("Clipper"), 8);
}

TEST (Identity, OneProgramWithAnEmptyName)
{
    LoadedPlugin plugin;
    ASSERT_NE (plugin.effect, nullptr);
    auto& effect = *plugin.effect;

    EXPECT_EQ (effect.getNumPrograms(), 1);
    EXPECT_EQ (effect.getProgram(), 0);
    EXPECT_EQ (effect.getProgramName(), "");

    // With one program, 5 is out of range: the request is ignored and program 0 stays current.
    effect.setProgram (5);
    EXPECT_EQ (effect.getProgram(), 0);
}

TEST (Identity, OddArgumentsAreAnsweredWithoutACrash)
{
    LoadedPlugin plugin;
    ASSERT_NE (plugin.effect, nullptr);
    auto& effect = *plugin.effect;

    // 9 is the first index past the end, -1 lies below the range and 1000 far above it.
    for (auto index : { 9, -1, 1000 })
    {
        EXPECT_EQ (effect.getParameterName (index), "") << index;
        EXPECT_EQ (effect.getParameterLabel (index), "") << index;
        EXPECT_EQ (effect.getParameterDisplay (index), "") << index;
        EXPECT_EQ (effect.getParameter (index), 0.0f) << index;
        // Returns nothing to check; the last loop shows that no real parameter took the 0.7.
        effect.setParameter (index, 0.7f);
        EXPECT_FALSE (effect.setParameterFromText (index, "1"));
    }

    // A valid index with null text. The result is not checked, but the last loop expects Gain to
    // be still 0.5.
    effect.setParameterFromText (5, nullptr);
    EXPECT_EQ (effect.canDo (nullptr), 0);
    EXPECT_EQ (effect.canDo (""), 0);
    effect.getProgramNameIndexed (5);
    effect.getProgramNameIndexed (-1);

    // The effect is still sound afterwards.
    for (int i = 0; i < 9; ++i)
        EXPECT_FLOAT_EQ (effect.getParameter (i), normalisedDefaults[i]) << parameterNames[i];
}

TEST (Identity, ParametersSetInTheirOwnUnits)
{
    LoadedPlugin plugin;
    ASSERT_NE (plugin.effect, nullptr);
    auto& effect = *plugin.effect;

    // The text is in the parameter's own units and is read back normalised: a Gain of 6 becomes
    // 0.75.
    ASSERT_TRUE (effect.setParameterFromText (effect.findParameter ("Gain"), "6"));
    EXPECT_FLOAT_EQ (effect.getParameter (5), 0.75f);

    // 20 is the bottom of this range, so it maps to 0.0.
    ASSERT_TRUE (effect.setParameterFromText (effect.findParameter ("BandStart"), "20"));
    EXPECT_FLOAT_EQ (effect.getParameter (3), 0.0f);
}

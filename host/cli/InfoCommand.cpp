/*
 * Opens one effect, questions it and prints the answers as a single JSON object. The order
 * matters: default values, their texts and the first latency are read straight after opening, then
 * the optional state is loaded, and the remaining properties describe the effect as it stands
 * after that. Last, the effect is prepared briefly to read the latency again. Small helpers turn
 * numbers, codes and plug-in text into values that JSON can hold.
 */
#include "InfoCommand.h"
#include "HostSession.h"

#include <cmath>
#include <iostream>

//==============================================================================
namespace
{
    const char* const capabilityQueries[] = { "bypass", "MPE",
                                              "receiveVstEvents", "receiveVstMidiEvent", "receiveVstMidiEvents",
                                              "sendVstEvents", "sendVstMidiEvent", "sendVstMidiEvents" };

    // The unsigned cast prints a negative value by its bits, so -1 becomes 0xFFFFFFFF. The digit
    // count is a minimum: 5 gives 0x00000005 with 8 digits and 0x5 with 1.
    juce::String hex (int value, int digits)
    {
        return "0x" + juce::String::toHexString ((juce::uint32) value).toUpperCase().paddedLeft ('0', digits);
    }

    juce::String fourCharacters (int value)
    {
        char code[5];
        return VstAbi::fourCharacterCode (value, code);
    }

    // The list keeps one entry per program, so a position is a program index. If the effect names
    // no program by index, three programs with the second one current give null, name, null; the
    // missing names are not fetched by switching programs.
    juce::var describePrograms (const VstEffect& effect)
    {
        juce::Array<juce::var> names;
        const auto current = effect.getProgram();

        for (int i = 0; i < effect.getNumPrograms(); ++i)
        {
            if (auto name = effect.getProgramNameIndexed (i))
                names.add (InfoCommand::text (*name));
            else if (i == current)
                names.add (InfoCommand::text (effect.getProgramName()));
            else
                names.add (juce::var());
        }

        return names;
    }

    juce::var describeCapabilities (const VstEffect& effect)
    {
        // The object is reference-counted, and the returned var takes it over.
        auto* answers = new juce::DynamicObject();

        for (const auto* query : capabilityQueries)
            answers->setProperty (query, effect.canDo (query));

        return answers;
    }
}

//==============================================================================
juce::var InfoCommand::number (double value)
{
    // JSON has no infinity or NaN; an empty var is written as null.
    return std::isfinite (value) ? juce::var (value) : juce::var();
}

juce::String InfoCommand::text (const std::string& pluginText)
{
    return juce::String::fromUTF8 (pluginText.c_str(), (int) pluginText.size());
}

// The defaults are passed in because they cannot be read back once a state is loaded. An index
// beyond that list reads as 0, so it should have one value per parameter.
juce::var InfoCommand::describeParameters (const VstEffect& effect, const juce::Array<float>& defaults, bool withValues)
{
    juce::Array<juce::var> parameters;

    for (int i = 0; i < effect.getNumParameters(); ++i)
    {
        auto* parameter = new juce::DynamicObject();
        parameter->setProperty ("index", i);
        parameter->setProperty ("name", text (effect.getParameterName (i)));
        parameter->setProperty ("label", text (effect.getParameterLabel (i)));
        parameter->setProperty ("default", number (defaults[i]));

        if (withValues)
        {
            parameter->setProperty ("value", number (effect.getParameter (i)));
            parameter->setProperty ("text", text (effect.getParameterDisplay (i)));
        }

        parameters.add (parameter);
    }

    return parameters;
}

int InfoCommand::run (const CommandLine& commandLine)
{
    HostSession session;

    if (! session.open (commandLine.getPositional (1)))
        return 1;

    auto& effect = session.getEffect();

    // What a host sees right after opening, before any state or preparation.
    juce::Array<float> defaults;
    // These are kept beside the numbers because the display text follows the current value and
    // would change with the state.
    juce::StringArray defaultTexts;

    for (int i = 0; i < effect.getNumParameters(); ++i)
    {
        defaults.add (effect.getParameter (i));
        defaultTexts.add (text (effect.getParameterDisplay (i)));
    }

    // Read before loading a state or preparing, so it can be compared with preparedInitialDelay.
    const auto initialDelay = effect.getInitialDelay();
    const auto withState = commandLine.hasOption ("state");

    // Must come after the defaults are collected, as the chunk may replace the parameter values.
    if (withState && ! session.loadState (juce::File::getCurrentWorkingDirectory().getChildFile (commandLine.getOption ("state"))))
        return 1;

    auto* info = new juce::DynamicObject();
    // Wrapping the object at once hands its ownership to result; the info pointer stays valid as
    // long as result does.
    juce::var result (info);

    info->setProperty ("module", commandLine.getPositional (1));
    info->setProperty ("entry", juce::String (session.getModule().getEntryName()));
    info->setProperty ("magic", fourCharacters (effect.getMagic()));
    info->setProperty ("name", text (effect.getEffectName()));
    info->setProperty ("vendor", text (effect.getVendorString()));
    info->setProperty ("product", text (effect.getProductString()));
    info->setProperty ("vendorVersion", effect.getVendorVersion());
    info->setProperty ("version", effect.getVersion());
    info->setProperty ("versionHex", hex (effect.getVersion(), 1));
    info->setProperty ("uniqueId", fourCharacters (effect.getUniqueId()));
    info->setProperty ("uniqueIdHex", hex (effect.getUniqueId(), 8));
    info->setProperty ("category", effect.getCategory());
    info->setProperty ("flags", hex (effect.getFlags(), 1));
    info->setProperty ("vstVersion", effect.getVstVersion());
    info->setProperty ("numPrograms", effect.getNumPrograms());
    info->setProperty ("currentProgram", effect.getProgram());
    info->setProperty ("programs", describePrograms (effect));
    info->setProperty ("numParameters", effect.getNumParameters());

    // Current values are listed only with a state; without one they would repeat the defaults.
    auto parameters = describeParameters (effect, defaults, withState);

    // Adds the default's text to the objects already in the list, which the var shares and does
    // not copy. With a state, "display" therefore belongs to "default" and "text" to "value".
    for (int i = 0; i < defaultTexts.size(); ++i)
        if (auto* parameter = parameters[i].getDynamicObject())
            parameter->setProperty ("display", defaultTexts[i]);

    info->setProperty ("parameters", parameters);
    info->setProperty ("numInputs", effect.getNumInputs());
    info->setProperty ("numOutputs", effect.getNumOutputs());
    info->setProperty ("initialDelay", initialDelay);
    info->setProperty ("tailSize", effect.getTailSize());
    info->setProperty ("canDo", describeCapabilities (effect));

    // A DAW reads the latency again once it has prepared the effect.
    effect.setSampleRate (44100.0);
    // The rate and block size are set before resume, so the effect starts with both known.
    effect.setBlockSize (512);
    effect.resume();
    info->setProperty ("preparedInitialDelay", effect.getInitialDelay());
    // Ends processing before the session closes the effect on return.
    effect.suspend();

    // The false asks for JSON spread over several lines.
    std::cout << juce::JSON::toString (result, false) << std::endl;
    return 0;
}

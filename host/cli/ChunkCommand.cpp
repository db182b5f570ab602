/*
 * Saves an effect's state chunk to a file, or feeds a file to a newly opened effect and prints the
 * resulting parameters. Each action opens its own session, which closes the effect on every way
 * out. The exit code is 2 for an unknown action or settings that could not be applied, and 1 when
 * the module, file or chunk fails.
 */
#include "ChunkCommand.h"
#include "HostSession.h"
#include "InfoCommand.h"

#include <iostream>

int ChunkCommand::run (const CommandLine& commandLine)
{
    const auto action = commandLine.getPositional (1);

    if (action == "save")
        return save (commandLine);

    if (action == "load")
        return load (commandLine);

    HostSession::printError ("chunk needs save or load");
    return 2;
}

int ChunkCommand::save (const CommandLine& commandLine)
{
    HostSession session;

    if (! session.open (commandLine.getPositional (2)))
        return 1;

    if (! session.applySettings (commandLine.getOptions ("set")))
        return 2;

    const auto chunk = session.getEffect().getChunk (commandLine.hasOption ("preset"));

    if (chunk.empty())
    {
        HostSession::printError ("the effect gave no chunk");
        return 1;
    }

    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (commandLine.getPositional (3));

    // An empty path resolves to the working directory itself, so it is refused before anything is
    // written.
    if (commandLine.getPositional (3).isEmpty() || ! file.replaceWithData (chunk.data(), chunk.size()))
    {
        HostSession::printError ("cannot write " + file.getFullPathName());
        return 1;
    }

    std::cout << "wrote " << chunk.size() << " bytes to " << file.getFullPathName() << std::endl;
    return 0;
}

int ChunkCommand::load (const CommandLine& commandLine)
{
    HostSession session;

    if (! session.open (commandLine.getPositional (2)))
        return 1;

    auto& effect = session.getEffect();
    juce::Array<float> defaults;

    // Read before the chunk goes in, while the effect still has its opening values; afterwards
    // there would be nothing to compare with.
    for (int i = 0; i < effect.getNumParameters(); ++i)
        defaults.add (effect.getParameter (i));

    juce::MemoryBlock data;
    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (commandLine.getPositional (3));

    if (commandLine.getPositional (3).isEmpty() || ! file.existsAsFile() || ! file.loadFileAsData (data))
    {
        HostSession::printError ("cannot read " + file.getFullPathName());
        return 1;
    }

    effect.setChunk (data.getData(), data.getSize(), commandLine.hasOption ("preset"));

    auto* result = new juce::DynamicObject();
    // The var shares ownership of the object, so result stays valid while json lives and needs no
    // delete.
    juce::var json (result);
    result->setProperty ("bytes", (juce::int64) data.getSize());
    result->setProperty ("parameters", InfoCommand::describeParameters (effect, defaults, true));

    std::cout << juce::JSON::toString (json, false) << std::endl;
    return 0;
}

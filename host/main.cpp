/*
 * Turns the program's arguments into one CommandLine and hands it to the command that the first
 * positional argument names. The value that command returns becomes the exit code. An error found
 * while parsing ends the program before a command is chosen, and an unknown command falls through
 * to the usage text.
 */
#include "ChunkCommand.h"
#include "CommandLine.h"
#include "EditorCommand.h"
#include "InfoCommand.h"
#include "RenderCommand.h"

#include <iostream>

//==============================================================================
namespace
{
    void printUsage()
    {
        std::cout <<
            "quenwirth-host: a small VST 2.4 host\n"
            "\n"
            "  quenwirth-host info MODULE [--state FILE]\n"
            "      print as JSON what a host reads from the effect (with --state after loading that chunk)\n"
            "  quenwirth-host render MODULE [IN.wav] -o OUT.wav [--block N] [--set Name=value ...]\n"
            "                        [--state FILE] [--raw] [--bypass] [--rate R]\n"
            "      process a WAV file (or, without one, a built-in drum demo at --rate) into a 32-bit float\n"
            "      stereo WAV, compensating the reported latency unless --raw; Name=@0.5 sets a normalised value\n"
            "  quenwirth-host chunk save MODULE FILE [--set Name=value ...] [--preset]\n"
            "  quenwirth-host chunk load MODULE FILE [--preset]\n"
            "      save the effect's state chunk, or load one and print the parameters as JSON\n"
            "  quenwirth-host editor MODULE [--screenshot PNG] [--after SECONDS] [--click X,Y ...] [--set Name=value ...]\n"
            "                        [--reopen [--click X,Y ...]] [--light-host]\n"
            "      open the effect's editor in a window of ours (X11, or Win32 on Windows) until it is closed;\n"
            "      settings are made once the editor is open, as automation; --reopen closes it after its\n"
            "      clicks and opens it again, --light-host leaves X errors and window-manager atoms to Xlib\n"
            "      and the plug-in\n";
    }
}

//==============================================================================
int main (int argc, char* argv[])
{
    juce::StringArray arguments;

    // Entry 0 is the program's own name. The bytes are decoded as UTF-8 because a juce::String
    // built straight from a char pointer expects plain ASCII, which would garble accented file
    // names.
    for (int i = 1; i < argc; ++i)
        arguments.add (juce::String::fromUTF8 (argv[i]));

    // Besides help, these are the options that the usage text shows without a value; those that
    // take one, such as --block N, are not listed.
    const CommandLine commandLine (arguments, { "raw", "bypass", "preset", "help", "reopen", "light-host" });

    if (commandLine.getError().isNotEmpty())
    {
        std::cerr << "quenwirth-host: " << commandLine.getError() << std::endl;
        return 2;
    }

    const auto command = commandLine.getPositional (0);

    if (command == "info")      return InfoCommand::run (commandLine);
    if (command == "render")    return RenderCommand::run (commandLine);
    if (command == "chunk")     return ChunkCommand::run (commandLine);
    if (command == "editor")    return EditorCommand::run (commandLine);

    printUsage();
    // The whole || chain is the condition of the ?:, so an empty command, help or --help gives 0,
    // while a mistyped rendr gives 2. With render --help this line isn't reached, as render has
    // already returned.
    return command.isEmpty() || commandLine.hasOption ("help") || command == "help" ? 0 : 2;
}

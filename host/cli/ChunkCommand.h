#pragma once

#include "CommandLine.h"

//==============================================================================
/**
    chunk save MODULE FILE [--set Name=value ...] [--preset]: writes effGetChunk's bytes.
    chunk load MODULE FILE [--preset]: effSetChunk with the file, then prints the parameters as JSON.
*/
class ChunkCommand
{
public:
    static int run (const CommandLine& commandLine);

private:
    static int save (const CommandLine& commandLine);
    static int load (const CommandLine& commandLine);
};

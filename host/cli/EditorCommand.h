#pragma once

#include "CommandLine.h"

class EditorCommand
{
public:
    static int run (const CommandLine& commandLine);
};

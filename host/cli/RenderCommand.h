#pragma once

#include "CommandLine.h"

class RenderCommand
{
public:
    static int run (const CommandLine& commandLine);
};

#include "RenderCommand.h"
#include "HostSession.h"

int RenderCommand::run (const CommandLine&)
{
    HostSession::printError ("not built yet");
    return 1;
}

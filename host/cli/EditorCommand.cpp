#include "EditorCommand.h"
#include "HostSession.h"

int EditorCommand::run (const CommandLine&)
{
    HostSession::printError ("not built yet");
    return 1;
}

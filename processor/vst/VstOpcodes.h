#pragma once

/*  Numbers of the VST 2.4 interface that fst-dev names without knowing them (it
    gives them placeholders above 100000). Hosts and plug-ins built against the
    real interface use these; our module's entry and our host both translate.
*/
namespace VstOpcodes
{
    // host to plug-in
    constexpr int effSetBypass   = 44;
    constexpr int effGetTailSize = 52;

    // plug-in to host
    constexpr int audioMasterIdle          = 3;
    constexpr int audioMasterIOChanged     = 13;
    constexpr int audioMasterUpdateDisplay = 42;
}

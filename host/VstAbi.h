#pragma once

#include <pluginterfaces/vst2.x/aeffectx.h>

#include "VstOpcodes.h"

//==============================================================================
/*  fst-dev names a few VST 2.4 opcodes without knowing their numbers: it gives
    them placeholders above 100000. Plug-ins built against the real interface
    use the numbers below, so the host sends these. A module built against
    fst-dev's placeholders (JUCE's wrapper here) calls back with the
    placeholders, so the host's callback accepts both forms.
*/
namespace VstAbi
{
    // host to plug-in
    constexpr int effectSetBypass   = VstOpcodes::effSetBypass;
    constexpr int effectGetTailSize = VstOpcodes::effGetTailSize;

    // plug-in to host
    constexpr int hostIdle          = VstOpcodes::audioMasterIdle;
    constexpr int hostIoChanged     = VstOpcodes::audioMasterIOChanged;
    constexpr int hostUpdateDisplay = VstOpcodes::audioMasterUpdateDisplay;

    // fst-dev's placeholders for the same opcodes
    int placeholderSetBypass() noexcept;
    int placeholderGetTailSize() noexcept;
    int placeholderIdle() noexcept;
    int placeholderIoChanged() noexcept;
    int placeholderUpdateDisplay() noexcept;

    /** A four-character code such as 'VstP' or a unique ID as text, with '?' for unprintable bytes. */
    const char* fourCharacterCode (int value, char (&text)[5]) noexcept;
}

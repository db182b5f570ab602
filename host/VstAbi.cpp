/*
 * Wraps fst-dev's placeholder opcodes in functions, so other sources can compare against them
 * without naming the deprecated constants, and turns 32-bit codes into text.
 */
#include "VstAbi.h"

// fst-dev marks the opcodes it has not numbered as deprecated.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

namespace VstAbi
{
    int placeholderSetBypass() noexcept      { return effSetBypass; }
    int placeholderGetTailSize() noexcept    { return effGetTailSize; }
    int placeholderIdle() noexcept           { return audioMasterIdle; }
    int placeholderIoChanged() noexcept      { return audioMasterIOChanged; }
    int placeholderUpdateDisplay() noexcept  { return audioMasterUpdateDisplay; }

    const char* fourCharacterCode (int value, char (&text)[5]) noexcept
    {
        // Unsigned, so a negative ID shifts in zeros.
        const auto bits = static_cast<unsigned int> (value);

        for (int i = 0; i < 4; ++i)
        {
            // Highest byte first: 0x56737450 gives V, s, t, P.
            const auto c = static_cast<char> ((bits >> (8 * (3 - i))) & 0xffu);
            text[i] = (c >= 32 && c < 127) ? c : '?';
        }

        text[4] = 0;
        return text;
    }
}

#pragma GCC diagnostic pop

#pragma once

#include "VstEffect.h"
#include "VstModule.h"

#include <gtest/gtest.h>

#include <memory>

//==============================================================================
/** The built Quenwirth module loaded through our host and one effect opened from it. */
struct LoadedPlugin
{
    explicit LoadedPlugin (const char* modulePath = QUENWIRTH_MODULE_PATH)
    {
        if (! module.load (modulePath))
        {
            ADD_FAILURE() << module.getLastError();
            return;
        }

        effect = std::make_unique<VstEffect> (module);

        if (! effect->open())
        {
            ADD_FAILURE() << effect->getLastError();
            effect.reset();
        }
    }

    ~LoadedPlugin()
    {
        if (effect != nullptr)
            effect->close();
    }

    /** Prepares the effect as a host resumes it. */
    void resume (double sampleRate, int blockSize)
    {
        effect->suspend();
        effect->setSampleRate (sampleRate);
        effect->setBlockSize (blockSize);
        effect->resume();
    }

    VstModule module;
    std::unique_ptr<VstEffect> effect;
};

#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "ReferencePicture.h"

/** Components rendered as their window shows them, against the reference pictures. */
namespace ComponentPicture
{
    inline ReferencePicture::Picture toPicture (const juce::Image& image)
    {
        ReferencePicture::Picture picture;
        picture.width = image.getWidth();
        picture.height = image.getHeight();
        picture.argb.reserve ((size_t) picture.width * (size_t) picture.height);

        for (int y = 0; y < picture.height; ++y)
            for (int x = 0; x < picture.width; ++x)
                picture.argb.push_back (image.getPixelAt (x, y).getARGB());

        return picture;
    }

    /** The component and its children painted with the software renderer, as in its window. */
    inline ReferencePicture::Picture render (juce::Component& component)
    {
        return toPicture (component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f));
    }

    /** Passes when the component, rendered now, matches tests/reference/NAME.png. */
    inline testing::AssertionResult matchesReference (juce::Component& component, const std::string& name)
    {
        return ReferencePicture::matchesFile (render (component), ReferencePicture::pathOf (name));
    }
}

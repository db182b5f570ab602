#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

//==============================================================================
/**
    The product logo above the maker logo, for the editor's top-right corner.

    It takes no mouse clicks, so a click on the logos reaches the editor beneath.
*/
class Logos  : public juce::Component
{
public:
    /** Shows the two logos built into the module. */
    Logos();

    /** Shows logos made from the given image data; data that does not parse leaves its logo out. */
    Logos (const void* productData, size_t productSize,
           const void* makerData, size_t makerSize);

    ~Logos() override;

    //==============================================================================
    void paint (juce::Graphics&) override;
    void resized() override;

private:
    //==============================================================================
    void addLogo (juce::Drawable*);
    static void fitLogo (juce::Drawable*, juce::Rectangle<int> area);

    std::unique_ptr<juce::Drawable> productLogo;
    std::unique_ptr<juce::Drawable> makerLogo;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Logos)
};

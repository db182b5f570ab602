/*
 * Turns two blocks of image data into drawables and stacks them as child components. A drawable
 * that could not be created stays null, and both addLogo and fitLogo skip it, so the other logo
 * still shows.
 */
#include "Logos.h"

#include <BinaryData.h>

//==============================================================================
Logos::Logos()
    : Logos (BinaryData::QuenwirthLogo_svg, (size_t) BinaryData::QuenwirthLogo_svgSize,
             BinaryData::DornveldLabsLogo_svg, (size_t) BinaryData::DornveldLabsLogo_svgSize)
{
}

Logos::Logos (const void* productData, size_t productSize,
              const void* makerData, size_t makerSize)
{
    // The second false covers the logo children, which would otherwise still take clicks
    // themselves.
    setInterceptsMouseClicks (false, false);

    productLogo = juce::Drawable::createFromImageData (productData, productSize);
    // The child list does not own the drawable; the unique_ptr member does.
    addLogo (productLogo.get());

    makerLogo = juce::Drawable::createFromImageData (makerData, makerSize);
    addLogo (makerLogo.get());
}

Logos::~Logos() = default;

//==============================================================================
void Logos::paint (juce::Graphics&)
{
    // The logos are child components and draw themselves.
}

void Logos::resized()
{
    const auto h = getHeight();
    const auto gap          = juce::roundToInt (h * 0.05);
    const auto productSpace = juce::roundToInt (h * 0.5);
    const auto productInset = juce::roundToInt (h * 0.1);
    const auto makerSpace   = juce::roundToInt (h * 0.3);

    // At a height of 200, the gap is 10, the product band 100 with an inset of 20, and the maker
    // band 60. Both logos thus get 60 pixels of height, with 20 left over below.
    auto area = getLocalBounds().reduced (gap);
    fitLogo (productLogo.get(), area.removeFromTop (productSpace).reduced (productInset));
    fitLogo (makerLogo.get(), area.removeFromTop (makerSpace));
}

//==============================================================================
void Logos::addLogo (juce::Drawable* logo)
{
    if (logo != nullptr)
        addAndMakeVisible (logo);
}

void Logos::fitLogo (juce::Drawable* logo, juce::Rectangle<int> area)
{
    // An empty area leaves the logo where it was.
    if (logo != nullptr)
        logo->setTransformToFit (area.toFloat(), juce::RectanglePlacement::centred);
}

// The framework declares its X11 window system only along with Xlib's headers.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include <juce_gui_basics/juce_gui_basics.h>

#include "WindowManagerAtoms.h"

#if JUCE_LINUX || JUCE_BSD

//==============================================================================
void WindowManagerAtoms::createMissing()
{
    using Atoms = juce::XWindowSystemUtilities::Atoms;

    auto* windowSystem = juce::XWindowSystem::getInstance();
    auto* display = windowSystem->getDisplay();

    if (display == nullptr)
        return;

    const auto& atoms = windowSystem->getAtoms();

    const auto isComplete = [&atoms]
    {
        return atoms.protocols != None && atoms.state != None && atoms.changeState != None
            && std::all_of (std::begin (atoms.protocolList), std::end (atoms.protocolList), [] (Atom a) { return a != None; });
    };

    if (isComplete())
        return;

    // The ones the framework looks up with only_if_exists and then names in its window requests.
    for (const auto* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING",
                              "WM_CHANGE_STATE", "WM_STATE" })
        Atoms::getCreating (display, name);

    // The framework keeps its first look-up and offers no way to repeat it.
    const_cast<Atoms&> (atoms) = Atoms (display);
}

#else

void WindowManagerAtoms::createMissing() {}

#endif

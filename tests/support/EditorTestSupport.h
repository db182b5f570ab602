#pragma once

#include <gtest/gtest.h>

#include "QuenwirthAudioProcessor.h"
#include "QuenwirthAudioProcessorEditor.h"

/**
    An editor opened on its own processor as a host opens it (createEditorIfNeeded,
    so the processor reports it as its active editor), with its children found
    by their stacking order.
*/
namespace EditorTest
{
    /** Stacking order of the editor's children, bottom to top. */
    enum ChildIndex
    {
        filterIndex, logosIndex,
        attackIndex, sustainIndex, speedIndex, dryIndex, wetIndex, gainIndex,
        clipIndex, overlayIndex, preferencesIndex,
        numChildren
    };

    struct OpenEditor
    {
        explicit OpenEditor (QuenwirthAudioProcessor& p)
            : processor (p),
              editor (dynamic_cast<QuenwirthAudioProcessorEditor*> (p.createEditorIfNeeded()))
        {
        }

        ~OpenEditor()
        {
            close();
        }

        void close()
        {
            editor.reset();
        }

        template <typename ComponentType>
        ComponentType& child (int index) const
        {
            auto* c = dynamic_cast<ComponentType*> (editor->getChildComponent (index));
            jassert (c != nullptr);
            return *c;
        }

        Filter& filter() const                                       { return child<Filter> (filterIndex); }
        Logos& logos() const                                         { return child<Logos> (logosIndex); }
        Knob& knob (int index) const                                 { return child<Knob> (index); }
        juce::TextButton& clipButton() const                         { return child<juce::TextButton> (clipIndex); }
        QuenwirthAudioProcessorEditor::TextOverlay& overlay() const  { return child<QuenwirthAudioProcessorEditor::TextOverlay> (overlayIndex); }
        Preferences& preferences() const                             { return child<Preferences> (preferencesIndex); }

        QuenwirthAudioProcessor& processor;
        std::unique_ptr<QuenwirthAudioProcessorEditor> editor;
    };

    /** The value the processor's parameter holds, in its own units. */
    inline float valueOf (QuenwirthAudioProcessor& p, const juce::String& id)
    {
        return p.parameters.getRawParameterValue (id)->load();
    }

    /** Sets a parameter in its own units, as host automation does. */
    inline void setFromHost (QuenwirthAudioProcessor& p, const juce::String& id, float value)
    {
        auto* parameter = p.parameters.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }
}

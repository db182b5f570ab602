#pragma once

#include "VstModule.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

//==============================================================================
/**
    One effect instance made from a VstModule, driven as a DAW drives it.

    Every call checks that the effect is open and copes with whatever the
    plug-in answers: text comes back through generous, zeroed buffers and is
    always terminated, a chunk is copied out at once, a missing rectangle is
    reported as such. Indices are passed to the plug-in as given, so a test can
    see how the plug-in handles odd ones.

    What the plug-in tells the host through its callback (automation, resize
    requests, changed I/O) is recorded; the records may be read from any thread.
*/
class VstEffect
{
public:
    struct AutomationEvent
    {
        int index;
        float value;
    };

    struct Size
    {
        int width, height;
    };

    /** The module must stay loaded while the effect is open. */
    explicit VstEffect (const VstModule& moduleToUse);
    ~VstEffect();

    VstEffect (const VstEffect&) = delete;
    VstEffect& operator= (const VstEffect&) = delete;

    //==============================================================================
    /** Calls the module's entry with this host's callback, then effOpen.
        On failure returns false and getLastError() says why.
    */
    bool open();

    /** Closes the editor if open, suspends, then effClose. The effect is gone afterwards. */
    void close();

    bool isOpen() const noexcept                        { return effect != nullptr; }
    AEffect* getAEffect() const noexcept                { return effect; }
    const std::string& getLastError() const noexcept    { return lastError; }

    /** Sends any opcode; 0 when the effect is not open. */
    VstIntPtr dispatch (int opcode, int index = 0, VstIntPtr value = 0, void* ptr = nullptr, float opt = 0.0f) const;

    //==============================================================================
    int getMagic() const noexcept;
    std::string getEffectName() const;
    std::string getVendorString() const;
    std::string getProductString() const;
    int getVendorVersion() const;
    int getVersion() const noexcept;
    int getUniqueId() const noexcept;
    int getCategory() const;
    int getFlags() const noexcept;
    bool hasFlag (int flag) const noexcept;
    int getVstVersion() const;

    /** effCanDo: 1 yes, -1 no, 0 don't know. A null query is not sent and answers 0. */
    int canDo (const char* query) const;

    //==============================================================================
    int getNumPrograms() const noexcept;
    int getProgram() const;
    void setProgram (int program) const;
    std::string getProgramName() const;

    /** effGetProgramNameIndexed; nothing when the plug-in says it has no such program. */
    std::optional<std::string> getProgramNameIndexed (int program) const;

    //==============================================================================
    int getNumParameters() const noexcept;
    std::string getParameterName (int index) const;
    std::string getParameterLabel (int index) const;
    std::string getParameterDisplay (int index) const;
    float getParameter (int index) const;
    void setParameter (int index, float normalisedValue) const;

    /** effString2Parameter: the plug-in parses the text in the parameter's own units.
        Returns what the plug-in answered (true when it took the text). A null text is passed on.
    */
    bool setParameterFromText (int index, const char* text) const;
    bool setParameterFromText (int index, const std::string& text) const;

    /** The index of the parameter with this name, or -1. */
    int findParameter (const std::string& name) const;

    //==============================================================================
    int getNumInputs() const noexcept;
    int getNumOutputs() const noexcept;
    int getInitialDelay() const noexcept;
    int getTailSize() const;

    void setSampleRate (double newSampleRate);
    void setBlockSize (int newBlockSize);
    double getSampleRate() const noexcept               { return sampleRate.load(); }
    int getBlockSize() const noexcept                   { return blockSize.load(); }

    /** effMainsChanged 1 and 0. */
    void resume();
    void suspend();
    bool isResumed() const noexcept                     { return resumed; }

    /** Processes numSamples from getNumInputs() input channels into getNumOutputs() outputs.
        Uses processReplacing, or clears the outputs and accumulates into them when the
        plug-in only has the old process call.
    */
    void processReplacing (float** inputs, float** outputs, int numSamples) const;

    /** Returns what the plug-in answered. */
    bool setBypass (bool shouldBeBypassed) const;

    //==============================================================================
    /** effGetChunk: a copy of the plug-in's chunk; empty if it gave none.
        isPreset asks for the current program only (index 1), otherwise the bank (index 0).
    */
    std::vector<uint8_t> getChunk (bool isPreset = false) const;

    /** effSetChunk; an empty chunk is passed on with a null pointer. */
    void setChunk (const void* data, size_t numBytes, bool isPreset = false) const;
    void setChunk (const std::vector<uint8_t>& chunk, bool isPreset = false) const;

    //==============================================================================
    /** effEditGetRect; nothing when the plug-in has no editor or gives no rectangle. */
    std::optional<Size> getEditorRect() const;

    /** effEditOpen with the native parent window (an X11 Window id on Linux). */
    bool openEditor (uintptr_t parentWindow);
    void idleEditor() const;
    void closeEditor();
    bool isEditorOpen() const noexcept                  { return editorOpen; }

    /** Called on the plug-in's thread when it asks for a new editor size; returns
        whether the host resized its window.
    */
    std::function<bool (int width, int height)> onSizeWindow;

    //==============================================================================
    std::vector<AutomationEvent> getAutomationEvents() const;
    void clearAutomationEvents();
    std::vector<Size> getSizeRequests() const;
    int getNumIoChanged() const noexcept                { return numIoChanged.load(); }
    int getNumUpdateDisplay() const noexcept            { return numUpdateDisplay.load(); }

    //==============================================================================
    static constexpr const char* hostVendor = "Quenwirth";
    static constexpr const char* hostProduct = "quenwirth-host";
    static constexpr int hostVersion = 1;

private:
    //==============================================================================
    static VstIntPtr hostCallback (AEffect*, int opcode, int index, VstIntPtr value, void* ptr, float opt);
    VstIntPtr handleCallback (int opcode, int index, VstIntPtr value, void* ptr, float opt);
    std::string getText (int opcode, int index = 0) const;

    const VstModule& module;
    AEffect* effect = nullptr;
    std::string lastError;
    std::atomic<double> sampleRate { 44100.0 };
    std::atomic<int> blockSize { 512 };
    bool resumed = false;
    bool editorOpen = false;

    mutable std::mutex recordLock;
    std::vector<AutomationEvent> automationEvents;
    std::vector<Size> sizeRequests;
    std::atomic<int> numIoChanged { 0 }, numUpdateDisplay { 0 };
};

/*
 * Hosts one effect: open() obtains the AEffect from the module's entry point, the other calls
 * reach the plug-in mainly through dispatch(), and close() winds everything down. In the other
 * direction the plug-in calls the static hostCallback(), which finds the object through
 * AEffect::user and passes the call to handleCallback(). Callbacks can arrive in the middle of a
 * host call or from another thread, so the values they read or record are atomics or guarded by
 * recordLock. The plain members effect, resumed and editorOpen have no such guard.
 */
#include "VstEffect.h"

#include <algorithm>
#include <cstring>

//==============================================================================
namespace
{
    // The callback reaches the host object through AEffect::user, the field the
    // interface leaves to the host. While the entry point runs there is no AEffect
    // yet, so the effect being opened is kept here; opening is serialised.
    std::atomic<VstEffect*> effectBeingOpened { nullptr };
    std::mutex openLock;

    // More than any plug-in writes into the text buffers it is given.
    constexpr size_t textBufferSize = 512;

    // A chunk larger than this is taken for a bad answer.
    constexpr VstIntPtr maxChunkSize = VstIntPtr (1) << 30;

    // Writes at most capacity bytes including the terminator, so with 64 a long text is cut after
    // 63 characters. The capacity must be at least 1: with 0 the subtraction would wrap round to a
    // huge length.
    void copyText (void* destination, const char* text, size_t capacity)
    {
        if (destination == nullptr)
            return;

        auto* out = static_cast<char*> (destination);
        const auto length = std::min (std::strlen (text), capacity - 1);
        std::memcpy (out, text, length);
        out[length] = 0;
    }
}

//==============================================================================
VstEffect::VstEffect (const VstModule& moduleToUse)
    : module (moduleToUse)
{
}

VstEffect::~VstEffect()
{
    close();
}

bool VstEffect::open()
{
    // Reopening ends the previous instance first. The null check after the entry call depends on
    // this, because a leftover pointer would pass for a newly made effect.
    close();
    lastError.clear();

    if (! module.isLoaded())
    {
        lastError = "module not loaded";
        return false;
    }

    {
        // There is one effectBeingOpened slot for the whole process, so the lock covers the entry
        // call from setting the slot to clearing it. Two effects opening at once would otherwise
        // receive each other's callbacks.
        const std::lock_guard<std::mutex> lock (openLock);
        effectBeingOpened = this;

        auto* created = module.getEntryPoint() (&VstEffect::hostCallback);

        // The magic number is checked before anything is written into the structure, so a foreign
        // object is left untouched and effect stays null.
        if (created != nullptr && created->magic == kEffectMagic)
        {
            // From here on callbacks carrying this AEffect find their host without the slot.
            created->user = this;
            effect = created;
        }

        effectBeingOpened = nullptr;

        if (effect == nullptr)
        {
            lastError = created == nullptr ? "the entry point returned no effect"
                                           : "the entry point returned an effect with a wrong magic number";
            return false;
        }
    }

    // Sent after the lock is released and with both effect and user set, so callbacks made while
    // the plug-in handles effOpen are answered in full, its unique ID included. The plug-in's
    // answer is not looked at.
    dispatch (effOpen);
    return true;
}

// The order matters: the editor and the processing state are ended while the plug-in still exists,
// and effect is cleared last because dispatch() sends nothing without it. A second call returns at
// once, which lets both the destructor and open() call this freely.
void VstEffect::close()
{
    if (effect == nullptr)
        return;

    if (editorOpen)
        closeEditor();

    if (resumed)
        suspend();

    dispatch (effClose);
    effect = nullptr;
}

// The single gate to the plug-in's dispatcher. With no effect open it answers 0, so the callers
// that only forward an opcode need no check of their own.
VstIntPtr VstEffect::dispatch (int opcode, int index, VstIntPtr value, void* ptr, float opt) const
{
    if (effect == nullptr || effect->dispatcher == nullptr)
        return 0;

    return effect->dispatcher (effect, opcode, index, value, ptr, opt);
}

// The plug-in's return value is ignored; only the buffer counts. As it starts zeroed, a plug-in
// that writes nothing yields an empty string, and the forced last zero keeps the conversion inside
// the buffer.
std::string VstEffect::getText (int opcode, int index) const
{
    char buffer[textBufferSize] = {};
    dispatch (opcode, index, 0, buffer, 0.0f);
    buffer[textBufferSize - 1] = 0;
    return buffer;
}

//==============================================================================
int VstEffect::getMagic() const noexcept                { return effect != nullptr ? effect->magic : 0; }
std::string VstEffect::getEffectName() const            { return getText (effGetEffectName); }
std::string VstEffect::getVendorString() const          { return getText (effGetVendorString); }
std::string VstEffect::getProductString() const         { return getText (effGetProductString); }
int VstEffect::getVendorVersion() const                 { return (int) dispatch (effGetVendorVersion); }
int VstEffect::getVersion() const noexcept              { return effect != nullptr ? effect->version : 0; }
int VstEffect::getUniqueId() const noexcept             { return effect != nullptr ? effect->uniqueID : 0; }
int VstEffect::getCategory() const                      { return (int) dispatch (effGetPlugCategory); }
int VstEffect::getFlags() const noexcept                { return effect != nullptr ? (int) effect->flags : 0; }
// With several bits in flag, one match is enough. A closed effect has flags 0 and so matches none.
bool VstEffect::hasFlag (int flag) const noexcept       { return (getFlags() & flag) != 0; }
int VstEffect::getVstVersion() const                    { return (int) dispatch (effGetVstVersion); }

int VstEffect::canDo (const char* query) const
{
    if (query == nullptr)
        return 0;

    return (int) dispatch (effCanDo, 0, 0, const_cast<char*> (query));
}

//==============================================================================
int VstEffect::getNumPrograms() const noexcept          { return effect != nullptr ? effect->numPrograms : 0; }
int VstEffect::getProgram() const                       { return (int) dispatch (effGetProgram); }
void VstEffect::setProgram (int program) const          { dispatch (effSetProgram, 0, program); }
std::string VstEffect::getProgramName() const           { return getText (effGetProgramName); }

// Unlike getText(), this looks at the plug-in's answer, which separates a program with an empty
// name (an empty string) from a program that does not exist (no value).
std::optional<std::string> VstEffect::getProgramNameIndexed (int program) const
{
    char buffer[textBufferSize] = {};

    if (dispatch (effGetProgramNameIndexed, program, 0, buffer) == 0)
        return {};

    buffer[textBufferSize - 1] = 0;
    return std::string (buffer);
}

//==============================================================================
int VstEffect::getNumParameters() const noexcept        { return effect != nullptr ? effect->numParams : 0; }
std::string VstEffect::getParameterName (int index) const    { return getText (effGetParamName, index); }
std::string VstEffect::getParameterLabel (int index) const   { return getText (effGetParamLabel, index); }
std::string VstEffect::getParameterDisplay (int index) const { return getText (effGetParamDisplay, index); }

// Parameter values travel through their own function pointers in AEffect, not through the
// dispatcher, so the null checks are repeated here and in setParameter().
float VstEffect::getParameter (int index) const
{
    if (effect == nullptr || effect->getParameter == nullptr)
        return 0.0f;

    return effect->getParameter (effect, index);
}

void VstEffect::setParameter (int index, float normalisedValue) const
{
    if (effect != nullptr && effect->setParameter != nullptr)
        effect->setParameter (effect, index, normalisedValue);
}

bool VstEffect::setParameterFromText (int index, const char* text) const
{
    return dispatch (effString2Parameter, index, 0, const_cast<char*> (text)) != 0;
}

bool VstEffect::setParameterFromText (int index, const std::string& text) const
{
    return setParameterFromText (index, text.c_str());
}

// Asks the plug-in for one name after another and compares exactly, case included. If two
// parameters share a name, the lower index wins.
int VstEffect::findParameter (const std::string& name) const
{
    for (int i = 0; i < getNumParameters(); ++i)
        if (getParameterName (i) == name)
            return i;

    return -1;
}

//==============================================================================
int VstEffect::getNumInputs() const noexcept            { return effect != nullptr ? effect->numInputs : 0; }
int VstEffect::getNumOutputs() const noexcept           { return effect != nullptr ? effect->numOutputs : 0; }
int VstEffect::getInitialDelay() const noexcept         { return effect != nullptr ? effect->initialDelay : 0; }
int VstEffect::getTailSize() const                      { return (int) dispatch (VstAbi::effectGetTailSize); }

void VstEffect::setSampleRate (double newSampleRate)
{
    // Stored before the plug-in is told, so if it asks for the rate while handling the opcode it
    // already gets the new one. A rate set while closed is only stored; open() does not send it.
    // The same holds for setBlockSize().
    sampleRate = newSampleRate;
    dispatch (effSetSampleRate, 0, 0, nullptr, (float) newSampleRate);
}

void VstEffect::setBlockSize (int newBlockSize)
{
    blockSize = newBlockSize;
    dispatch (effSetBlockSize, 0, newBlockSize);
}

void VstEffect::resume()
{
    if (effect == nullptr)
        return;

    dispatch (effMainsChanged, 0, 1);
    // close() reads this flag to decide whether effMainsChanged 0 is still due.
    resumed = true;
}

void VstEffect::suspend()
{
    if (effect == nullptr)
        return;

    dispatch (effMainsChanged, 0, 0);
    resumed = false;
}

// The arrays must hold as many channel pointers as the effect reports, with numSamples floats
// behind each one in use. Zero or negative lengths return before the plug-in is called.
void VstEffect::processReplacing (float** inputs, float** outputs, int numSamples) const
{
    if (effect == nullptr || numSamples <= 0)
        return;

    // Both the flag and the pointer are required; if either is missing, the accumulating call
    // below is used.
    if (hasFlag (effFlagsCanReplacing) && effect->processReplacing != nullptr)
    {
        effect->processReplacing (effect, inputs, outputs, numSamples);
        return;
    }

    // The old process call adds to what the buffers hold. Without clearing, a leftover 0.5 and a
    // new 0.25 would come out as 0.75. Null output channels are skipped here, though the array is
    // passed on as it is.
    for (int channel = 0; channel < getNumOutputs(); ++channel)
        if (outputs[channel] != nullptr)
            std::fill (outputs[channel], outputs[channel] + numSamples, 0.0f);

    if (effect->process != nullptr)
        effect->process (effect, inputs, outputs, numSamples);
}

bool VstEffect::setBypass (bool shouldBeBypassed) const
{
    return dispatch (VstAbi::effectSetBypass, 0, shouldBeBypassed ? 1 : 0) != 0;
}

//==============================================================================
std::vector<uint8_t> VstEffect::getChunk (bool isPreset) const
{
    void* data = nullptr;
    // The plug-in stores the address of its own memory in data and answers with the size. Null
    // data, a size of 0 or less, or one above 1073741824 bytes gives an empty vector; exactly that
    // size is still accepted.
    const auto size = dispatch (effGetChunk, isPreset ? 1 : 0, 0, &data);

    if (data == nullptr || size <= 0 || size > maxChunkSize)
        return {};

    const auto* bytes = static_cast<const uint8_t*> (data);
    // Copied because the memory belongs to the plug-in, which may reuse or free it later.
    return std::vector<uint8_t> (bytes, bytes + size);
}

void VstEffect::setChunk (const void* data, size_t numBytes, bool isPreset) const
{
    // The size decides, not the pointer: data() of an empty vector need not be null, so null is
    // sent explicitly.
    dispatch (effSetChunk, isPreset ? 1 : 0, (VstIntPtr) numBytes,
              numBytes > 0 ? const_cast<void*> (data) : nullptr);
}

void VstEffect::setChunk (const std::vector<uint8_t>& chunk, bool isPreset) const
{
    setChunk (chunk.data(), chunk.size(), isPreset);
}

//==============================================================================
std::optional<VstEffect::Size> VstEffect::getEditorRect() const
{
    if (effect == nullptr)
        return {};

    ERect* rect = nullptr;
    // The plug-in is given the address of rect and points it at a rectangle of its own, so nothing
    // is freed here.
    dispatch (effEditGetRect, 0, 0, &rect);

    if (rect == nullptr)
        return {};

    // Edges become a size: left 10 and right 410 give width 400. An empty or inverted rectangle
    // counts as none.
    const Size size { rect->right - rect->left, rect->bottom - rect->top };

    if (size.width <= 0 || size.height <= 0)
        return {};

    return size;
}

bool VstEffect::openEditor (uintptr_t parentWindow)
{
    if (effect == nullptr || ! hasFlag (effFlagsHasEditor))
        return false;

    dispatch (effEditOpen, 0, 0, reinterpret_cast<void*> (parentWindow));
    // Set once the opcode has been sent, whatever the plug-in answered. idleEditor() and
    // closeEditor() send nothing until this is true.
    editorOpen = true;
    return true;
}

void VstEffect::idleEditor() const
{
    if (editorOpen)
        dispatch (effEditIdle);
}

void VstEffect::closeEditor()
{
    if (! editorOpen)
        return;

    dispatch (effEditClose);
    editorOpen = false;
}

//==============================================================================
std::vector<VstEffect::AutomationEvent> VstEffect::getAutomationEvents() const
{
    // The copy is made under the lock, so the caller can go through it while the plug-in keeps
    // adding events.
    const std::lock_guard<std::mutex> lock (recordLock);
    return automationEvents;
}

void VstEffect::clearAutomationEvents()
{
    const std::lock_guard<std::mutex> lock (recordLock);
    automationEvents.clear();
}

std::vector<VstEffect::Size> VstEffect::getSizeRequests() const
{
    const std::lock_guard<std::mutex> lock (recordLock);
    return sizeRequests;
}

//==============================================================================
VstIntPtr VstEffect::hostCallback (AEffect* callingEffect, int opcode, int index, VstIntPtr value, void* ptr, float opt)
{
    // Static because the plug-in holds a plain function pointer with no object attached. A null
    // effect or an unset user field means the entry point is still running, and then the slot
    // filled by open() names the host.
    auto* host = (callingEffect != nullptr && callingEffect->user != nullptr)
                    ? static_cast<VstEffect*> (callingEffect->user)
                    : effectBeingOpened.load();

    // Answered before the host lookup, as the version does not depend on any instance.
    if (opcode == audioMasterVersion)
        return kVstVersion;

    if (host == nullptr)
        return 0;

    return host->handleCallback (opcode, index, value, ptr, opt);
}

// The opcodes with two forms are compared with if statements, since the placeholders come from
// functions and a case label needs a constant.
VstIntPtr VstEffect::handleCallback (int opcode, int index, VstIntPtr value, void* ptr, float opt)
{
    if (opcode == VstAbi::hostIoChanged || opcode == VstAbi::placeholderIoChanged())
    {
        ++numIoChanged;
        return 1;
    }

    if (opcode == VstAbi::hostUpdateDisplay || opcode == VstAbi::placeholderUpdateDisplay())
    {
        ++numUpdateDisplay;
        return 1;
    }

    if (opcode == VstAbi::hostIdle || opcode == VstAbi::placeholderIdle())
        return 0;

    switch (opcode)
    {
        case audioMasterAutomate:
        {
            const std::lock_guard<std::mutex> lock (recordLock);
            automationEvents.push_back ({ index, opt });
            return 0;
        }

        // While the entry point runs, effect is still null and the answer is 0.
        case audioMasterCurrentId:      return effect != nullptr ? effect->uniqueID : 0;
        // The fraction is dropped: 44100.5 would be reported as 44100.
        case audioMasterGetSampleRate:  return (VstIntPtr) sampleRate.load();
        case audioMasterGetBlockSize:   return (VstIntPtr) blockSize.load();

        case audioMasterSizeWindow:
        {
            {
                // The inner block releases recordLock before onSizeWindow runs. A handler that
                // calls getSizeRequests() would otherwise lock the same mutex twice and hang.
                const std::lock_guard<std::mutex> lock (recordLock);
                sizeRequests.push_back ({ index, (int) value });
            }

            // Without a handler the request is still recorded, but the plug-in is told 0, not
            // resized.
            return (onSizeWindow != nullptr && onSizeWindow (index, (int) value)) ? 1 : 0;
        }

        case audioMasterGetVendorString:    copyText (ptr, hostVendor, 64);  return 1;
        case audioMasterGetProductString:   copyText (ptr, hostProduct, 64); return 1;
        case audioMasterGetVendorVersion:   return hostVersion;

        case audioMasterCanDo:
            // Only this exact query gets a yes; a null pointer or any other text gets 0.
            return (ptr != nullptr && std::strcmp (static_cast<const char*> (ptr), "sizeWindow") == 0) ? 1 : 0;

        default:
            return 0;
    }
}

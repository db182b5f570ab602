// Feeds arbitrary bytes to one processor's state restore, made on a thread with a small stack
// as hosts give their workers, and checks what a host relies on: a chunk is restored exactly
// when a rule of the fuzzer's own says it must be (the framework's layout, and well-formed XML
// of at most 16 levels with a "PARAMS" root, judged here without the plug-in's code); a
// refused chunk changes nothing; every parameter stays inside its range; the next saved chunk
// is sound, holds values in range and gives another instance that restores it the same
// values; and processing afterwards gives finite samples.

#include "ProcessorProbe.h"
#include "SmallStackThread.h"

#include <juce_events/juce_events.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <limits>
#include <set>
#include <string>

namespace
{

// Lives through all inputs of the process. `processor` takes the fuzzed bytes and renders audio,
// while `other` only restores what `processor` has saved, so it is never prepared for playing.
struct Session
{
    Session()
    {
        // The block size here must match the 64 samples of `buffer`, which is passed whole to
        // `processBlock`.
        processor.prepareToPlay (44100.0, 64);
    }

    // Must stay the first member: members are constructed in the order of declaration, and both
    // processors need the framework to be running already.
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    QuenwirthAudioProcessor processor;
    QuenwirthAudioProcessor other;
    juce::AudioBuffer<float> buffer { 2, 64 };
    juce::MidiBuffer midi;
};

Session& session()
{
    // Never destroyed: the framework's singletons must outlive every run.
    static auto* s = new Session();
    return *s;
}

// Aborting turns a broken rule into a crash, which is how the fuzzing engine notices an input and
// keeps it. Since this never returns, callers may use a pointer right after checking it.
[[noreturn]] void fail (const juce::String& what)
{
    std::fprintf (stderr, "state invariant broken: %s\n", what.toRawUTF8());
    std::abort();
}

juce::MemoryBlock save (juce::AudioProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

//==============================================================================
/** The fuzzer's own reading of XML 1.0, on code points: a document without a document type,
    ASCII names, no processing instruction inside the root, at most maximumDepth levels. */
class ReferenceXml
{
public:
    static constexpr int maximumDepth = 16;

    // Strict UTF-8 decoding that appends to `text`. On false, `text` may hold the part decoded so
    // far, so it must not be used.
    static bool decode (const uint8_t* bytes, size_t size, std::u32string& text)
    {
        for (size_t i = 0; i < size;)
        {
            const auto lead = bytes[i];
            // The top bits of the lead byte give the sequence length: 0xE2 >> 4 is 14, so three
            // bytes. A continuation byte such as 0x82, or anything from 0xF8 up, matches no
            // pattern and gives 0.
            const auto length = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : (lead >> 3) == 30 ? 4 : 0;

            // Also keeps the loop below from reading beyond the input when the last sequence is
            // cut short.
            if (length == 0 || i + (size_t) length > size)
                return false;

            // The mask keeps the payload bits of the lead byte, 0x0f for three bytes. E2 82 AC
            // starts as 2, becomes 0x82 after the second byte and 0x20AC after the third.
            char32_t code = length == 1 ? lead : (char32_t) (lead & (0x7f >> length));

            for (int k = 1; k < length; ++k)
            {
                if ((bytes[i + (size_t) k] & 0xc0) != 0x80)
                    return false;

                code = (code << 6) | (bytes[i + (size_t) k] & 0x3f);
            }

            // Smallest code point that needs each length, indexed by length. It refuses overlong
            // forms: C0 AF decodes to 0x2F, which is below 0x80 and should have been one byte.
            const char32_t shortest[] = { 0, 0, 0x80, 0x800, 0x10000 };

            if (code < shortest[length] || ! isChar (code))
                return false;

            text.push_back (code);
            i += (size_t) length;
        }

        return true;
    }

    // Keeps a reference, so the text must outlive the reader. The position is never reset, so one
    // object reads one document.
    explicit ReferenceXml (const std::u32string& t) : text (t) {}

    /** Whether the whole text is one such document; its root's name when it is. */
    bool document (std::u32string& rootName)
    {
        // If this fails, the root may still be read, but `failed` stays set and the last test
        // refuses the document. That test also refuses text left over after the root.
        misc();

        if (! element (1, rootName))
            return false;

        misc();
        return at == text.size() && ! failed;
    }

private:
    // Leaves out surrogates, 0xFFFE, 0xFFFF and most control characters. It is applied to decoded
    // text and to numeric references alike, so `&#0;` is no way round it.
    static bool isChar (char32_t c)
    {
        return c == 9 || c == 10 || c == 13 || (c >= 0x20 && c < 0xd800) || (c >= 0xe000 && c < 0xfffe) || (c >= 0x10000 && c < 0x110000);
    }

    static bool isNameStart (char32_t c)  { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':'; }
    static bool isNameChar (char32_t c)   { return isNameStart (c) || (c >= '0' && c <= '9') || c == '-' || c == '.'; }
    static bool isSpace (char32_t c)      { return c == ' ' || c == 9 || c == 10 || c == 13; }

    bool lookingAt (const char* s) const
    {
        for (size_t k = 0; s[k] != 0; ++k)
            if (at + k >= text.size() || text[at + k] != (char32_t) (unsigned char) s[k])
                return false;

        return true;
    }

    // Moves only on a full match, so callers can try one alternative after another from the same
    // position.
    bool take (const char* s)
    {
        if (! lookingAt (s))
            return false;

        at += std::char_traits<char>::length (s);
        return true;
    }

    // The result says whether there was at least one space; callers for which spaces are optional
    // ignore it.
    bool spaces()
    {
        const auto start = at;

        while (at < text.size() && isSpace (text[at]))
            ++at;

        return at > start;
    }

    bool name (std::u32string& result)
    {
        if (at >= text.size() || ! isNameStart (text[at]))
            return false;

        const auto start = at;

        while (at < text.size() && isNameChar (text[at]))
            ++at;

        result = text.substr (start, at - start);
        return true;
    }

    /** Moves past the next occurrence of the terminator. */
    bool until (const char* terminator)
    {
        while (at < text.size())
        {
            if (take (terminator))
                return true;

            ++at;
        }

        return false;
    }

    // Comment ::= '<!--' ((Char - '-') | ('-' (Char - '-')))* '-->'
    bool comment()
    {
        while (at < text.size())
        {
            // Two hyphens may only be the start of the end mark, so both `a--b-->` and `a--->` are
            // refused.
            if (lookingAt ("--"))
                return take ("-->");

            ++at;
        }

        return false;
    }

    // PI ::= '<?' Name (S Char*)? '?>'
    bool instruction()
    {
        std::u32string target;

        if (! name (target))
            return false;

        // Anything after the target must be set off by a space: `<?a?>` and `<?a b?>` pass,
        // `<?a?b?>` does not.
        return take ("?>") || (spaces() && until ("?>"));
    }

    // Skips spaces, comments and instructions outside the root, in any number. An XML declaration
    // has no case of its own and is read as an instruction. Finding nothing is no error; a
    // malformed item is reported through `failed`.
    void misc()
    {
        for (;;)
        {
            spaces();

            if (take ("<!--"))
                failed = failed || ! comment();
            else if (take ("<?"))
                failed = failed || ! instruction();
            else
                return;

            if (failed)
                return;
        }
    }

    // Called with the `&` already taken. Without a document type no further entities can be
    // declared, so the five predefined names are the only ones accepted.
    bool reference()
    {
        if (take ("amp;") || take ("lt;") || take ("gt;") || take ("quot;") || take ("apos;"))
            return true;

        if (! take ("#"))
            return false;

        const auto base = take ("x") ? 16u : 10u;
        uint64_t code = 0;
        size_t digits = 0;

        for (; at < text.size(); ++at, ++digits)
        {
            const auto c = text[at];
            const auto digit = (c >= '0' && c <= '9') ? (int) (c - '0')
                             : (base == 16 && c >= 'a' && c <= 'f') ? (int) (c - 'a' + 10)
                             : (base == 16 && c >= 'A' && c <= 'F') ? (int) (c - 'A' + 10) : -1;

            if (digit < 0)
                break;

            // The cap stops a long run of digits from wrapping round to a valid character; the
            // capped value itself is refused by `isChar`. For `&#x41;` the code goes 4, then 4 *
            // 16 + 1 = 65.
            code = std::min<uint64_t> (code * base + (uint64_t) digit, 0x7fffffff);
        }

        return digits > 0 && take (";") && isChar ((char32_t) code);
    }

    bool attributeValue()
    {
        if (at >= text.size() || (text[at] != '"' && text[at] != '\''))
            return false;

        const auto quote = text[at++];

        for (;;)
        {
            // A bare `<` is refused even inside quotes, whereas the other kind of quote passes as
            // an ordinary character.
            if (at >= text.size() || text[at] == '<')
                return false;

            const auto c = text[at++];

            if (c == quote)
                return true;

            if (c == '&' && ! reference())
                return false;
        }
    }

    bool element (int depth, std::u32string& tag)
    {
        // The root is depth 1, so a 17th level is refused before any of it is read, which also
        // bounds this function's recursion.
        if (depth > maximumDepth || ! take ("<") || ! name (tag))
            return false;

        std::set<std::u32string> attributes;

        for (;;)
        {
            // Remembered because a space is required before an attribute but not before the tag's
            // end: `<a b="1"c="2">` is refused, `<a b="1">` is not.
            const auto spaced = spaces();

            if (take ("/>"))
                return true;

            if (take (">"))
                break;

            std::u32string attribute;

            // `insert` reports whether the name was new, so a repeated attribute makes the
            // document malformed.
            if (! spaced || ! name (attribute) || ! attributes.insert (attribute).second)
                return false;

            spaces();

            if (! take ("="))
                return false;

            spaces();

            if (! attributeValue())
                return false;
        }

        // content, then the end tag of the same name
        for (;;)
        {
            if (at >= text.size())
                return false;

            // The order of these branches matters: end tag, comment and CDATA all begin with `<`
            // and must be tried before the child element. An instruction inside the root ends up
            // in the child branch and fails there, as `?` cannot start a name.
            if (take ("</"))
            {
                std::u32string closing;

                if (! name (closing) || closing != tag)
                    return false;

                spaces();
                return take (">");
            }

            if (take ("<!--"))
            {
                if (! comment())
                    return false;
            }
            else if (take ("<![CDATA["))
            {
                if (! until ("]]>"))
                    return false;
            }
            else if (lookingAt ("<"))
            {
                std::u32string child;

                if (! element (depth + 1, child))
                    return false;
            }
            else if (take ("&"))
            {
                if (! reference())
                    return false;
            }
            else
            {
                // Not allowed in plain text; the end of a CDATA section never gets here because
                // `until` has taken it.
                if (lookingAt ("]]>"))
                    return false;

                ++at;
            }
        }
    }

    const std::u32string& text;
    size_t at = 0;
    bool failed = false;
};

/** Whether a restore must take these bytes: the framework's chunk layout with text that the
    fuzzer's own reading passes and whose root is "PARAMS" in any case. */
bool mustBeRestored (const uint8_t* data, size_t size)
{
    if (size <= 8 || juce::ByteOrder::littleEndianInt (data) != 0x21324356)
        return false;

    // Read as signed, so a length with the top bit set counts as negative and is refused.
    const auto length = (int32_t) juce::ByteOrder::littleEndianInt (data + 4);

    if (length <= 0)
        return false;

    // A length beyond the data is cut, not refused: 20 bytes claiming 100 give 12 bytes of text.
    // The text then ends at its first zero byte, if it has one.
    auto textSize = std::min ((size_t) length, size - 8);
    const auto* text = data + 8;
    textSize = (size_t) (std::find (text, text + textSize, 0) - text);

    std::u32string decoded, root;

    if (! ReferenceXml::decode (text, textSize, decoded) || ! ReferenceXml (decoded).document (root))
        return false;

    std::u32string upper;

    for (auto c : root)
        upper.push_back (c >= 'a' && c <= 'z' ? c - 32 : c);

    return upper == U"PARAMS";
}

/** The values the parameter state holds, which is what it saves. */
std::vector<float> stateValues (QuenwirthAudioProcessor& processor)
{
    std::vector<float> values;

    // Keeps the processor's parameter order, so the lists of two instances can be compared item by
    // item.
    for (auto* parameter : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            values.push_back (processor.parameters.getRawParameterValue (ranged->paramID)->load());

    return values;
}

void checkRanges (QuenwirthAudioProcessor& processor)
{
    for (auto* parameter : processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        const auto& range = ranged->getNormalisableRange();
        const auto normalised = ranged->getValue();
        const auto plain = ranged->convertFrom0to1 (normalised);
        const auto held = processor.parameters.getRawParameterValue (ranged->paramID)->load();

        // Written as a negated "inside" test because a NaN fails every comparison; testing for
        // "outside" would let it through.
        if (! (normalised >= 0.0f && normalised <= 1.0f))
            fail (ranged->paramID + " normalised " + juce::String (normalised));

        if (! (plain >= range.start && plain <= range.end) || ! (held >= range.start && held <= range.end))
            fail (ranged->paramID + " out of range: " + juce::String (plain) + ", held " + juce::String (held));
    }
}

/** The layout the plug-in writes; the root element it holds. */
std::unique_ptr<juce::XmlElement> checkLayout (const juce::MemoryBlock& chunk)
{
    const auto* bytes = static_cast<const uint8_t*> (chunk.getData());
    const auto size = chunk.getSize();

    // Eight header bytes, the text and one closing zero: a chunk of 109 bytes must state a length
    // of 100. The size test comes first so that the reads after it stay inside the block.
    if (size < 10 || juce::ByteOrder::littleEndianInt (bytes) != 0x21324356
         || juce::ByteOrder::littleEndianInt (bytes + 4) != size - 9 || bytes[size - 1] != 0)
        fail ("saved chunk has a broken header or end");

    auto xml = juce::AudioProcessor::getXmlFromBinary (bytes, (int) size);

    if (xml == nullptr || ! xml->hasTagName ("PARAMS"))
        fail ("saved chunk does not parse back: " + juce::String::fromUTF8 ((const char*) bytes + 8, (int) size - 9));

    return xml;
}

/** Every value the saved chunk holds for a parameter, read as the parameter state reads it, is in range. */
void checkChunkValues (const juce::XmlElement& xml, QuenwirthAudioProcessor& processor)
{
    for (const auto& child : juce::ValueTree::fromXml (xml))
    {
        auto* parameter = processor.parameters.getParameter (child.getProperty ("id").toString());

        // Children with an unknown id or no value are passed over; they set no parameter whose
        // range could be checked.
        if (parameter == nullptr || ! child.hasProperty ("value"))
            continue;

        const auto value = (float) child.getProperty ("value");
        const auto& range = parameter->getNormalisableRange();

        if (! (value >= range.start && value <= range.end))
            fail (parameter->paramID + " saved out of range: " + child.getProperty ("value").toString());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    // The framework takes sizes as `int`, so a larger input could not be handed over unchanged.
    if (size > (size_t) std::numeric_limits<int>::max())
        return 0;

    // Each input meets the same state, marked so that a restore shows.
    static const char marker[] = "fuzzerMarker";
    static const auto start = juce::String ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <PARAMS ") + marker + "=\"before\">"
                              "<PARAM id=\"Gain\" value=\"-6.0\"/><PARAM id=\"BandEnd\" value=\"5120.0\"/></PARAMS>";

    auto& s = session();
    juce::MemoryBlock startChunk;
    juce::AudioProcessor::copyXmlToBinary (*juce::parseXML (start), startChunk);
    s.processor.setStateInformation (startChunk.getData(), (int) startChunk.getSize());

    // Saved again instead of reusing `startChunk`, so that the later comparison is between two
    // results of the same `save`, whatever form the plug-in writes.
    const auto before = save (s.processor);

    if (! runWithStackSize (smallStackBytes, [&] { s.processor.setStateInformation (data, (int) size); }))
        fail ("no thread for the restore");

    checkRanges (s.processor);

    const auto after = save (s.processor);
    const auto xml = checkLayout (after);
    // The marker sits on the root element, so it disappears when a restore replaces the state and
    // remains when the chunk is refused.
    const auto restored = ! xml->hasAttribute (marker);

    if (mustBeRestored (data, size))
    {
        // An input that contains the marker's name may bring the attribute along itself, so a
        // marker found afterwards proves nothing. The `- 1` leaves out the string's closing zero.
        const auto mentionsMarker = std::search (data, data + size, marker, marker + sizeof (marker) - 1) != data + size;

        if (! restored && ! mentionsMarker)
            fail ("a sound chunk was refused");
    }
    else if (after != before)
    {
        fail ("a chunk that must be refused changed the state");
    }

    checkChunkValues (*xml, s.processor);

    // `other` still holds what the previous input left, so a value that does not come across shows
    // up unless the two happen to agree.
    s.other.setStateInformation (after.getData(), (int) after.getSize());

    // Exact comparison is possible because `checkRanges` has already ruled out NaN, which would
    // differ from itself.
    if (stateValues (s.other) != stateValues (s.processor))
        fail ("another instance restores different values");

    // Refilled for each input because `processBlock` overwrites the buffer. The pattern is fixed,
    // so failures repeat, and stays between -1 and 0.96875; sample 1 of channel 1 is 48 / 32 - 1 =
    // 0.5.
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < s.buffer.getNumSamples(); ++i)
            s.buffer.setSample (ch, i, (float) ((i * 37 + ch * 11) % 64) / 32.0f - 1.0f);

    s.processor.processBlock (s.buffer, s.midi);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < s.buffer.getNumSamples(); ++i)
            if (! std::isfinite (s.buffer.getSample (ch, i)))
                fail ("processing gave a sample that is not finite");

    return 0;
}

#pragma once

#include <juce_core/juce_core.h>

#include <string_view>
#include <vector>

//==============================================================================
/**
    Reads the text of a restored state chunk before the framework's parser sees it, and
    passes only well-formed XML of the kind a state is made of.

    The framework's parser is lenient where XML is strict, loops or reads past the end on some
    malformed text, and recurses once per level of nesting, so a hostile chunk could take the
    host down. On text that keeps to these rules its reading and XML's agree:
    - UTF-8 without overlong forms or surrogates, and only characters that XML allows;
    - one root element, with only white space, comments and processing instructions around it;
      no document type declaration, whose entities could expand into elements;
    - ASCII names; each attribute once per element, its value quoted and without '<';
    - in content: text, elements, comments, CDATA sections, the five predefined entities and
      character references to allowed characters; no processing instruction;
    - every element closed by its own name, at most maximumDepth levels deep.
*/
class ChunkTextChecker
{
public:
    /** The deepest nesting passed, the root counting as one; a state needs two. */
    static constexpr int maximumDepth = 16;

    /** Whether the text of a chunk in the framework's layout passes: the text is as long as
        the header says, cut to the chunk and at its first zero byte. */
    static bool isAcceptableChunk (const void* chunk, int sizeInBytes);

    /** Whether a text passes. */
    static bool isAcceptableText (const char* text, size_t numBytes);

private:
    //==============================================================================
    ChunkTextChecker (const char* text, size_t numBytes);

    bool readDocument();
    bool readElements();
    bool readStartTag (std::string_view& name, bool& isEmpty);
    bool readEndTag (std::string_view name);
    bool readMisc();
    bool readComment();
    bool readProcessingInstruction();
    bool readAttributeValue();
    bool readReference();
    bool readName (std::string_view& name);
    bool skipWhitespace();
    bool skipPast (std::string_view terminator);
    bool startsWith (std::string_view prefix) const;

    static bool holdsOnlyXmlCharacters (const juce::uint8* text, const juce::uint8* end);
    static bool isXmlCharacter (juce::uint32 code);

    //==============================================================================
    const char* position;
    const char* const end;
    std::vector<std::string_view> attributeNames;

    JUCE_DECLARE_NON_COPYABLE (ChunkTextChecker)
};

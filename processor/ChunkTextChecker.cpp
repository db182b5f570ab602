/*
 * Checks a text against a strict subset of XML in two passes, building no tree and copying no
 * text. The first pass tests the characters; the second walks the grammar with read methods that
 * share position and, on success, leave it just past what they read. Once one of them fails, the
 * failure goes up through its callers and the whole text is refused, so nothing has to move back.
 * Names are views into the caller's text, which must outlive the check.
 */
#include "ChunkTextChecker.h"

#include <algorithm>

namespace
{
    // The <cctype> versions depend on the locale and are undefined for negative values, which a
    // non-ASCII byte can be where char is signed.
    bool isSpace (char c)        { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
    bool isLetter (char c)       { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
    bool isDigit (char c)        { return c >= '0' && c <= '9'; }
    bool isNameStart (char c)    { return isLetter (c) || c == '_' || c == ':'; }
    bool isNameChar (char c)     { return isNameStart (c) || isDigit (c) || c == '-' || c == '.'; }

    int hexDigitValue (char c)
    {
        if (isDigit (c))           return c - '0';
        if (c >= 'a' && c <= 'f')  return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')  return c - 'A' + 10;
        return -1;
    }
}

//==============================================================================
bool ChunkTextChecker::isAcceptableChunk (const void* chunk, int sizeInBytes)
{
    if (chunk == nullptr || sizeInBytes <= 8)
        return false;

    const auto* bytes = static_cast<const char*> (chunk);
    // The header is 8 bytes, with the length in the second four. A length above 0x7fffffff turns
    // negative in the cast and is refused below; one of 500 in a 100-byte chunk is cut to 92.
    const auto length = juce::jmin (sizeInBytes - 8, (int) juce::ByteOrder::littleEndianInt (bytes + 4));

    if (length <= 0)
        return false;

    const auto* text = bytes + 8;
    return isAcceptableText (text, (size_t) (std::find (text, text + length, '\0') - text));
}

bool ChunkTextChecker::isAcceptableText (const char* text, size_t numBytes)
{
    // Every delimiter is ASCII, and well-formed UTF-8 never hides one in a longer character,
    // so once the characters pass, the bytes can be read one by one.
    const auto* bytes = reinterpret_cast<const juce::uint8*> (text);

    if (! holdsOnlyXmlCharacters (bytes, bytes + numBytes))
        return false;

    ChunkTextChecker checker (text, numBytes);
    return checker.readDocument();
}

ChunkTextChecker::ChunkTextChecker (const char* text, size_t numBytes)
    : position (text), end (text + numBytes)
{
}

//==============================================================================
bool ChunkTextChecker::readDocument()
{
    if (! readMisc() || ! readElements() || ! readMisc())
        return false;

    return position == end;
}

bool ChunkTextChecker::readElements()
{
    // Iterative, so that no nesting can exhaust this thread's stack either.
    std::vector<std::string_view> open;
    std::string_view name;
    auto isEmpty = false;

    if (! readStartTag (name, isEmpty))
        return false;

    if (isEmpty)
        return true;

    // open holds the names of the elements not yet closed, innermost last, so its size is the
    // current depth.
    open.push_back (name);

    while (! open.empty())
    {
        if (position == end)
            return false;

        // The longer openings are tested before the plain '<', whose branch would take them for
        // start tags and refuse them. A processing instruction or document type declaration does
        // land there and fails, as '?' and '!' can't start a name.
        if (startsWith ("</"))
        {
            if (! readEndTag (open.back()))
                return false;

            open.pop_back();
        }
        else if (startsWith ("<!--"))
        {
            if (! readComment())
                return false;
        }
        else if (startsWith ("<![CDATA["))
        {
            position += 9;

            if (! skipPast ("]]>"))
                return false;
        }
        else if (*position == '<')
        {
            // With 16 elements open a further start tag is refused, even an empty one that would
            // not be pushed.
            if ((int) open.size() >= maximumDepth || ! readStartTag (name, isEmpty))
                return false;

            if (! isEmpty)
                open.push_back (name);
        }
        else if (*position == '&')
        {
            if (! readReference())
                return false;
        }
        else
        {
            if (startsWith ("]]>"))
                return false;

            ++position;
        }
    }

    return true;
}

bool ChunkTextChecker::readStartTag (std::string_view& name, bool& isEmpty)
{
    if (position == end || *position != '<')
        return false;

    ++position;

    if (! readName (name))
        return false;

    attributeNames.clear();

    for (;;)
    {
        // An attribute needs white space before it, so a="1"b="2" fails at b; the end of the tag
        // does not.
        const auto spaced = skipWhitespace();

        if (startsWith ("/>") || startsWith (">"))
        {
            isEmpty = *position == '/';
            position += isEmpty ? 2 : 1;
            break;
        }

        std::string_view attributeName;

        if (! spaced || ! readName (attributeName))
            return false;

        attributeNames.push_back (attributeName);
        skipWhitespace();

        if (! startsWith ("="))
            return false;

        ++position;
        skipWhitespace();

        if (! readAttributeValue())
            return false;
    }

    // Sorting puts equal names side by side: b, a, b becomes a, b, b, and the pair is found
    // without comparing every name with every other.
    std::sort (attributeNames.begin(), attributeNames.end());
    return std::adjacent_find (attributeNames.begin(), attributeNames.end()) == attributeNames.end();
}

bool ChunkTextChecker::readEndTag (std::string_view name)
{
    position += 2;
    std::string_view closed;

    if (! readName (closed) || closed != name)
        return false;

    skipWhitespace();

    if (! startsWith (">"))
        return false;

    ++position;
    return true;
}

bool ChunkTextChecker::readMisc()
{
    for (;;)
    {
        skipWhitespace();

        if (startsWith ("<!--"))
        {
            if (! readComment())
                return false;
        }
        else if (startsWith ("<?"))
        {
            if (! readProcessingInstruction())
                return false;
        }
        else
        {
            return true;
        }
    }
}

bool ChunkTextChecker::readComment()
{
    // "--" may only end it.
    position += 4;
    const std::string_view dashes ("--");
    const auto* found = std::search (position, end, dashes.begin(), dashes.end());

    // When nothing is found, found is end and the length test fails before found[2] is read. The
    // first "--" decides, so a comment ending in "--->" is refused.
    if (end - found < 3 || found[2] != '>')
        return false;

    position = found + 3;
    return true;
}

bool ChunkTextChecker::readProcessingInstruction()
{
    position += 2;
    std::string_view target;

    if (! readName (target))
        return false;

    if (startsWith ("?>"))
    {
        position += 2;
        return true;
    }

    return skipWhitespace() && skipPast ("?>");
}

bool ChunkTextChecker::readAttributeValue()
{
    if (position == end || (*position != '"' && *position != '\''))
        return false;

    const auto quote = *position++;

    while (position != end && *position != quote)
    {
        if (*position == '<')
            return false;

        if (*position == '&')
        {
            if (! readReference())
                return false;
        }
        else
        {
            ++position;
        }
    }

    if (position == end)
        return false;

    ++position;
    return true;
}

bool ChunkTextChecker::readReference()
{
    ++position;

    if (startsWith ("#"))
    {
        ++position;
        // Only a lower-case x marks hexadecimal; an X counts as a missing digit and fails below.
        const auto hex = startsWith ("x");
        position += hex ? 1 : 0;

        const auto* digits = position;
        juce::uint32 code = 0;

        for (; position != end; ++position)
        {
            const auto digit = hex ? hexDigitValue (*position) : (isDigit (*position) ? *position - '0' : -1);

            if (digit < 0)
                break;

            // The cap is one past the last code point, so a huge number stays invalid instead of
            // wrapping: 4294967361 would otherwise come out as 65, the letter A.
            code = juce::jmin (code * (hex ? 16u : 10u) + (juce::uint32) digit, 0x110000u);
        }

        if (position == digits || ! startsWith (";"))
            return false;

        ++position;
        return isXmlCharacter (code);
    }

    for (std::string_view entity : { "amp;", "lt;", "gt;", "quot;", "apos;" })
    {
        if (startsWith (entity))
        {
            position += entity.size();
            return true;
        }
    }

    return false;
}

bool ChunkTextChecker::readName (std::string_view& name)
{
    if (position == end || ! isNameStart (*position))
        return false;

    const auto* start = position;

    while (position != end && isNameChar (*position))
        ++position;

    name = std::string_view (start, (size_t) (position - start));
    return true;
}

bool ChunkTextChecker::skipWhitespace()
{
    const auto* start = position;

    while (position != end && isSpace (*position))
        ++position;

    return position != start;
}

bool ChunkTextChecker::skipPast (std::string_view terminator)
{
    const auto* found = std::search (position, end, terminator.begin(), terminator.end());

    if (found == end)
        return false;

    position = found + terminator.size();
    return true;
}

bool ChunkTextChecker::startsWith (std::string_view prefix) const
{
    // The length is compared first, so nothing past end is read. At end the answer is false for
    // any non-empty prefix, which lets callers look at *position after a match.
    return (size_t) (end - position) >= prefix.size() && std::equal (prefix.begin(), prefix.end(), position);
}

//==============================================================================
bool ChunkTextChecker::holdsOnlyXmlCharacters (const juce::uint8* text, const juce::uint8* end)
{
    // Stricter than the framework's own UTF-8 check, which lets overlong forms through; the
    // parser steps over malformed sequences without looking and can run past the text's end.
    while (text < end)
    {
        const auto lead = *text++;

        if (lead < 0x80)
        {
            if (! isXmlCharacter (lead))
                return false;

            continue;
        }

        const auto extra = lead >= 0xf0 ? 3 : (lead >= 0xe0 ? 2 : 1);
        const juce::uint32 smallest[] = { 0, 0x80, 0x800, 0x10000 };

        // 0x80 to 0xbf are continuation bytes, 0xc0 and 0xc1 could only begin overlong forms, and
        // leads above 0xf4 pass 0x10ffff. The length test comes before the loop reads the extra
        // bytes.
        if (lead < 0xc2 || lead > 0xf4 || end - text < extra)
            return false;

        // The mask keeps 5, 4 or 3 bits of the lead. For e2 82 ac the code goes 0x2, 0x82, 0x20ac,
        // the euro sign.
        auto code = (juce::uint32) (lead & (0x3f >> extra));

        for (int i = 0; i < extra; ++i)
        {
            if ((text[i] & 0xc0) != 0x80)
                return false;

            code = (code << 6) | (juce::uint32) (text[i] & 0x3f);
        }

        text += extra;

        // e0 80 af decodes to 0x2f, below the three-byte minimum of 0x800, and is refused as
        // overlong.
        if (code < smallest[extra] || ! isXmlCharacter (code))
            return false;
    }

    return true;
}

// Used for raw characters and numeric references alike, so a character barred from the text can't
// get in as a reference. Zero, surrogates, 0xfffe and 0xffff are among those left out.
bool ChunkTextChecker::isXmlCharacter (juce::uint32 code)
{
    return code == 0x9 || code == 0xa || code == 0xd
        || (code >= 0x20 && code <= 0xd7ff)
        || (code >= 0xe000 && code <= 0xfffd)
        || (code >= 0x10000 && code <= 0x10ffff);
}

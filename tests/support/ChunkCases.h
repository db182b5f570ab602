#pragma once

// State chunks for the tests, sound, damaged and odd, with what restoring each must do.
// Plain C++ so that both the unit tests and the host tests can use it.

#include <cmath>
#include <cstdint>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace ChunkCases
{

using Bytes = std::vector<unsigned char>;

//==============================================================================
struct Parameter
{
    const char* id;
    double minimum;
    double maximum;
    double defaultValue;     // as a restored state holds it
    bool logFrequency;
};

/** The nine parameters in the host's order. BandEnd's default comes back from the
    normalised scale a few thousandths of a hertz below 20000. */
inline const std::vector<Parameter>& parameters()
{
    static const std::vector<Parameter> list {
        { "Attack",    -1.0,   1.0,     0.0,       false },
        { "Sustain",   -1.0,   1.0,     0.0,       false },
        { "Speed",     -1.0,   1.0,     0.0,       false },
        { "BandStart", 20.0,   20000.0, 20.0,      true },
        { "BandEnd",   20.0,   20000.0, 19999.997, true },
        { "Gain",      -12.0,  12.0,    0.0,       false },
        { "Dry",       0.0,    1.0,     0.0,       false },
        { "Wet",       0.0,    1.0,     1.0,       false },
        { "Clipper",   0.0,    1.0,     0.0,       false },
    };

    return list;
}

inline const Parameter& parameter (const std::string& id)
{
    for (auto& p : parameters())
        if (id == p.id)
            return p;

    return parameters().front();
}

inline double normalise (const Parameter& p, double value)
{
    if (p.logFrequency)
        return std::log2 (value / p.minimum) / std::log2 (p.maximum / p.minimum);

    return (value - p.minimum) / (p.maximum - p.minimum);
}

/** How close two plain values must be: band values pass through a logarithm in single precision. */
inline double tolerance (const Parameter& p)
{
    return p.logFrequency ? 0.01 : 1.0e-6;
}

//==============================================================================
constexpr std::uint32_t magic = 0x21324356;

inline void appendLittleEndian (Bytes& bytes, std::uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        bytes.push_back ((unsigned char) (value >> shift));
}

inline std::uint32_t readLittleEndian (const Bytes& bytes, size_t offset)
{
    std::uint32_t value = 0;

    for (int i = 3; i >= 0; --i)
        value = (value << 8) | bytes[offset + (size_t) i];

    return value;
}

/** A chunk with every field given. */
inline Bytes makeChunk (std::uint32_t magicValue, std::uint32_t length, const std::string& text, bool trailingZero)
{
    Bytes bytes;
    appendLittleEndian (bytes, magicValue);
    appendLittleEndian (bytes, length);
    bytes.insert (bytes.end(), text.begin(), text.end());

    if (trailingZero)
        bytes.push_back (0);

    return bytes;
}

/** A chunk as the plug-in writes it. */
inline Bytes makeChunk (const std::string& text)
{
    return makeChunk (magic, (std::uint32_t) text.size(), text, true);
}

//==============================================================================
using Values = std::vector<std::pair<std::string, std::string>>;   // id and value text, in order

inline const std::string declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> ";

inline std::string paramElements (const Values& values)
{
    std::string text;

    for (auto& [id, value] : values)
        text += "<PARAM id=\"" + id + "\" value=\"" + value + "\"/>";

    return text;
}

/** The single-line XML text the plug-in writes, with extra elements before the closing tag. */
inline std::string paramsText (const std::string& root, const Values& values, const std::string& extra = {}, bool closed = true)
{
    return declaration + "<" + root + ">" + paramElements (values) + extra + (closed ? "</" + root + ">" : std::string());
}

/** Every parameter away from its default; each value comes back from the parameter's own
    conversions unchanged, so restoring it writes nothing back into the state. */
inline Values startValues()
{
    return { { "Attack", "-0.5" }, { "BandEnd", "5120.0" }, { "BandStart", "640.0" }, { "Clipper", "1.0" }, { "Dry", "0.25" },
             { "Gain", "-6.0" }, { "Speed", "-0.75" }, { "Sustain", "0.25" }, { "Wet", "0.5" } };
}

/** Another such set, each value different from the start's. */
inline Values loadedValues()
{
    return { { "Attack", "0.5" }, { "BandEnd", "10240.0" }, { "BandStart", "320.0" }, { "Clipper", "0.0" }, { "Dry", "0.75" },
             { "Gain", "6.0" }, { "Speed", "0.25" }, { "Sustain", "-0.5" }, { "Wet", "0.25" } };
}

inline std::map<std::string, double> asNumbers (const Values& values)
{
    std::map<std::string, double> result;

    for (auto& [id, value] : values)
        result[id] = std::stod (value);

    return result;
}

/** Every parameter at its default, then the given values. */
inline std::map<std::string, double> defaultsWith (const std::map<std::string, double>& values)
{
    std::map<std::string, double> result;

    for (auto& p : parameters())
        result[p.id] = p.defaultValue;

    for (auto& [id, value] : values)
        result[id] = value;

    return result;
}

inline Values replaced (Values values, const std::string& id, const std::string& value)
{
    for (auto& entry : values)
        if (entry.first == id)
            entry.second = value;

    return values;
}

//==============================================================================
enum class Outcome { ignored, restored };

struct Case
{
    std::string name;
    Bytes bytes;
    Outcome outcome;
    std::map<std::string, double> expected;    // restored: every parameter's plain value afterwards
    std::string savedRoot;                     // restored: the root tag of the next saved chunk
    std::vector<std::string> carried;          // restored: texts the next saved chunk still holds
    bool savedUnchanged = false;               // restored: the next saved chunk is these very bytes
    Bytes before {};                           // restored first, after startValues(), when not empty
};

inline void PrintTo (const Case& chunkCase, std::ostream* os)
{
    *os << chunkCase.name << " (" << chunkCase.bytes.size() << " bytes)";
}

inline Case ignored (std::string name, Bytes bytes)
{
    return { std::move (name), std::move (bytes), Outcome::ignored, {}, {}, {}, false };
}

inline Case restored (std::string name, Bytes bytes, std::map<std::string, double> expected,
                      std::string savedRoot = "PARAMS", std::vector<std::string> carried = {}, bool savedUnchanged = false)
{
    return { std::move (name), std::move (bytes), Outcome::restored, std::move (expected),
             std::move (savedRoot), std::move (carried), savedUnchanged };
}

/** Unknown children enough to make a chunk of about two megabytes. */
inline std::string manyUnknownChildren()
{
    std::string text;

    for (int i = 0; i < 60000; ++i)
        text += "<PARAM id=\"Unknown" + std::to_string (i) + "\" value=\"" + std::to_string (i % 7) + ".5\"/>";

    return text;
}

/** Sound XML with a chain of elements below the root, so that the text nests the given
    number of levels, the root counting as one; open leaves every element unclosed. */
inline std::string nestedText (int depth, bool closed)
{
    std::string chain;

    for (int level = 1; level < depth; ++level)
        chain += "<a>";

    if (closed)
        for (int level = 1; level < depth; ++level)
            chain += "</a>";

    return paramsText ("PARAMS", loadedValues(), chain, closed);
}

/** Depths around the deepest nesting restored (16), and far beyond it, open and closed. */
inline std::vector<Case> nestingCases()
{
    std::vector<Case> cases;

    for (int depth : { 2, 3, 15, 16, 17, 18, 2000, 50000 })
    {
        const auto name = "Nesting" + std::to_string (depth);
        cases.push_back (ignored (name + "Open", makeChunk (nestedText (depth, false))));

        if (depth <= 16)
            cases.push_back (restored (name + "Closed", makeChunk (nestedText (depth, true)), defaultsWith (asNumbers (loadedValues())),
                                       "PARAMS", { depth > 2 ? "<a/>" : "<PARAM" }));
        else
            cases.push_back (ignored (name + "Closed", makeChunk (nestedText (depth, true))));
    }

    return cases;
}

/** The damaged and odd chunks; each is applied to a processor holding startValues(). */
inline std::vector<Case> all()
{
    const auto loaded = loadedValues();
    const auto loadedNumbers = asNumbers (loaded);
    const auto sound = paramsText ("PARAMS", loaded);

    std::vector<Case> cases;

    // Too short to hold anything.
    cases.push_back (ignored ("OneByte", { 0x56 }));
    cases.push_back (ignored ("MagicOnly", { 0x56, 0x43, 0x32, 0x21 }));
    cases.push_back (ignored ("HeaderOnly", makeChunk (magic, 1, {}, false)));
    cases.push_back (ignored ("HeaderAndZeroByte", makeChunk (magic, 1, {}, true)));

    // Header faults in front of sound XML.
    cases.push_back (ignored ("BigEndianMagic", makeChunk (0x56433221, (std::uint32_t) sound.size(), sound, true)));
    cases.push_back (ignored ("LengthZero", makeChunk (magic, 0, sound, true)));
    cases.push_back (ignored ("LengthTopBitSet", makeChunk (magic, 0x80000000u | (std::uint32_t) sound.size(), sound, true)));
    cases.push_back (ignored ("LengthAllBitsSet", makeChunk (magic, 0xffffffffu, sound, true)));

    // Text faults.
    cases.push_back (ignored ("ParamsWithoutClosingTag", makeChunk (paramsText ("PARAMS", loaded, {}, false))));
    cases.push_back (ignored ("AnotherRootTag", makeChunk (paramsText ("STATE", loaded))));
    cases.push_back (ignored ("NotXml", makeChunk ("PARAMS Attack=0.5 Gain=6")));
    {
        auto text = sound;
        text[text.find ("Gain")] = '\0';
        cases.push_back (ignored ("InnerZeroBeforeXmlEnds", makeChunk (text)));
    }
    // An attribute given twice is not XML either.
    cases.push_back (ignored ("ValueGivenTwice", makeChunk (paramsText ("PARAMS", loaded, "<PARAM id=\"Dry\" value=\"0.5\" value=\"0.25\"/>"))));
    cases.push_back (ignored ("IdGivenTwice", makeChunk (paramsText ("PARAMS", loaded, "<PARAM id=\"Dry\" id=\"Wet\" value=\"0.5\"/>"))));
    cases.push_back (ignored ("AttributeGivenTwiceDeepInside", makeChunk (paramsText ("PARAMS", loaded, "<NOTE><A b=\"1\" b=\"2\"/></NOTE>"))));

    // A processing instruction after text starts, which the framework's parser cannot get past.
    cases.push_back (ignored ("ProcessingInstructionInsideRoot", makeChunk (paramsText ("PARAMS", loaded, "<?note?>text"))));

    // Text the framework's parser reads although it is not XML, and a document type whose
    // entities would expand into elements below any nesting seen in the text.
    cases.push_back (ignored ("EndTagOfAnotherName", makeChunk (declaration + "<PARAMS>" + paramElements (loaded) + "</STATE>")));
    cases.push_back (ignored ("BareAmpersandInValue", makeChunk (paramsText ("PARAMS", replaced (loaded, "Gain", "6.0&")))));
    cases.push_back (ignored ("UndeclaredEntityInText", makeChunk (paramsText ("PARAMS", loaded, "&nbsp;"))));
    cases.push_back (ignored ("LessThanInValue", makeChunk (paramsText ("PARAMS", loaded, "<NOTE text=\"a<b\"/>"))));
    cases.push_back (ignored ("ElementAfterRoot", makeChunk (paramsText ("PARAMS", loaded) + "<PARAMS/>")));
    cases.push_back (ignored ("ControlCharacterInText", makeChunk (paramsText ("PARAMS", loaded, "\x01"))));
    cases.push_back (ignored ("DocumentTypeWithEntities",
                              makeChunk ("<!DOCTYPE PARAMS [ <!ENTITY e \"<a>&e;</a>\"> ]>" + paramsText ("PARAMS", loaded, "&e;").substr (declaration.size()))));

    // Text that is not UTF-8 is not XML.
    cases.push_back (ignored ("CutMultiByteCharacterAtEnd", makeChunk (magic, (std::uint32_t) sound.size() + 2, sound + "\xe2\x82", false)));
    cases.push_back (ignored ("InvalidUtf8InValue", makeChunk (paramsText ("PARAMS", replaced (loaded, "Gain", "6.0\xff\xff")))));
    cases.push_back (ignored ("OverlongUtf8InTagName", makeChunk (paramsText ("PARAMS", loaded, "<NOTE\xc1\x81/>"))));
    cases.push_back (ignored ("Utf8SurrogateInValue", makeChunk (paramsText ("PARAMS", loaded, "<NOTE text=\"\xed\xa0\x80\"/>"))));
    cases.push_back (ignored ("InvalidUtf8InText", makeChunk (paramsText ("PARAMS", loaded, std::string (40, '\xff')))));

    // Sound chunks, some of them odd.
    cases.push_back (restored ("Sound", makeChunk (sound), defaultsWith (loadedNumbers), "PARAMS", {}, true));
    cases.push_back (restored ("LowerCaseRoot", makeChunk (paramsText ("params", loaded)), defaultsWith (loadedNumbers), "params"));
    cases.push_back (restored ("MixedCaseRoot", makeChunk (paramsText ("Params", loaded)), defaultsWith (loadedNumbers), "Params"));
    cases.push_back (restored ("LengthBeyondChunk", makeChunk (magic, 1000000, sound, false), defaultsWith (loadedNumbers)));
    cases.push_back (restored ("LengthBeyondChunkWithZero", makeChunk (magic, 0x7fffffffu, sound, true), defaultsWith (loadedNumbers)));
    cases.push_back (restored ("LengthShortOfTrailingZero", makeChunk (magic, (std::uint32_t) sound.size(), sound + "<!-- more -->", true),
                               defaultsWith (loadedNumbers)));
    // The framework writes characters beyond ASCII back as character references.
    cases.push_back (restored ("Utf8InUnknownAttribute", makeChunk (paramsText ("PARAMS", loaded, "<NOTE text=\"Gr\xc3\xbc\xc3\x9f" "e \xe2\x99\xa9\"/>")),
                               defaultsWith (loadedNumbers), "PARAMS", { "<NOTE text=\"Gr&#252;&#223;e &#9833;\"/>" }));
    cases.push_back (restored ("CommentsAndInstructionBeforeRoot",
                               makeChunk ("<?xml version=\"1.0\"?><!-- saved --><?host note?> " + paramsText ("PARAMS", loaded).substr (declaration.size())),
                               defaultsWith (loadedNumbers)));
    cases.push_back (restored ("CommentsCdataAndReferencesInside",
                               makeChunk (paramsText ("PARAMS", loaded, "<NOTE text=\"&lt;&#65;&#x42;&amp;\"><!-- kept? --><![CDATA[<x>]]>&gt;</NOTE >")),
                               defaultsWith (loadedNumbers), "PARAMS", { "<NOTE text=\"&lt;AB&amp;\"" }));
    cases.push_back (restored ("InnerZeroAfterXmlEnds", makeChunk (sound + std::string (1, '\0') + "<junk"), defaultsWith (loadedNumbers)));

    cases.push_back (restored ("OnlyGain", makeChunk (paramsText ("PARAMS", { { "Gain", "6.0" } })), defaultsWith ({ { "Gain", 6.0 } })));
    cases.push_back (restored ("GainAboveRange", makeChunk (paramsText ("PARAMS", replaced (loaded, "Gain", "40.0"))),
                               defaultsWith ({ { "Attack", 0.5 }, { "BandEnd", 10240.0 }, { "BandStart", 320.0 }, { "Clipper", 0.0 },
                                               { "Dry", 0.75 }, { "Gain", 12.0 }, { "Speed", 0.25 }, { "Sustain", -0.5 }, { "Wet", 0.25 } })));
    {
        // Where the parameter already sits at the limit, nothing moves, yet the saved state must not keep 40.
        auto atTop = restored ("GainAboveRangeAtTheTopAlready", makeChunk (paramsText ("PARAMS", replaced (loaded, "Gain", "40.0"))),
                               cases.back().expected);
        atTop.before = makeChunk (paramsText ("PARAMS", replaced (loaded, "Gain", "12.0")));
        cases.push_back (atTop);
    }
    cases.push_back (restored ("BandsOutsideRange", makeChunk (paramsText ("PARAMS", replaced (replaced (loaded, "BandStart", "1.0"), "BandEnd", "96000.0"))),
                               [&] { auto e = defaultsWith (loadedNumbers); e["BandStart"] = 20.0; e["BandEnd"] = 19999.997; return e; }()));
    cases.push_back (restored ("ValueNotANumber", makeChunk (paramsText ("PARAMS", replaced (replaced (loaded, "Attack", "nan"), "Clipper", "NaN"))),
                               [&] { auto e = defaultsWith (loadedNumbers); e["Attack"] = 0.0; e["Clipper"] = 0.0; return e; }()));
    {
        auto atDefault = restored ("ValueNotANumberAtTheDefaultAlready", makeChunk (paramsText ("PARAMS", replaced (loaded, "Attack", "nan"))),
                                   [&] { auto e = defaultsWith (loadedNumbers); e["Attack"] = 0.0; return e; }());
        atDefault.before = makeChunk (paramsText ("PARAMS", replaced (loaded, "Attack", "0.0")));
        cases.push_back (atDefault);
    }
    // A value that is not completely a finite number counts as missing.
    {
        auto withDefaults = [&] (std::vector<std::string> ids)
        {
            auto e = defaultsWith (loadedNumbers);

            for (auto& id : ids)
                e[id] = parameter (id).defaultValue;

            return e;
        };

        auto chunkWith = [&] (Values changes)
        {
            auto values = loaded;

            for (auto& [id, value] : changes)
                values = replaced (values, id, value);

            return makeChunk (paramsText ("PARAMS", values));
        };

        cases.push_back (restored ("ValueText", chunkWith ({ { "Wet", "abc" }, { "BandEnd", "high" } }), withDefaults ({ "Wet", "BandEnd" })));
        cases.push_back (restored ("ValueEmpty", chunkWith ({ { "Gain", "" }, { "Dry", " " } }), withDefaults ({ "Gain", "Dry" })));
        cases.push_back (restored ("ValueInfinite", chunkWith ({ { "Attack", "inf" }, { "Dry", "-INF" }, { "Wet", "infinity" } }),
                                   withDefaults ({ "Attack", "Dry", "Wet" })));
        cases.push_back (restored ("ValueOverflow", chunkWith ({ { "Gain", "1e400" }, { "Sustain", "-1e400" } }), withDefaults ({ "Gain", "Sustain" })));
        cases.push_back (restored ("ValueWithTrailingGarbage", chunkWith ({ { "Wet", "0.5abc" }, { "Speed", "0.25 0.5" }, { "Clipper", "1x" },
                                                                            { "BandStart", "640Hz" } }),
                                   withDefaults ({ "Wet", "Speed", "Clipper", "BandStart" })));
        cases.push_back (restored ("ValueWithoutDigits", chunkWith ({ { "Attack", "." }, { "Gain", "-" }, { "Dry", "e5" }, { "Sustain", "1e" } }),
                                   withDefaults ({ "Attack", "Gain", "Dry", "Sustain" })));

        // Numbers in other spellings still count, and one beyond single precision is limited.
        auto spelled = defaultsWith (loadedNumbers);
        spelled["Attack"] = 0.5;
        spelled["Dry"] = 0.75;
        spelled["Wet"] = 0.25;
        spelled["Gain"] = 12.0;
        spelled["Speed"] = 0.25;
        cases.push_back (restored ("ValueInOtherSpellings",
                                   chunkWith ({ { "Attack", "+0.5" }, { "Dry", ".75" }, { "Wet", "2.5E-1" }, { "Gain", "1e39" }, { "Speed", " 0.25 " } }),
                                   spelled));
    }
    cases.push_back (restored ("ChildWithoutValue",
                               makeChunk (declaration + "<PARAMS><PARAM id=\"Attack\"/>" + paramElements (Values (loaded.begin() + 1, loaded.end())) + "</PARAMS>"),
                               [&] { auto e = defaultsWith (loadedNumbers); e["Attack"] = 0.0; return e; }()));
    {
        Values reversed (loaded.rbegin(), loaded.rend());
        std::string text = declaration + "<PARAMS>";

        for (auto& [id, value] : reversed)
            text += "<PARAM value=\"" + value + "\" id=\"" + id + "\"/>";

        cases.push_back (restored ("OtherOrder", makeChunk (text + "</PARAMS>"), defaultsWith (loadedNumbers), "PARAMS", {}, true));
    }
    cases.push_back (restored ("UnknownIds",
                               makeChunk (paramsText ("PARAMS", loaded, "<PARAM id=\"Mystery\" value=\"3.0\"/><NOTE text=\"kept\"/>")),
                               defaultsWith (loadedNumbers), "PARAMS",
                               { "<PARAM id=\"Mystery\" value=\"3.0\"/>", "<NOTE text=\"kept\"/>" }, true));
    cases.push_back (restored ("Megabytes", makeChunk (paramsText ("PARAMS", loaded, manyUnknownChildren())),
                               defaultsWith (loadedNumbers), "PARAMS", { "<PARAM id=\"Unknown59999\" value=\"2.5\"/>" }, true));

    for (auto& nesting : nestingCases())
        cases.push_back (nesting);

    return cases;
}

//==============================================================================
/** What a saved chunk holds, read without the framework. */
struct Contents
{
    std::string root;
    std::map<std::string, std::optional<double>> values;   // by id; empty where a child has no value
    std::string text;
};

inline std::string attribute (const std::string& element, const std::string& name)
{
    const auto key = " " + name + "=\"";
    const auto start = element.find (key);

    if (start == std::string::npos)
        return {};

    const auto valueStart = start + key.size();
    return element.substr (valueStart, element.find ('"', valueStart) - valueStart);
}

/** Checks the layout the plug-in writes (magic, length, final zero, one XML line) and reads
    the PARAM children; nothing when the layout is broken. The last child with an id counts,
    as when the framework restores it. */
inline std::optional<Contents> read (const Bytes& bytes)
{
    if (bytes.size() < 10 || readLittleEndian (bytes, 0) != magic
         || readLittleEndian (bytes, 4) != bytes.size() - 9 || bytes.back() != 0)
        return {};

    Contents contents;
    contents.text.assign (bytes.begin() + 8, bytes.end() - 1);

    if (contents.text.find ('\0') != std::string::npos || contents.text.find ('\n') != std::string::npos
         || contents.text.compare (0, declaration.size(), declaration) != 0)
        return {};

    const auto rootStart = declaration.size() + 1;
    const auto rootEnd = contents.text.find_first_of (" />", rootStart);

    if (rootEnd == std::string::npos)
        return {};

    contents.root = contents.text.substr (rootStart, rootEnd - rootStart);

    if (contents.text.size() < contents.root.size() + 3
         || contents.text.compare (contents.text.size() - contents.root.size() - 3, std::string::npos, "</" + contents.root + ">") != 0)
        return {};

    for (auto pos = contents.text.find ("<PARAM "); pos != std::string::npos; pos = contents.text.find ("<PARAM ", pos + 1))
    {
        const auto element = contents.text.substr (pos, contents.text.find ('>', pos) - pos);
        const auto id = attribute (element, "id");
        const auto value = attribute (element, "value");
        contents.values[id] = value.empty() ? std::optional<double>() : std::optional<double> (std::stod (value));
    }

    return contents;
}

} // namespace ChunkCases

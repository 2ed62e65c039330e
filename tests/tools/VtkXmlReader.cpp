// The test's own reading of VTK XML: a recursive-descent parser of the markup
// subset that VTK uses (declaration, elements, attributes, blank text), and the
// raw appended section, whose length only its array headers tell.
#include "VtkXmlReader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>

namespace {

// Parses VTK XML text into a tree of XmlElement plus the raw appended bytes, then offers lookups
// and decoders over the result. A Parser holds the text, a cursor `at`, and references to the
// output file and error string. Document reads the declaration and one root Element, which
// recurses into children and, for AppendedData, walks the raw arrays in AppendedBytes before it
// looks for the closing tag. Each failing step records the cursor's byte position through Fail and
// returns false, which every caller passes straight up. AppendedArrayBytes later cuts one array
// out of the saved section by its offset attribute, and the LittleEndian decoders turn its bytes
// into numbers.
bool IsBlank(char c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

bool IsNameChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
           c == ':' || c == '.';
}

// No '<' and every '&' the start of one of XML's five entities.
bool EntitiesOnly(const std::string& value)
{
    if (value.find('<') != std::string::npos)
        return false;
    // Every '&' must begin one of the five entities: "a&amp;b" passes, while "a&b" fails because
    // "&b" matches none of them.
    for (std::size_t i = value.find('&'); i != std::string::npos; i = value.find('&', i + 1)) {
        bool known = false;
        for (const char* entity : {"&amp;", "&lt;", "&gt;", "&quot;", "&apos;"})
            known = known || value.compare(i, std::strlen(entity), entity) == 0;
        if (!known)
            return false;
    }
    return true;
}

// Reads `count` bytes from `at`, highest first, so the byte at `at` ends lowest: 10 00 00 00 with
// count 4 gives 16. Callers must ensure at + count fits in the string.
std::uint64_t LittleEndian(const std::string& bytes, std::size_t at, int count)
{
    std::uint64_t value = 0;
    for (int i = count - 1; i >= 0; --i)
        value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

// Holds references only, so the text, the file and the error string must outlive it.
class Parser {
public:
    Parser(const std::string& text, VtkXmlFile& file, std::string& error) : text(text), file(file), error(error) {}

    bool Document()
    {
        if (!Take("<?xml") || !SkipPast("?>"))
            return Fail("no XML declaration");
        SkipBlanks();
        if (!Element(file.root))
            return false;
        SkipBlanks();
        // Blanks may follow the root; anything else fails.
        return at == text.size() || Fail("text after the root element");
    }

private:
    bool Fail(const std::string& what)
    {
        error = what + " at byte " + std::to_string(at);
        return false;
    }

    bool Take(const char* literal)
    {
        const std::size_t length = std::strlen(literal);
        if (text.compare(at, length, literal) != 0)
            return false;
        at += length;
        return true;
    }

    bool SkipPast(const char* literal)
    {
        const std::size_t found = text.find(literal, at);
        if (found == std::string::npos)
            return false;
        at = found + std::strlen(literal);
        return true;
    }

    void SkipBlanks()
    {
        while (at < text.size() && IsBlank(text[at])) ++at;
    }

    bool Name(std::string& name)
    {
        const std::size_t start = at;
        while (at < text.size() && IsNameChar(text[at])) ++at;
        name = text.substr(start, at - start);
        // An empty name consumes nothing and fails.
        return !name.empty() || Fail("a name expected");
    }

    bool Attribute(XmlElement& element)
    {
        std::string name;
        if (!Name(name))
            return false;
        // Only name="value" is accepted: no blanks around '=' and no single quotes.
        if (!Take("=\""))
            return Fail("attribute " + name + " without a quoted value");
        const std::size_t end = text.find('"', at);
        if (end == std::string::npos)
            return Fail("unclosed attribute " + name);
        const std::string value = text.substr(at, end - at);
        if (!EntitiesOnly(value))
            return Fail("raw markup in attribute " + name);
        // A duplicate keeps the first value and fails the parse.
        if (!element.attributes.emplace(name, value).second)
            return Fail("attribute " + name + " given twice");
        at = end + 1;
        return true;
    }

    bool Element(XmlElement& element)
    {
        if (!Take("<"))
            return Fail("an element expected");
        if (!Name(element.name))
            return false;
        for (;;) {
            // Whether a blank came before the attribute is noted before skipping, so `<a
            // b="1"c="2">` fails at c for want of a separator.
            const bool blank = at < text.size() && IsBlank(text[at]);
            SkipBlanks();
            if (Take("/>"))
                return true;
            if (Take(">"))
                break;
            if (!blank || !Attribute(element))
                return Fail("bad start tag of " + element.name);
        }
        // The raw bytes are consumed before any closing tag is sought, because they may hold '<'
        // or anything else.
        if (element.name == "AppendedData" && !AppendedBytes(element))
            return false;
        for (;;) {
            SkipBlanks();
            if (Take("</")) {
                std::string closing;
                if (!Name(closing) || closing != element.name || !Take(">"))
                    return Fail("element " + element.name + " closed by " + closing);
                return true;
            }
            // Text between children is rejected, so only elements with element or blank content
            // parse.
            if (at >= text.size() || text[at] != '<')
                return Fail("text inside " + element.name);
            element.children.emplace_back();
            if (!Element(element.children.back()))
                return false;
        }
    }

    // Raw arrays, each a UInt64 size and that many bytes, until the closing tag.
    bool AppendedBytes(const XmlElement& element)
    {
        const auto encoding = element.attributes.find("encoding");
        if (encoding == element.attributes.end() || encoding->second != "raw")
            return Fail("appended data not raw");
        SkipBlanks();
        if (!Take("_"))
            return Fail("appended data without '_'");
        constexpr const char* ClosingTag = "</AppendedData>";
        const std::size_t start = at;
        for (;;) {
            std::size_t next = at;
            while (next < text.size() && IsBlank(text[next])) ++next;
            // At least one array is read before the closing tag can end the loop; blanks before
            // the tag are checked past but left out of the saved section.
            if (at > start && text.compare(next, std::strlen(ClosingTag), ClosingTag) == 0)
                break;
            if (at + 8 > text.size())
                return Fail("appended array header cut off");
            const std::uint64_t size = LittleEndian(text, at, 8);
            if (size > text.size() - at - 8)
                return Fail("appended array runs past the end");
            at += 8 + size;
        }
        // Offset 0 of the saved section is the first header, the byte right after '_'.
        file.appended = text.substr(start, at - start);
        return true;
    }

    const std::string& text;
    VtkXmlFile& file;
    std::string& error;
    std::size_t at = 0;
};

}  // namespace

// Tests each child before its subtree, so the match is the first in document order; an empty
// nameAttribute matches any Name.
const XmlElement* XmlElement::Find(const std::string& elementName, const std::string& nameAttribute) const
{
    for (const XmlElement& child : children) {
        const auto found = child.attributes.find("Name");
        if (child.name == elementName &&
            (nameAttribute.empty() || (found != child.attributes.end() && found->second == nameAttribute)))
            return &child;
        if (const XmlElement* deeper = child.Find(elementName, nameAttribute))
            return deeper;
    }
    return nullptr;
}

// Results come in document order, each child ahead of its own descendants.
std::vector<const XmlElement*> XmlElement::FindAll(const std::string& elementName) const
{
    std::vector<const XmlElement*> found;
    for (const XmlElement& child : children) {
        if (child.name == elementName)
            found.push_back(&child);
        for (const XmlElement* deeper : child.FindAll(elementName))
            found.push_back(deeper);
    }
    return found;
}

bool ReadVtkXml(const std::string& text, VtkXmlFile& file, std::string& error)
{
    // Cleared first so nothing from an earlier read mixes into this one.
    file = VtkXmlFile{};
    return Parser(text, file, error).Document();
}

std::string AppendedArrayBytes(const VtkXmlFile& file, const XmlElement& dataArray, std::string& error)
{
    const auto offsetAttribute = dataArray.attributes.find("offset");
    if (offsetAttribute == dataArray.attributes.end() || dataArray.attributes.count("format") == 0 ||
        dataArray.attributes.at("format") != "appended") {
        error = "not an appended DataArray";
        return {};
    }
    // std::stoull throws on an offset that is not a number.
    const std::uint64_t offset = std::stoull(offsetAttribute->second);
    if (offset + 8 > file.appended.size()) {
        error = "offset past the appended section";
        return {};
    }
    const std::uint64_t size = LittleEndian(file.appended, offset, 8);
    if (size > file.appended.size() - offset - 8) {
        error = "array runs past the appended section";
        return {};
    }
    // The values start right after the 8-byte header: offset 0 with size 12 gives bytes 8 to 19.
    return file.appended.substr(offset + 8, size);
}

std::vector<float> LittleEndianFloats(const std::string& bytes)
{
    // Bytes past the last whole group of four are ignored.
    std::vector<float> values(bytes.size() / 4);
    for (std::size_t i = 0; i < values.size(); ++i) {
        const auto bits = static_cast<std::uint32_t>(LittleEndian(bytes, 4 * i, 4));
        // Copying the bits keeps every float exact, so SameBits can compare results to the bit.
        std::memcpy(&values[i], &bits, 4);
    }
    return values;
}

std::vector<std::int32_t> LittleEndianInt32s(const std::string& bytes)
{
    std::vector<std::int32_t> values(bytes.size() / 4);
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = static_cast<std::int32_t>(LittleEndian(bytes, 4 * i, 4));
    return values;
}

std::string ReadWholeFile(const std::string& path)
{
    std::ifstream stream(path, std::ios::binary);
    // A file that cannot be opened yields an empty string, which then fails with "no XML
    // declaration".
    return {std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
}

VtkXmlFile ReadVtkFile(const std::string& path)
{
    VtkXmlFile file;
    std::string error;
    // EXPECT_TRUE does not stop the test, so the caller still gets whatever was parsed before the
    // fault.
    EXPECT_TRUE(ReadVtkXml(ReadWholeFile(path), file, error)) << path << ": " << error;
    return file;
}

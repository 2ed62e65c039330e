// A small reader of the VTK XML files that tankflow-sim writes, for its tests: it
// checks that the markup is well formed (one root, every tag closed in order,
// quoted attributes, nothing after the root) and hands back the elements and the
// raw appended section, walked array by array.
#pragma once

#include <bit>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct XmlElement {
    std::string name;
    std::map<std::string, std::string> attributes;
    std::vector<XmlElement> children;

    // The first descendant, depth first, with this name and, if given, this Name attribute.
    const XmlElement* Find(const std::string& elementName, const std::string& nameAttribute = "") const;
    std::vector<const XmlElement*> FindAll(const std::string& elementName) const;
};

struct VtkXmlFile {
    XmlElement root;
    std::string appended;  // the bytes after '_' of a raw AppendedData section
};

// On malformed input the result is false and error says where.
bool ReadVtkXml(const std::string& text, VtkXmlFile& file, std::string& error);

// The values of an appended DataArray: its UInt64 size header must be followed by
// that many bytes inside the section. Empty on a fault, with error set.
std::string AppendedArrayBytes(const VtkXmlFile& file, const XmlElement& dataArray, std::string& error);

std::vector<float> LittleEndianFloats(const std::string& bytes);
std::vector<std::int32_t> LittleEndianInt32s(const std::string& bytes);

std::string ReadWholeFile(const std::string& path);

// Reads and parses a file, failing the test on malformed markup.
VtkXmlFile ReadVtkFile(const std::string& path);

// Equal to the bit: -0 is not 0, and a NaN equals itself.
inline bool SameBits(float a, float b)
{
    return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}

// Whether the i-th triple of a three-component array is (x, y, z) to the bit.
inline bool SameTriple(const std::vector<float>& triples, std::size_t i, float x, float y, float z)
{
    return SameBits(triples[3 * i], x) && SameBits(triples[3 * i + 1], y) && SameBits(triples[3 * i + 2], z);
}

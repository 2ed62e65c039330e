// The pieces of the VTK XML file format that the image, poly-data and collection
// writers share: the file element, the data-array tags and the appended section,
// raw binary and little-endian, each array preceded by its size in bytes as UInt64.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

// Offsets of the arrays in the appended section, reserved in the order in which
// the arrays are written there.
class AppendedLayout {
public:
    // Reserves the next array of byteCount bytes and returns its offset.
    std::uint64_t Add(std::uint64_t byteCount);

private:
    std::uint64_t end = 0;
};

// The XML declaration and the opening VTKFile tag of a file of this type.
void BeginVtkFile(std::FILE* file, const char* type);
void EndVtkFile(std::FILE* file);

// A DataArray tag whose values lie in the appended section at offset.
void WriteAppendedArrayTag(std::FILE* file, const char* indent, const char* type, const char* name, int components,
                           std::uint64_t offset);

// Opens the appended section; the arrays follow, each as PutArraySize and its values.
void BeginAppendedData(std::FILE* file);
void EndAppendedData(std::FILE* file);

void PutArraySize(std::FILE* file, std::uint64_t byteCount);
void PutUInt8(std::FILE* file, std::uint8_t value);
void PutInt32(std::FILE* file, std::int32_t value);
void PutFloat32(std::FILE* file, float value);

// text with & < > " and ' written as entities, for an attribute value.
std::string XmlEscaped(std::string_view text);

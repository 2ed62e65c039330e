// Writing the shared parts of VTK XML files.
#include "VtkXml.h"

#include "PlatformFiles.h"

#include <bit>

namespace {

void PutLittleEndian(std::FILE* file, std::uint64_t value, int byteCount)
{
    // It writes the lowest byteCount bytes, least significant first: 0x01020304 with 4 gives 04 03
    // 02 01.
    for (int i = 0; i < byteCount; ++i)
        PutByteUnlocked(static_cast<int>((value >> (8 * i)) & 0xFF), file);
}

}  // namespace

std::uint64_t AppendedLayout::Add(std::uint64_t byteCount)
{
    // An array's offset is the bytes of all earlier arrays, each with its 8-byte size prefix,
    // counted from the first byte after the '_' marker.
    const std::uint64_t offset = end;
    end += sizeof(std::uint64_t) + byteCount;
    return offset;
}

void BeginVtkFile(std::FILE* file, const char* type)
{
    // header_type UInt64 declares the 8-byte size prefixes that PutArraySize writes.
    std::fprintf(file,
                 "<?xml version=\"1.0\"?>\n"
                 "<VTKFile type=\"%s\" version=\"1.0\" byte_order=\"LittleEndian\" header_type=\"UInt64\">\n",
                 type);
}

void EndVtkFile(std::FILE* file)
{
    std::fputs("</VTKFile>\n", file);
}

void WriteAppendedArrayTag(std::FILE* file, const char* indent, const char* type, const char* name, int components,
                           std::uint64_t offset)
{
    std::fprintf(file, "%s<DataArray type=\"%s\" Name=\"%s\"", indent, type, name);
    // NumberOfComponents is left out for one component, which readers take as the default.
    if (components != 1)
        std::fprintf(file, " NumberOfComponents=\"%d\"", components);
    std::fprintf(file, " format=\"appended\" offset=\"%llu\"/>\n", static_cast<unsigned long long>(offset));
}

void BeginAppendedData(std::FILE* file)
{
    // The '_' marks where the raw bytes begin; the offsets count from the byte after it.
    std::fputs("  <AppendedData encoding=\"raw\">\n   _", file);
}

void EndAppendedData(std::FILE* file)
{
    // The newline follows the last raw byte of the last array.
    std::fputs("\n  </AppendedData>\n", file);
}

void PutArraySize(std::FILE* file, std::uint64_t byteCount)
{
    PutLittleEndian(file, byteCount, 8);
}

void PutUInt8(std::FILE* file, std::uint8_t value)
{
    PutLittleEndian(file, value, 1);
}

void PutInt32(std::FILE* file, std::int32_t value)
{
    PutLittleEndian(file, static_cast<std::uint32_t>(value), 4);
}

void PutFloat32(std::FILE* file, float value)
{
    // bit_cast writes the float's exact bit pattern, not a converted integer.
    PutLittleEndian(file, std::bit_cast<std::uint32_t>(value), 4);
}

std::string XmlEscaped(std::string_view text)
{
    std::string escaped;
    for (char c : text) {
        // Every other character, including control characters and non-ASCII bytes, is copied as it
        // is.
        switch (c) {
        case '&': escaped += "&amp;"; break;
        case '<': escaped += "&lt;"; break;
        case '>': escaped += "&gt;"; break;
        case '"': escaped += "&quot;"; break;
        case '\'': escaped += "&apos;"; break;
        default: escaped += c; break;
        }
    }
    return escaped;
}

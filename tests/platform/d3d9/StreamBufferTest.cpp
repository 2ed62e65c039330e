// The ring that draws from memory stream through, on the device's context, read
// back with glGetBufferSubData: every upload lands at the offset it is given, and
// no upload writes over one made since the ring last wrapped, which a draw still
// queued on a driver that reads vertices late would be reading.
#include "DeviceFixture.h"
#include "GLStreamBuffer.h"

#include <epoxy/gl.h>

#include <cstddef>
#include <vector>

namespace {

using StreamBufferTest = DeviceFixture;

struct Upload {
    std::size_t offset;
    std::vector<unsigned char> data;
};

std::vector<unsigned char> Pattern(std::size_t size, int seed)
{
    std::vector<unsigned char> data(size);
    for (std::size_t i = 0; i < size; ++i)
        data[i] = static_cast<unsigned char>(seed * 37 + i * 11 + (i >> 8));
    return data;
}

bool HoldsData(GLenum target, const Upload& upload)
{
    std::vector<unsigned char> back(upload.data.size());
    glGetBufferSubData(target, static_cast<GLintptr>(upload.offset), static_cast<GLsizeiptr>(back.size()),
                       back.data());
    return back == upload.data;
}

struct Piece {
    std::size_t size;
    std::size_t alignment;  // the vertex stride, or 2 for indices
};

struct RingCase {
    const char* name;
    std::size_t capacity;
    std::vector<Piece> pieces;  // uploaded in turn, several times over
};

}  // namespace

TEST_F(StreamBufferTest, UploadsLandAtTheirOffsetsAndLastUntilTheRingWraps)
{
    CreateDevice();
    const RingCase cases[] = {
        {"equal uploads, wrapping exactly at the end", 1024, {{256, 4}}},
        {"40-byte vertices", 1000, {{120, 40}, {400, 40}, {40, 40}, {280, 40}}},
        {"the frame's mix: a large draw and small ones", 4096,
         {{1600, 40}, {80, 40}, {40, 40}, {480, 40}, {1600, 40}, {4000, 40}}},
        {"strides that differ: each upload at a multiple of its own", 2048,
         {{48, 24}, {120, 40}, {36, 12}, {80, 40}, {16, 16}, {200, 40}}},
        {"indices", 300, {{6, 2}, {24, 2}, {2, 2}, {98, 2}}},
        {"growth past half of the capacity", 256, {{100, 4}, {200, 4}, {600, 4}, {64, 4}}},
        // The boundary, a vertex either side: the third upload ends a stride
        // short of the end, exactly at it, or a stride past it (and wraps).
        {"ending a stride short of the end", 1000, {{400, 40}, {400, 40}, {160, 40}}},
        {"ending exactly at the end", 1000, {{400, 40}, {400, 40}, {200, 40}}},
        {"ending a stride past the end", 1000, {{400, 40}, {400, 40}, {240, 40}}},
    };
    for (const RingCase& ringCase : cases) {
        SCOPED_TRACE(ringCase.name);
        GLStreamBuffer buffer(GL_ARRAY_BUFFER, ringCase.capacity);
        std::vector<Upload> sinceWrap;
        for (int round = 0; round < 40; ++round) {
            const Piece& piece = ringCase.pieces[static_cast<std::size_t>(round) % ringCase.pieces.size()];
            GLint64 capacityBefore = 0;
            glGetBufferParameteri64v(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &capacityBefore);
            Upload upload{0, Pattern(piece.size, round)};
            ASSERT_TRUE(buffer.Upload(upload.data.data(), piece.size, piece.alignment, &upload.offset));
            GLint64 capacity = 0;
            glGetBufferParameteri64v(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &capacity);
            EXPECT_EQ(upload.offset % piece.alignment, 0u) << "round " << round;
            ASSERT_LE(upload.offset + piece.size, static_cast<std::size_t>(capacity)) << "round " << round;
            if (!sinceWrap.empty()) {
                const std::size_t end = sinceWrap.back().offset + sinceWrap.back().data.size();
                if (upload.offset < end) {
                    // Back to the start only when the upload did not fit after the last.
                    const std::size_t fitting = (end + piece.alignment - 1) / piece.alignment * piece.alignment;
                    EXPECT_GT(fitting + piece.size, static_cast<std::size_t>(capacityBefore))
                        << "round " << round << ": wrapped with room left";
                    sinceWrap.clear();  // the older uploads may go now
                }
            }
            sinceWrap.push_back(std::move(upload));
            for (std::size_t i = 0; i < sinceWrap.size(); ++i)
                EXPECT_TRUE(HoldsData(GL_ARRAY_BUFFER, sinceWrap[i]))
                    << "round " << round << ": the upload " << sinceWrap.size() - 1 - i << " before the last, at "
                    << sinceWrap[i].offset;
        }
    }
}

// A reference-counted copy of a text; its size counts the terminating NUL.
#include "TextBuffer.h"

#include "ReferenceCounted.h"

#include <new>
#include <string>

namespace {

class TextBuffer final : public ReferenceCounted<ID3DXBuffer> {
public:
    explicit TextBuffer(std::string_view text) : text(text) {}

    void* GetBufferPointer() override { return text.data(); }
    DWORD GetBufferSize() override { return static_cast<DWORD>(text.size() + 1); }

private:
    std::string text;
};

} // namespace

ID3DXBuffer* CreateTextBuffer(std::string_view text)
{
    return new (std::nothrow) TextBuffer(text);
}

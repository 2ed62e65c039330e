// A reference-counted copy of a text; its size counts the terminating NUL.
#include "TextBuffer.h"

#include <new>
#include <string>

namespace {

class TextBuffer final : public ID3DXBuffer {
public:
    explicit TextBuffer(std::string_view text) : text(text) {}

    ULONG AddRef() override { return ++references; }

    ULONG Release() override
    {
        const ULONG remaining = --references;
        if (remaining == 0)
            delete this;
        return remaining;
    }

    void* GetBufferPointer() override { return text.data(); }
    DWORD GetBufferSize() override { return static_cast<DWORD>(text.size() + 1); }

private:
    ULONG references = 1;
    std::string text;
};

} // namespace

ID3DXBuffer* CreateTextBuffer(std::string_view text)
{
    return new (std::nothrow) TextBuffer(text);
}

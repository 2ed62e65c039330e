// Code page 932 to UTF-8 through iconv (glibc's CP932 converter), on Linux.
#include "ShiftJis.h"

#include <cerrno>
#include <cstring>
#include <iconv.h>

std::string ShiftJisToUtf8(const char* text)
{
    static constexpr char ReplacementCharacter[] = "\xEF\xBF\xBD";  // U+FFFD in UTF-8

    std::string utf8;
    iconv_t converter = iconv_open("UTF-8", "CP932");
    if (converter == reinterpret_cast<iconv_t>(-1)) {
        // No converter installed: pass the bytes on rather than lose the text.
        utf8 = text;
        return utf8;
    }

    char* in = const_cast<char*>(text);  // iconv's interface is not const-correct
    std::size_t inLeft = std::strlen(text);
    char buffer[256];
    while (inLeft > 0) {
        char* out = buffer;
        std::size_t outLeft = sizeof buffer;
        const std::size_t result = iconv(converter, &in, &inLeft, &out, &outLeft);
        const int error = errno;  // before append, which may allocate and set errno
        utf8.append(buffer, static_cast<std::size_t>(out - buffer));
        if (result == static_cast<std::size_t>(-1) && error != E2BIG) {
            // EILSEQ, or EINVAL for a lead byte cut off at the end.
            utf8 += ReplacementCharacter;
            ++in;
            --inLeft;
        }
    }
    iconv_close(converter);
    return utf8;
}

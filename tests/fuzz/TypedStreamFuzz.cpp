// libFuzzer target: the message-body reader on arbitrary bytes. The raw and
// the hexadecimal entry points must read the same archive the same way.
#include "modern/TypedStream.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::optional<std::string> text = zvib::AttributedBodyText(data, size);
    if (text && text->size() >= size)
        std::abort();  // the text is part of the archive, never more

    static const char digits[] = "0123456789ABCDEF";
    std::string hex;
    hex.reserve(size * 2);
    for (size_t i = 0; i < size; ++i) {
        hex += digits[data[i] >> 4];
        hex += digits[data[i] & 15];
    }
    if (zvib::AttributedBodyTextFromHex(hex.c_str()) != text)
        std::abort();
    return 0;
}

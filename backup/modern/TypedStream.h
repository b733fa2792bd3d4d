// The text of an archived attributed string in the old "typedstream" form,
// which the messages database keeps in message.attributedBody when the
// text column is NULL.
#ifndef ZV_MODERN_TYPEDSTREAM_H
#define ZV_MODERN_TYPEDSTREAM_H

#include <cstddef>
#include <optional>
#include <string>

namespace zvib {

// The string of an archived NSAttributedString (or plain NSString), as the
// UTF-8 bytes the archive holds. nullopt when the bytes are not such an
// archive or end too early.
std::optional<std::string> AttributedBodyText(const void *data, size_t size);

// The same for the archive written as hexadecimal text (SQL "hex(column)"),
// for row callbacks that only see zero-terminated texts.
std::optional<std::string> AttributedBodyTextFromHex(const char *hex);

}  // namespace zvib

#endif

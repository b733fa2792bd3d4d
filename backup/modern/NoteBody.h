// The text of a note in the current notes store: ZICNOTEDATA.ZDATA holds a
// gzip-compressed protocol-buffer document whose note text sits at field
// 2 -> 3 -> 2 (document -> note -> text).
#ifndef ZV_MODERN_NOTEBODY_H
#define ZV_MODERN_NOTEBODY_H

#include <cstddef>
#include <optional>
#include <string>

namespace zvib {

// Decompresses a gzip (or zlib) stream. nullopt when the bytes are not one,
// are damaged, or would inflate beyond `maxOutput` bytes.
std::optional<std::string> Gunzip(const void *data, size_t size, size_t maxOutput = 64u * 1024u * 1024u);

// The note text of a serialized note document (already decompressed).
std::optional<std::string> NoteTextFromDocument(const void *data, size_t size);

// The note text of a ZDATA value (a gzip-compressed document). nullopt for
// anything else, among them the encrypted bodies of password-locked notes.
std::optional<std::string> NoteTextFromNoteData(const void *data, size_t size);

// Plain text as HTML: &, <, >, " and ' escaped, line breaks kept as <br>,
// and the attachment placeholder character U+FFFC left out.
std::string NoteTextToHtml(const std::string &text);

}  // namespace zvib

#endif

// libFuzzer target: note bodies on arbitrary bytes, both as a compressed
// body and as a bare document (the fuzzer rarely gets past a gzip check),
// and the note text's HTML form.
#include "modern/NoteBody.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

// The HTML may hold no markup but the line breaks it adds.
void CheckHtml(const std::string &text)
{
    std::string html = zvib::NoteTextToHtml(text);
    for (size_t at = html.find("<br>"); at != std::string::npos; at = html.find("<br>", at))
        html.erase(at, 4);
    if (html.find_first_of("<>\"'") != std::string::npos)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (const auto text = zvib::NoteTextFromDocument(data, size)) {
        if (text->size() > size)
            std::abort();
        CheckHtml(*text);
    }

    // The body reader is the inflater followed by the document reader.
    const auto body = zvib::NoteTextFromNoteData(data, size);
    if (size >= 2 && data[0] == 0x1F && data[1] == 0x8B) {
        const auto raw = zvib::Gunzip(data, size);
        const auto expected = raw ? zvib::NoteTextFromDocument(raw->data(), raw->size()) : std::nullopt;
        if (body != expected)
            std::abort();
    } else if (body) {
        std::abort();
    }
    if (body)
        CheckHtml(*body);
    return 0;
}

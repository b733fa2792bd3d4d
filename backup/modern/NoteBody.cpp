// Note bodies: gzip, a minimal protocol-buffer walk, and HTML escaping.
#include "NoteBody.h"

#include <zlib.h>

#include <cstdint>

namespace zvib {

namespace {

// A field's key carries one of these codes in its low three bits; the code tells how many bytes to
// pass over to reach the next key.
constexpr int kWireVarint = 0;
constexpr int kWire64 = 1;
constexpr int kWireLength = 2;
constexpr int kWire32 = 5;

// A forward-only cursor over bytes it does not own, so the buffer must outlive both the reader and
// the payload pointers it hands out. A failed read does not restore the position; stop reading
// after one.
class ProtoReader {
public:
    ProtoReader(const unsigned char *data, size_t size) : p_(data), end_(data + size) {}

    bool AtEnd() const { return p_ == end_; }

    // Gathers seven bits per byte, lowest group first, until a byte without the high bit. AC 02
    // gives 0x2C + (2 << 7) = 300. Running out of bytes, or ten bytes that all have the high bit
    // set, fails.
    bool Varint(uint64_t &out)
    {
        out = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            if (p_ == end_)
                return false;
            unsigned char c = *p_++;
            out |= uint64_t(c & 0x7F) << shift;
            if (!(c & 0x80))
                return true;
        }
        return false;
    }

    // Reads one field. For length-delimited fields `value`/`valueSize` point
    // at the payload; other wire types are skipped over.
    bool Field(uint64_t &number, int &wire, const unsigned char *&value, size_t &valueSize)
    {
        uint64_t key;
        if (!Varint(key))
            return false;
        // A key byte of 0x12 (18) splits into field number 2 and wire type 2, a length-delimited
        // field.
        number = key >> 3;
        wire = static_cast<int>(key & 7);
        value = nullptr;
        valueSize = 0;
        switch (wire) {
        case kWireVarint: {
            uint64_t ignored;
            return Varint(ignored);
        }
        case kWire64: return Skip(8);
        case kWire32: return Skip(4);
        case kWireLength: {
            uint64_t length;
            // The length is compared in 64 bits with what is left before it is narrowed or added
            // to the pointer, so an oversized value can neither wrap nor move the cursor past the
            // end.
            if (!Varint(length) || length > static_cast<uint64_t>(end_ - p_))
                return false;
            value = p_;
            valueSize = static_cast<size_t>(length);
            p_ += length;
            return true;
        }
        default: return false;  // groups are not used by these documents
        }
    }

private:
    bool Skip(size_t n)
    {
        if (static_cast<size_t>(end_ - p_) < n)
            return false;
        p_ += n;
        return true;
    }

    const unsigned char *p_;
    const unsigned char *end_;
};

// The payload of the first length-delimited field `number`.
bool FindField(const unsigned char *data, size_t size, uint64_t number, const unsigned char *&out, size_t &outSize)
{
    ProtoReader in(data, size);
    while (!in.AtEnd()) {
        uint64_t n;
        int wire;
        const unsigned char *value;
        size_t valueSize;
        if (!in.Field(n, wire, value, valueSize))
            return false;
        // A field with the right number but another wire type has no payload to return, so the
        // search goes on. The result points into `data`; nothing is copied.
        if (n == number && wire == kWireLength) {
            out = value;
            outSize = valueSize;
            return true;
        }
    }
    return false;
}

}  // namespace

std::optional<std::string> Gunzip(const void *data, size_t size, size_t maxOutput)
{
    if (!data || size == 0)
        return std::nullopt;
    // Zeroed fields select zlib's default allocators and give it an empty input to start from.
    z_stream zs{};
    // 15 + 32: accept both gzip and zlib headers.
    if (inflateInit2(&zs, 15 + 32) != Z_OK)
        return std::nullopt;
    std::string out;
    zs.next_in = const_cast<Bytef *>(static_cast<const Bytef *>(data));
    size_t remaining = size;
    unsigned char buffer[16 * 1024];
    int rc = Z_OK;
    while (rc != Z_STREAM_END) {
        // avail_in may be narrower than size_t, so input is handed over in pieces of at most 1
        // GiB. next_in is set only once because inflate advances it itself.
        if (zs.avail_in == 0 && remaining > 0) {
            uInt chunk = remaining > 0x40000000u ? 0x40000000u : static_cast<uInt>(remaining);
            zs.avail_in = chunk;
            remaining -= chunk;
        }
        zs.next_out = buffer;
        zs.avail_out = sizeof buffer;
        rc = inflate(&zs, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END) {
            inflateEnd(&zs);
            return std::nullopt;  // damaged, or ended early (Z_BUF_ERROR)
        }
        size_t produced = sizeof buffer - zs.avail_out;
        // Checked before appending, so `out` never grows past the limit; output of exactly
        // maxOutput bytes is still accepted.
        if (out.size() + produced > maxOutput) {
            inflateEnd(&zs);
            return std::nullopt;
        }
        out.append(reinterpret_cast<const char *>(buffer), produced);
    }
    inflateEnd(&zs);
    return out;
}

std::optional<std::string> NoteTextFromDocument(const void *data, size_t size)
{
    const unsigned char *p = static_cast<const unsigned char *>(data);
    if (!p)
        return std::nullopt;
    const unsigned char *document, *note, *text;
    size_t documentSize, noteSize, textSize;
    // Each level is searched only within the payload of the level above, and the || keeps the
    // second search from using `document` when the first found nothing.
    if (!FindField(p, size, 2, document, documentSize) || !FindField(document, documentSize, 3, note, noteSize))
        return std::nullopt;
    if (!FindField(note, noteSize, 2, text, textSize))
        return std::string();  // a note without text
    // The text is copied because the pointers lead into the caller's buffer, which
    // NoteTextFromNoteData frees on return.
    return std::string(reinterpret_cast<const char *>(text), textSize);
}

std::optional<std::string> NoteTextFromNoteData(const void *data, size_t size)
{
    const unsigned char *p = static_cast<const unsigned char *>(data);
    if (!p || size == 0)
        return std::nullopt;
    // Only compressed documents: the encrypted body of a locked note could
    // pass for a short bare document by chance and give garbage text.
    if (size < 2 || p[0] != 0x1F || p[1] != 0x8B)
        return std::nullopt;
    auto raw = Gunzip(data, size);
    if (!raw)
        return std::nullopt;
    return NoteTextFromDocument(raw->data(), raw->size());
}

std::string NoteTextToHtml(const std::string &text)
{
    std::string html;
    html.reserve(text.size() + text.size() / 8);
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        switch (c) {
        case '&': html += "&amp;"; break;
        case '<': html += "&lt;"; break;
        case '>': html += "&gt;"; break;
        case '"': html += "&quot;"; break;
        case '\'': html += "&#39;"; break;
        case '\r':
            // A CR LF pair counts as one break: the LF is skipped here, so its own case does not
            // add a second one.
            if (i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            html += "<br>\n";
            break;
        case '\n': html += "<br>\n"; break;
        case '\xEF':
            // U+FFFC (EF BF BC) marks where an attachment sat; it has no text.
            if (i + 2 < text.size() && text[i + 1] == '\xBF' && text[i + 2] == '\xBC') {
                // Two bytes are skipped here and the loop's own step passes the third. Other
                // characters also start with EF, such as U+FF01 (EF BC 81), and those are copied
                // unchanged.
                i += 2;
                break;
            }
            html += c;
            break;
        default: html += c; break;
        }
    }
    return html;
}

}  // namespace zvib

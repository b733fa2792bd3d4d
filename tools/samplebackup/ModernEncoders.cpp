// Writers for the byte formats of current devices. They are written from the
// formats' rules, not by calling the library's readers, so a fault on either
// side shows up in the tests.
#include "ModernEncoders.h"

#include "PlistTree.h"

#include <libheif/heif.h>
#include <plist/plist.h>
#include <zlib.h>

#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

namespace sample {

namespace {

using Plist = zvib::PlistTree;

// Builds the byte strings that sample backups store: libplist trees for keyed archives and edit
// summaries, hand-appended bytes for typedstreams and note documents, and libheif for pictures.
// The keyed encoders fill a flat object list whose nodes refer to each other by index, then hand
// it to KeyedArchiveOf, which wraps it and serialises it through ToBinary. The Put helpers append
// to the caller's string, so the order of calls is the order of the bytes. EncodeEditSummary
// embeds what EncodeAttributedBody returns, and EncodeNoteData sends its nested message through
// Gzip. No state is kept between calls.
plist_t ClassEntry(const char *name, const char *super)
{
    plist_t cls = plist_new_dict();
    plist_dict_set_item(cls, "$classname", plist_new_string(name));
    plist_t classes = plist_new_array();
    plist_array_append_item(classes, plist_new_string(name));
    if (super)
        plist_array_append_item(classes, plist_new_string(super));
    plist_dict_set_item(cls, "$classes", classes);
    return cls;
}

// Copies libplist's buffer into a string and frees the buffer. The tree stays with the caller, and
// a null buffer gives an empty string.
std::string ToBinary(plist_t root)
{
    char *bytes = nullptr;
    uint32_t length = 0;
    plist_to_bin(root, &bytes, &length);
    std::string out(bytes ? bytes : "", bytes ? length : 0);
    plist_to_bin_free(bytes);
    return out;
}

// Typedstream integers: one byte for -110..127, else a tag and 2 or 4 bytes
// (little-endian in "streamtyped" archives).
void PutStreamInteger(std::string &out, int64_t v)
{
    // The range stops at -110 because the bytes below it, 0x80 to 0x91, are kept for tags such as
    // 0x81, 0x84 and 0x86. -110 itself is 0x92, the first byte that can also stand for a
    // reference.
    if (v >= -110 && v <= 127) {
        out += static_cast<char>(static_cast<int8_t>(v));
    } else if (v >= -32768 && v <= 32767) {
        // Tag for two bytes, low byte first: 1000 is 0x03E8 and comes out as 81 E8 03.
        out += '\x81';
        out += static_cast<char>(v & 0xFF);
        out += static_cast<char>((v >> 8) & 0xFF);
    } else {
        // Tag for four bytes. Just the low 32 bits are written, so callers must keep values and
        // text lengths within that range.
        out += '\x82';
        for (int i = 0; i < 4; ++i)
            out += static_cast<char>((v >> (8 * i)) & 0xFF);
    }
}

// Writes the tag for a string not seen before, its length in bytes, then the bytes: "@" becomes 84
// 01 40. Each new string also takes the next shared-string number, which later references count
// on.
void PutNewString(std::string &out, const std::string &s)
{
    out += '\x84';
    PutStreamInteger(out, static_cast<int64_t>(s.size()));
    out += s;
}

// A new class is its tag, its name and its version. The reader then expects the superclass, so a
// call must be followed by another class, a reference to one, or the 0x85 that ends the chain.
void PutNewClass(std::string &out, const std::string &name, int version)
{
    out += '\x84';
    PutNewString(out, name);
    PutStreamInteger(out, version);
}

// Seven bits per byte, lowest group first, with the top bit set while more follow: 300 becomes AC
// 02. Zero still yields one byte.
void PutVarint(std::string &out, uint64_t v)
{
    while (v >= 0x80) {
        out += static_cast<char>((v & 0x7F) | 0x80);
        v >>= 7;
    }
    out += static_cast<char>(v);
}

// Length-delimited protobuf field. The key is the number shifted by three with wire type 2 in the
// low bits, so field 5 starts with 0x2A. The payload must be complete, as its size goes before it.
void PutField(std::string &out, int number, const std::string &payload)
{
    PutVarint(out, (uint64_t(number) << 3) | 2);
    PutVarint(out, payload.size());
    out += payload;
}

// Same key layout with wire type 0, so field 1 starts with 0x08 and the value follows as a varint.
void PutVarintField(std::string &out, int number, uint64_t value)
{
    PutVarint(out, uint64_t(number) << 3);
    PutVarint(out, value);
}

// Counts UTF-16 units without converting. Continuation bytes are skipped and a lead byte from 0xF0
// up counts two, for the surrogate pair: "é" gives 1, an emoji of four bytes gives 2. The input is
// taken to be valid UTF-8.
size_t Utf16Length(const std::string &utf8)
{
    size_t n = 0;
    for (size_t i = 0; i < utf8.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(utf8[i]);
        if ((c & 0xC0) == 0x80)
            continue;
        n += c >= 0xF0 ? 2 : 1;
    }
    return n;
}

std::string Gzip(const std::string &data)
{
    z_stream zs{};
    // 15 is the largest window and the added 16 asks zlib for a gzip header and trailer instead of
    // its own wrapper.
    if (deflateInit2(&zs, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return std::string();
    // Room for the worst case, so that the one deflate call with Z_FINISH can complete without a
    // loop.
    std::string out(deflateBound(&zs, data.size()) + 32, '\0');
    zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.data()));
    zs.avail_in = static_cast<uInt>(data.size());
    zs.next_out = reinterpret_cast<Bytef *>(&out[0]);
    zs.avail_out = static_cast<uInt>(out.size());
    const int rc = deflate(&zs, Z_FINISH);
    out.resize(zs.total_out);
    deflateEnd(&zs);
    // Anything but Z_STREAM_END means the stream is cut short, so an empty string is returned
    // rather than partial data.
    return rc == Z_STREAM_END ? out : std::string();
}

// Deleter that lets unique_ptr release the context on each early return of MakeHeic; the two below
// do the same for encoder and image.
struct HeifContextFree {
    void operator()(heif_context *c) const
    {
        if (c)
            heif_context_free(c);
    }
};
struct HeifEncoderFree {
    void operator()(heif_encoder *e) const
    {
        if (e)
            heif_encoder_release(e);
    }
};
struct HeifImageFree {
    void operator()(heif_image *i) const
    {
        if (i)
            heif_image_release(i);
    }
};

// Write callback for libheif. The userdata must be the std::string given to heif_context_write;
// each chunk is added at its end.
heif_error AppendToString(heif_context *, const void *data, size_t size, void *userdata)
{
    static_cast<std::string *>(userdata)->append(static_cast<const char *>(data), size);
    return heif_error{heif_error_Ok, heif_suberror_Unspecified, "ok"};
}

// A keyed archive around `objects` (object 0 "$null" first), rooted at 1.
std::string KeyedArchiveOf(plist_t objects)
{
    // The root owns whatever is attached to it, so `objects` is freed together with it on return.
    // Callers must not free or use the list afterwards.
    Plist root(plist_new_dict());
    plist_t top = plist_new_dict();
    plist_dict_set_item(top, "root", plist_new_uid(1));
    plist_dict_set_item(root.get(), "$version", plist_new_uint(100000));
    plist_dict_set_item(root.get(), "$archiver", plist_new_string("NSKeyedArchiver"));
    plist_dict_set_item(root.get(), "$top", top);
    plist_dict_set_item(root.get(), "$objects", objects);
    return ToBinary(root.get());
}

}  // namespace

// The UIDs here are fixed numbers, so they hold only while the append order stays as listed: path
// at 2, class at 3, then the optional key data at 4 and its class at 5.
std::string EncodeArchivedFile(const ArchivedFile &file)
{
    // $objects: [ "$null", MBFile, relative path, MBFile class ]
    plist_t objects = plist_new_array();
    plist_array_append_item(objects, plist_new_string("$null"));

    plist_t mbfile = plist_new_dict();
    plist_dict_set_item(mbfile, "$class", plist_new_uid(3));
    plist_dict_set_item(mbfile, "Birth", plist_new_uint(static_cast<uint64_t>(file.birth)));
    plist_dict_set_item(mbfile, "Flags", plist_new_uint(0));
    plist_dict_set_item(mbfile, "GroupID", plist_new_uint(file.groupId));
    plist_dict_set_item(mbfile, "InodeNumber", plist_new_uint(file.inode));
    plist_dict_set_item(mbfile, "LastModified", plist_new_uint(static_cast<uint64_t>(file.lastModified)));
    plist_dict_set_item(mbfile, "LastStatusChange", plist_new_uint(static_cast<uint64_t>(file.lastStatusChange)));
    plist_dict_set_item(mbfile, "Mode", plist_new_uint(file.mode));
    plist_dict_set_item(mbfile, "ProtectionClass", plist_new_uint(file.protectionClass));
    plist_dict_set_item(mbfile, "RelativePath", plist_new_uid(2));
    plist_dict_set_item(mbfile, "Size", plist_new_uint(file.size));
    plist_dict_set_item(mbfile, "UserID", plist_new_uint(file.userId));
    // The array takes the node itself, not a copy, which is why the key can still be added to
    // mbfile further down.
    plist_array_append_item(objects, mbfile);
    plist_array_append_item(objects, plist_new_string(file.relativePath.c_str()));
    plist_array_append_item(objects, ClassEntry("MBFile", "NSObject"));
    // Without a key neither the EncryptionKey entry nor objects 4 and 5 exist, so the list ends at
    // the MBFile class.
    if (!file.encryptionKey.empty()) {
        // Objects 4 and 5: the key as archived mutable data, and its class.
        plist_dict_set_item(mbfile, "EncryptionKey", plist_new_uid(4));
        plist_t data = plist_new_dict();
        plist_dict_set_item(data, "NS.data", plist_new_data(file.encryptionKey.data(), file.encryptionKey.size()));
        plist_dict_set_item(data, "$class", plist_new_uid(5));
        plist_array_append_item(objects, data);
        plist_array_append_item(objects, ClassEntry("NSMutableData", "NSData"));
    }

    return KeyedArchiveOf(objects);
}

namespace {

// Appends an object and gives its UID.
plist_t Append(plist_t objects, plist_t object)
{
    plist_array_append_item(objects, object);
    // The UID is the index just filled: appending to a list of two gives UID 2. The returned node
    // is new and must be attached to a tree by the caller.
    return plist_new_uid(plist_array_get_size(objects) - 1);
}

}  // namespace

// Both parts are optional. With no texts and no retracted parts the result is a binary property
// list holding an empty dictionary.
std::string EncodeEditSummary(const std::vector<std::string> &texts, double firstEdit,
                              const std::vector<uint64_t> &retractedParts)
{
    Plist root(plist_new_dict());
    if (!texts.empty()) {
        plist_t history = plist_new_array();
        for (size_t i = 0; i < texts.size(); ++i) {
            plist_t entry = plist_new_dict();
            // Entries are a minute apart: a firstEdit of 1000 gives 1000, 1060, 1120.
            plist_dict_set_item(entry, "d", plist_new_real(firstEdit + 60.0 * static_cast<double>(i)));
            // An empty text leaves "t" out altogether instead of storing an archive of an empty
            // string.
            if (!texts[i].empty()) {
                const std::string body = EncodeAttributedBody(texts[i]);
                plist_dict_set_item(entry, "t", plist_new_data(body.data(), body.size()));
            }
            plist_array_append_item(history, entry);
        }
        plist_t parts = plist_new_dict();
        plist_dict_set_item(parts, "0", history);
        plist_dict_set_item(root.get(), "ec", parts);
    }
    if (!retractedParts.empty()) {
        plist_t parts = plist_new_array();
        for (uint64_t part : retractedParts)
            plist_array_append_item(parts, plist_new_uint(part));
        plist_dict_set_item(root.get(), "rp", parts);
    }
    return ToBinary(root.get());
}

// An archived dictionary of string keys, its values given as UIDs.
plist_t ArchivedDictionary(plist_t objects, const std::vector<std::pair<const char *, plist_t>> &entries)
{
    // Keys and values go into parallel arrays, where the same index makes a pair. Key strings and
    // the class entry are appended to `objects` here, but the dictionary itself is left for the
    // caller to place. The value UIDs are handed over, so a UID node can serve one entry only.
    plist_t dict = plist_new_dict();
    plist_t keys = plist_new_array();
    plist_t values = plist_new_array();
    for (const auto &entry : entries) {
        plist_array_append_item(keys, Append(objects, plist_new_string(entry.first)));
        plist_array_append_item(values, entry.second);
    }
    plist_dict_set_item(dict, "NS.keys", keys);
    plist_dict_set_item(dict, "NS.objects", values);
    plist_dict_set_item(dict, "$class", Append(objects, ClassEntry("NSDictionary", "NSObject")));
    return dict;
}

std::string EncodeLinkPayload(const std::string &url, const std::string &title, const std::string &summary)
{
    plist_t objects = plist_new_array();
    plist_array_append_item(objects, plist_new_string("$null"));
    // Holds index 1, which KeyedArchiveOf names as root, while later objects take the numbers from
    // 2 on.
    plist_array_append_item(objects, plist_new_dict());  // object 1, filled last
    plist_t metadata = plist_new_dict();
    // Metadata gets UID 2 and is filled after being appended. With all three fields given, its
    // class is 3, the NSURL, its string and class are 4 to 6, title 7 and summary 8; a field left
    // out moves the later ones down, which Append accounts for.
    plist_t metadataId = Append(objects, metadata);
    plist_dict_set_item(metadata, "$class", Append(objects, ClassEntry("LPLinkMetadata", "NSObject")));
    if (!url.empty()) {
        plist_t nsurl = plist_new_dict();
        plist_dict_set_item(metadata, "URL", Append(objects, nsurl));
        // UID 0 is "$null", meaning that the URL has no base and the relative part is the full
        // address.
        plist_dict_set_item(nsurl, "NS.base", plist_new_uid(0));
        plist_dict_set_item(nsurl, "NS.relative", Append(objects, plist_new_string(url.c_str())));
        plist_dict_set_item(nsurl, "$class", Append(objects, ClassEntry("NSURL", "NSObject")));
    }
    if (!title.empty())
        plist_dict_set_item(metadata, "title", Append(objects, plist_new_string(title.c_str())));
    if (!summary.empty())
        plist_dict_set_item(metadata, "summary", Append(objects, plist_new_string(summary.c_str())));
    // The dictionary's key and class are appended while the argument is built; then the dictionary
    // replaces the placeholder, which libplist frees.
    plist_array_set_item(objects, ArchivedDictionary(objects, {{"richLinkMetadata", metadataId}}), 1);
    return KeyedArchiveOf(objects);
}

std::string EncodeAppPayload(const std::string &caption)
{
    plist_t objects = plist_new_array();
    plist_array_append_item(objects, plist_new_string("$null"));
    plist_array_append_item(objects, plist_new_dict());  // object 1, filled last
    plist_t captionId = Append(objects, plist_new_string(caption.c_str()));
    // The inner call runs first, so the key "caption" takes 3 and the class 4 before the
    // dictionary itself lands at 5.
    plist_t infoId = Append(objects, ArchivedDictionary(objects, {{"caption", captionId}}));
    plist_array_set_item(objects, ArchivedDictionary(objects, {{"userInfo", infoId}}), 1);
    return KeyedArchiveOf(objects);
}

std::string EncodeAttributedBody(const std::string &text)
{
    std::string out;
    PutStreamInteger(out, 4);
    // Length of the signature "streamtyped" that follows, 11 characters.
    PutStreamInteger(out, 11);
    out += "streamtyped";
    PutStreamInteger(out, 1000);

    // Shared strings: 0 "@", 1..3 class names; objects: 0 the attributed
    // string, 1..3 its classes, 4 the string, 5..6 its classes.
    PutNewString(out, "@");
    out += '\x84';  // new object
    PutNewClass(out, "NSMutableAttributedString", 0);
    PutNewClass(out, "NSAttributedString", 0);
    PutNewClass(out, "NSObject", 0);
    out += '\x85';  // end of the class chain

    // References are 0x92 plus the number, so 0x92 is number 0. Strings and objects are counted
    // separately, and the byte's place decides which list is meant.
    out += '\x92';  // shared string 0: "@"
    out += '\x84';
    PutNewClass(out, "NSMutableString", 1);
    PutNewClass(out, "NSString", 1);
    // 0x95 is 0x92 + 3, object 3, which is NSObject. Putting another object or class before it
    // would shift the number and break this reference.
    out += '\x95';  // class read before: NSObject
    PutNewString(out, "+");
    // The string's length counts UTF-8 bytes, while the run below counts UTF-16 units: for "é"
    // they are 2 and 1.
    PutStreamInteger(out, static_cast<int64_t>(text.size()));
    out += text;
    out += '\x86';  // end of the string object

    // One attribute run over the whole text, pointing at an empty dictionary.
    PutNewString(out, "iI");
    PutStreamInteger(out, 1);
    PutStreamInteger(out, static_cast<int64_t>(Utf16Length(text)));
    out += '\x92';
    out += '\x84';
    PutNewClass(out, "NSDictionary", 0);
    out += '\x95';
    PutNewString(out, "i");
    PutStreamInteger(out, 0);
    out += '\x86';
    // The first 0x86 closes the dictionary, this one the attributed string.
    out += '\x86';
    return out;
}

// Messages are built from the inside out, since each field needs the size of its payload first.
// For "Hi" the run is 08 02, the note 12 02 48 69 2A 02 08 02, and the document 10 00 1A 08 before
// those eight bytes.
std::string EncodeNoteData(const std::string &text)
{
    std::string run;
    PutVarintField(run, 1, Utf16Length(text));
    std::string note;
    PutField(note, 2, text);
    PutField(note, 5, run);
    std::string document;
    PutVarintField(document, 2, 0);
    PutField(document, 3, note);
    std::string root;
    PutVarintField(root, 1, 0);
    PutField(root, 2, document);
    return Gzip(root);
}

std::string MakeHeic(int width, int height, uint32_t seed)
{
    // Sizes of zero or less are turned away before libheif is asked and before they can serve as
    // divisors below.
    if (width <= 0 || height <= 0 || !heif_have_encoder_for_format(heif_compression_HEVC))
        return std::string();
    std::unique_ptr<heif_context, HeifContextFree> ctx(heif_context_alloc());
    heif_encoder *rawEncoder = nullptr;
    if (!ctx || heif_context_get_encoder_for_format(ctx.get(), heif_compression_HEVC, &rawEncoder).code != heif_error_Ok)
        return std::string();
    // Declared after the context, so it is released before it.
    std::unique_ptr<heif_encoder, HeifEncoderFree> encoder(rawEncoder);
    heif_encoder_set_lossy_quality(encoder.get(), 60);
    heif_encoder_set_logging_level(encoder.get(), 0);

    heif_image *rawImage = nullptr;
    if (heif_image_create(width, height, heif_colorspace_RGB, heif_chroma_interleaved_RGB, &rawImage).code !=
        heif_error_Ok)
        return std::string();
    std::unique_ptr<heif_image, HeifImageFree> image(rawImage);
    if (heif_image_add_plane(image.get(), heif_channel_interleaved, width, height, 8).code != heif_error_Ok)
        return std::string();
    int stride = 0;
    uint8_t *plane = heif_image_get_plane(image.get(), heif_channel_interleaved, &stride);
    if (!plane)
        return std::string();
    for (int y = 0; y < height; ++y) {
        // Rows are found by the stride libheif reports, which may exceed 3 * width because of
        // padding.
        uint8_t *row = plane + static_cast<size_t>(y) * stride;
        for (int x = 0; x < width; ++x) {
            // Red rises from left to right, green from top to bottom, and blue is a checkerboard
            // of 16-pixel squares; the seed shifts each. At x 128, y 0, width 256 and seed 1 the
            // pixel is 164, 91, 41.
            row[3 * x + 0] = static_cast<uint8_t>((x * 255 / width + seed * 37) & 0xFF);
            row[3 * x + 1] = static_cast<uint8_t>((y * 255 / height + seed * 91) & 0xFF);
            row[3 * x + 2] = static_cast<uint8_t>(((x / 16 + y / 16) % 2 ? 220 : 40) ^ (seed & 0x3F));
        }
    }
    heif_image_handle *handle = nullptr;
    if (heif_context_encode_image(ctx.get(), image.get(), encoder.get(), nullptr, &handle).code != heif_error_Ok)
        return std::string();
    // The handle is not needed for writing: the context keeps the encoded image.
    heif_image_handle_release(handle);

    std::string bytes;
    heif_writer writer{};
    writer.writer_api_version = 1;
    writer.write = AppendToString;
    if (heif_context_write(ctx.get(), &writer, &bytes).code != heif_error_Ok)
        return std::string();
    return bytes;
}

}  // namespace sample

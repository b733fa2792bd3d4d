// Byte formats that current devices write inside their databases and
// backups, produced here from scratch for sample backups: the keyed archive
// of a manifest row, archived attributed strings of message bodies, gzipped
// note documents, and HEIC pictures.
#ifndef SAMPLE_MODERN_ENCODERS_H
#define SAMPLE_MODERN_ENCODERS_H

#include <cstdint>
#include <string>
#include <vector>

namespace sample {

// The description of one file that Manifest.db keeps in its `file` column.
struct ArchivedFile {
    std::string relativePath;
    uint64_t size = 0;
    uint16_t mode = 0100644;
    uint64_t inode = 0;
    uint32_t userId = 501;
    uint32_t groupId = 501;
    int64_t lastModified = 0;      // seconds since 1970
    int64_t lastStatusChange = 0;  // seconds since 1970
    int64_t birth = 0;             // seconds since 1970
    uint8_t protectionClass = 3;
    std::string encryptionKey;  // raw bytes; empty: no key in the archive
};

// A binary keyed archive with an "MBFile" root object.
std::string EncodeArchivedFile(const ArchivedFile &file);

// A typedstream archive of an NSMutableAttributedString holding `text`
// (UTF-8), shaped like message.attributedBody.
std::string EncodeAttributedBody(const std::string &text);

// A message's message_summary_info (a binary property list): the edit
// history of part 0 under "ec" (`texts` oldest first, the last being the
// current text; each an archived string, "" an entry without text, d its
// time 60 s after the one before `firstEdit`) and the retracted parts "rp".
std::string EncodeEditSummary(const std::vector<std::string> &texts, double firstEdit,
                              const std::vector<uint64_t> &retractedParts);

// A link balloon's payload_data: a keyed archive whose root holds
// "richLinkMetadata" (URL as an archived NSURL, title, summary; "" leaves
// a field out).
std::string EncodeLinkPayload(const std::string &url, const std::string &title, const std::string &summary);

// An app message's payload_data: a keyed archive whose root holds
// "userInfo" with "caption".
std::string EncodeAppPayload(const std::string &caption);

// A gzip-compressed note document whose note text is `text`.
std::string EncodeNoteData(const std::string &text);

// An HEVC-coded HEIC picture of the given size with a pattern that differs
// by seed; "" when this machine's libheif has no HEVC encoder.
std::string MakeHeic(int width, int height, uint32_t seed);

}  // namespace sample

#endif

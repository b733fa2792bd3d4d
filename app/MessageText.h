// How a message reads on screen and on its page: the device's placeholder
// characters for attachments become the attachments' names. The grids, the
// conversation view and the messages page share it. Messages keep their
// texts as UTF-8; ShownText makes window text of them where they are shown.
#ifndef RESTAVIO_MESSAGE_TEXT_H
#define RESTAVIO_MESSAGE_TEXT_H

#include "ItemModel.h"

#include <wx/intl.h>
#include <wx/string.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

// Length of the well-formed UTF-8 sequence that starts at `at`; 0 when the
// bytes there are malformed (overlong, surrogate, cut short, stray byte).
inline size_t Utf8SequenceLength(std::string_view text, size_t at)
{
    const auto lead = static_cast<unsigned char>(text[at]);
    if (lead < 0x80)
        return 1;
    size_t length = 0;
    uint32_t code = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        code = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        code = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        code = lead & 0x07;
    } else {
        return 0;
    }
    if (at + length > text.size())
        return 0;
    for (size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[at + k]);
        if ((next & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (next & 0x3F);
    }
    static const uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < kSmallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return length;
}

inline bool IsWellFormedUtf8(std::string_view text)
{
    for (size_t at = 0; at < text.size();) {
        const size_t length = Utf8SequenceLength(text, at);
        if (length == 0)
            return false;
        at += length;
    }
    return true;
}

// The text with every malformed byte replaced by U+FFFD.
inline std::string RepairedUtf8(std::string_view text)
{
    std::string repaired;
    repaired.reserve(text.size());
    for (size_t at = 0; at < text.size();) {
        const size_t length = Utf8SequenceLength(text, at);
        if (length == 0) {
            repaired += "\xEF\xBF\xBD";
            ++at;
        } else {
            repaired.append(text, at, length);
            at += length;
        }
    }
    return repaired;
}

// Window text of UTF-8 bytes. Malformed bytes read as U+FFFD instead of
// emptying the whole text, as the toolkit's strict conversion would.
inline wxString ShownText(std::string_view utf8)
{
    if (utf8.empty())
        return wxString();
    const wxString strict = wxString::FromUTF8(utf8.data(), utf8.size());
    if (!strict.empty())
        return strict;
    const std::string repaired = RepairedUtf8(utf8);
    return wxString::FromUTF8(repaired.data(), repaired.size());
}

// Window text of at most `limit` characters of well-formed UTF-8 bytes; `more`
// is set to the number of characters left out. Only what is shown is
// converted: a message can be megabytes long.
inline wxString ShownText(std::string_view utf8, size_t limit, size_t &more)
{
    size_t at = 0;
    for (size_t characters = 0; at < utf8.size() && characters < limit; ++characters) {
        const size_t length = Utf8SequenceLength(utf8, at);
        at += length > 0 ? length : 1;
    }
    more = 0;
    for (size_t i = at; i < utf8.size(); ++i)
        if ((static_cast<unsigned char>(utf8[i]) & 0xC0) != 0x80)  // not a continuation byte
            ++more;
    return ShownText(utf8.substr(0, at));
}

inline std::string Utf8OfText(const wxString &text)
{
    const wxScopedCharBuffer bytes = text.utf8_str();
    return std::string(bytes.data(), bytes.length());
}

// "[Attachment: name]", translated.
inline wxString AttachmentLabel(const wxString &name)
{
    // TRANSLATORS: %s is the file name of a picture or file sent in a message
    return wxString::Format(_("[Attachment: %s]"), name);
}

// The message's text (UTF-8) without its object-replacement characters,
// followed by one AttachmentLabel line per attachment that `shownAsPicture`
// (when given) does not claim. A message of attachments alone reads as their
// labels.
inline std::string MessageDisplayText(const Message &message,
                                      const std::function<bool(std::string_view name)> &shownAsPicture = {})
{
    static constexpr std::string_view kPlaceholder = "\xEF\xBF\xBC";  // U+FFFC
    const std::string_view source = message.text();
    std::string text;
    text.reserve(source.size());
    for (size_t at = 0; at < source.size();) {
        const size_t found = source.find(kPlaceholder, at);
        text.append(source.substr(at, found == std::string_view::npos ? std::string_view::npos : found - at));
        if (found == std::string_view::npos)
            break;
        at = found + kPlaceholder.size();
    }
    if (text.find_first_not_of(" \t\r\n") == std::string::npos)
        text.clear();
    if (!message.hasAttachments())
        return text;
    for (std::string_view name : message.attachments()) {
        if (shownAsPicture && shownAsPicture(name))
            continue;
        if (!text.empty())
            text += "\n";
        text += Utf8OfText(AttachmentLabel(ShownText(name)));
    }
    return text;
}

// Who sent a received message: the sender's name, else the address; "" for
// the owner's own messages.
inline std::string_view MessageSenderText(const Message &message)
{
    if (message.type != 0)
        return std::string_view();
    return message.senderName().empty() ? message.sender() : message.senderName();
}

#endif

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

// "[Audio message: name]", in place of the attachment label of an audio message.
inline wxString AudioLabel(const wxString &name)
{
    // TRANSLATORS: %s is the file name of a recorded voice message
    return wxString::Format(_("[Audio message: %s]"), name);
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
        const bool audio = message.extras() && message.extras()->audio;
        text += Utf8OfText(audio ? AudioLabel(ShownText(name)) : AttachmentLabel(ShownText(name)));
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

// ---- reactions, edits, unsent messages, replies, group events, app messages

// A reaction as one emoji: the tapbacks' own, the chosen emoji, or a
// sticker's sign.
inline std::string ReactionGlyph(const MessageReaction &reaction)
{
    static const std::pair<const char *, const char *> kGlyphs[] = {
        {"love", "\xE2\x9D\xA4\xEF\xB8\x8F"},
        {"like", "\xF0\x9F\x91\x8D"},
        {"dislike", "\xF0\x9F\x91\x8E"},
        {"laugh", "\xF0\x9F\x98\x82"},
        {"emphasize", "\xE2\x80\xBC\xEF\xB8\x8F"},
        {"question", "\xE2\x9D\x93"},
        {"sticker", "\xF0\x9F\x96\xBC\xEF\xB8\x8F"},
    };
    if (reaction.kind == "emoji" && !reaction.emoji.empty())
        return reaction.emoji;
    for (const auto &glyph : kGlyphs) {
        if (reaction.kind == glyph.first)
            return glyph.second;
    }
    return "\xE2\x9D\x94";  // a reaction of a kind not known yet
}

// Who reacted: the name, else the address; "me" for the owner.
inline std::string ReactorText(const MessageReaction &reaction)
{
    if (reaction.sender.empty())
        // TRANSLATORS: the device's owner as the one who reacted to a message, as in "👍 me"
        return Utf8OfText(_("me"));
    return reaction.name.empty() ? reaction.sender : reaction.name;
}

// "❤️ Anna; 👍 me"; "" without reactions.
inline std::string ReactionsText(const MessageExtras &extras)
{
    std::string text;
    for (const MessageReaction &reaction : extras.reactions) {
        if (!text.empty())
            text += "; ";
        text += ReactionGlyph(reaction) + " " + ReactorText(reaction);
    }
    return text;
}

// A person of a group event as shown: "You" for the owner.
inline wxString EventPerson(const std::string &shown)
{
    // TRANSLATORS: the device's owner as the one who did something in a group, as in "You added Ben"
    return shown.empty() ? _("You") : ShownText(shown);
}

// The sentence of a group event: "Anna named the conversation “Trip”".
inline wxString EventText(const MessageEvent &event)
{
    const wxString actor = EventPerson(event.actor);
    const wxString target = ShownText(event.target);
    if (event.action == "added")
        // TRANSLATORS: a group event; the first %s is who added, the second who was added
        return wxString::Format(_("%s added %s"), actor, target);
    if (event.action == "removed")
        // TRANSLATORS: a group event; the first %s is who removed, the second who was removed
        return wxString::Format(_("%s removed %s"), actor, target);
    if (event.action == "renamed")
        // TRANSLATORS: a group event; the first %s is a person, the second the group's new name
        return wxString::Format(_("%s named the conversation \"%s\""), actor, ShownText(event.title));
    if (event.action == "left")
        // TRANSLATORS: a group event; %s is a person
        return wxString::Format(_("%s left the conversation"), actor);
    if (event.action == "photo_changed")
        // TRANSLATORS: a group event; %s is a person
        return wxString::Format(_("%s changed the group photo"), actor);
    if (event.action == "photo_removed")
        // TRANSLATORS: a group event; %s is a person
        return wxString::Format(_("%s removed the group photo"), actor);
    if (event.action == "kept_audio")
        // TRANSLATORS: a group event; %s is a person who kept an audio message from expiring
        return wxString::Format(_("%s kept an audio message"), actor);
    if (event.action == "shareplay")
        // TRANSLATORS: a group event; %s is a person; SharePlay is watching or listening together
        return wxString::Format(_("%s started SharePlay"), actor);
    // TRANSLATORS: a group event of a kind this program does not know; %s is a person
    return wxString::Format(_("%s changed the conversation"), actor);
}

// In place of an unsent message; `sender` as shown, "" for the owner.
inline wxString UnsentText(const std::string &sender)
{
    if (sender.empty())
        return _("You unsent this message");
    // TRANSLATORS: in place of a message its sender took back; %s is the sender
    return wxString::Format(_("This message was unsent by %s"), ShownText(sender));
}

// "This message was unsent" in one part of a message that kept the others.
inline wxString UnsentPartsText(uint64_t parts)
{
    // TRANSLATORS: under a message some of whose parts (pictures, texts) were taken back
    return wxString::Format(wxPLURAL("%llu part was unsent", "%llu parts were unsent", parts),
                            static_cast<unsigned long long>(parts));
}

// One line for an app message, "" for none: a link's title and address,
// a payment's amount, the kind of a drawn message, an app's name.
inline wxString AppText(const MessageExtras &extras)
{
    if (extras.app.empty())
        return wxString();
    if (extras.app == "link") {
        const wxString url = ShownText(extras.url);
        return extras.title.empty() ? url : ShownText(extras.title) + "\n" + url;
    }
    if (extras.app == "applepay")
        // TRANSLATORS: a payment sent in a message; %s is the amount, such as $265
        return wxString::Format(_("[Apple Pay: %s]"), ShownText(extras.amount));
    if (extras.app == "handwriting")
        return _("[Handwritten message]");
    if (extras.app == "digitaltouch")
        return _("[Digital Touch message]");
    // TRANSLATORS: a message made by an app inside the messages app; %s is the app's name
    return wxString::Format(_("[App message: %s]"), ShownText(extras.app));
}

// A short quote of the answered message: its first line, cut at 60 characters.
inline wxString ReplyQuote(const wxString &answered)
{
    wxString quote = answered.BeforeFirst('\n');
    if (quote.length() > 60)
        quote = quote.Left(59) + wxUniChar(0x2026);
    // TRANSLATORS: above a reply; %s is the start of the message it answers
    return wxString::Format(_("Reply to \"%s\""), quote);
}

// Beside an edited message.
inline wxString EditedLabel()
{
    // TRANSLATORS: beside a message that was changed after it was sent
    return _("Edited");
}

// The earlier texts of an edited message, one a line, for a tooltip.
inline wxString EarlierTextsTip(const MessageExtras &extras)
{
    // TRANSLATORS: heading of the list of a message's texts before it was edited
    wxString tip = _("Earlier texts:");
    for (const std::string &text : extras.edits)
        tip += "\n" + wxString(wxUniChar(0x2022)) + " " + ShownText(text);
    return tip;
}

// What a bubble or a transcript shows as the message's body: an app
// message's line in place of its text (a link's address is in that line),
// followed by the other app messages' own words; events and unsent messages
// read as their sentences.
inline std::string MessageBodyText(const Message &message,
                                   const std::function<bool(std::string_view name)> &shownAsPicture = {})
{
    const MessageExtras *extras = message.extras();
    if (!extras)
        return MessageDisplayText(message, shownAsPicture);
    if (!extras->event.action.empty())
        return Utf8OfText(EventText(extras->event));
    if (extras->unsent)
        return Utf8OfText(UnsentText(std::string(MessageSenderText(message))));
    std::string text = MessageDisplayText(message, shownAsPicture);
    if (!extras->app.empty()) {
        const bool replaces = extras->app == "link" || extras->app == "applepay";
        std::string line = Utf8OfText(AppText(*extras));
        if (!replaces && !text.empty())
            line += "\n" + text;
        text = std::move(line);
    }
    if (extras->unsentParts > 0)
        text += (text.empty() ? "" : "\n") + Utf8OfText(UnsentPartsText(extras->unsentParts));
    return text;
}

#endif

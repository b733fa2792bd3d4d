// Stored values of newer messages databases and what they mean.
#include "MessageExtras.h"

#include "KeyedArchive.h"
#include "TypedStream.h"
#include "../PlistGuard.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace zvib {

namespace {

// The order is the format: ReactionTypeOf uses the last digit of a type, 0 to 7, as the index, so
// a kind moved or inserted here renames the stored reactions.
const char *const kReactionKinds[] = {"love", "like", "dislike", "laugh", "emphasize", "question", "emoji", "sticker"};

std::string Lower(std::string text)
{
    // std::tolower is undefined for negative values, which a plain char can hold for bytes of 0x80
    // and up, hence the cast to unsigned char first.
    for (char &c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

bool StartsWith(const std::string &text, const char *prefix)
{
    // compare() shortens its range to the text's end, so a text shorter than the prefix is simply
    // unequal and needs no length check.
    return text.compare(0, std::char_traits<char>::length(prefix), prefix) == 0;
}

bool EndsWith(const std::string &text, const char *suffix)
{
    const size_t n = std::char_traits<char>::length(suffix);
    // The size test must come first: text.size() - n would wrap around for a text shorter than the
    // suffix.
    return text.size() >= n && text.compare(text.size() - n, n, suffix) == 0;
}

std::string AfterLast(const std::string &text, char separator)
{
    const size_t at = text.rfind(separator);
    // Without the separator the whole text is the answer, so "a:b:c" gives "c" and "abc" stays
    // "abc".
    return at == std::string::npos ? text : text.substr(at + 1);
}

// Devices write these blobs as binary lists. Other bytes are a value this
// reader does not know, not a damaged backup: they are left unparsed, so
// that the category is not reported incomplete for them.
bool BinaryList(const void *data, size_t size)
{
    // Eight bytes are the magic and the two version digits; only the six of the magic are
    // compared, so any version goes on to the parser.
    return data && size >= 8 && std::memcmp(data, "bplist", 6) == 0;
}

// The text of an edit entry's archived string; nullopt when unreadable.
std::optional<std::string> EntryText(plist_t entry)
{
    // An entry that is no dictionary is treated like one without "t": both give an empty text,
    // which ReadEditHistory takes as unsent when it is the last entry. An entry whose "t" is not
    // data gives nullopt instead, and that never marks a part as unsent.
    plist_t t = plist_get_node_type(entry) == PLIST_DICT ? plist_dict_get_item(entry, "t") : nullptr;
    if (!t)
        return std::string();  // an entry without text left nothing
    if (plist_get_node_type(t) != PLIST_DATA)
        return std::nullopt;
    uint64_t length = 0;
    const char *bytes = plist_get_data_ptr(t, &length);
    if (!bytes || length == 0)
        return std::string();
    return AttributedBodyText(bytes, static_cast<size_t>(length));
}

void AddPart(std::vector<int64_t> &parts, int64_t part)
{
    // The retracted list and the edit entries can both name the same part; keeping each number
    // once lets the size of the list stand for the number of unsent parts.
    if (std::find(parts.begin(), parts.end(), part) == parts.end())
        parts.push_back(part);
}

}  // namespace

ReactionType ReactionTypeOf(int64_t associatedType)
{
    ReactionType type;
    // 2001 gives "like", 3001 gives "like" with removal set. A type outside both ranges, such as
    // 1000 for a placed sticker, leaves the kind empty, which means no reaction.
    if (associatedType >= 2000 && associatedType <= 2007) {
        type.kind = kReactionKinds[associatedType - 2000];
    } else if (associatedType >= 3000 && associatedType <= 3007) {
        type.kind = kReactionKinds[associatedType - 3000];
        type.removal = true;
    }
    return type;
}

ReactionTarget ReactionTargetOf(const std::string &associated)
{
    ReactionTarget target;
    if (StartsWith(associated, "bp:")) {
        target.guid = associated.substr(3);
    } else if (StartsWith(associated, "p:")) {
        const size_t slash = associated.find('/');
        // A "p:" value without a slash has no guid to cut out, so the target stays empty rather
        // than taking the raw value for a guid.
        if (slash == std::string::npos)
            return target;
        // strtol stops at the slash: "p:2/ABC" gives part 2 and guid "ABC". With no digits there
        // the part is 0.
        target.part = static_cast<int32_t>(std::strtol(associated.c_str() + 2, nullptr, 10));
        target.guid = associated.substr(slash + 1);
    } else {
        target.guid = associated;
    }
    return target;
}

EditHistory ReadEditHistory(const void *data, size_t size)
{
    EditHistory history;
    if (!BinaryList(data, size))
        return history;
    PlistTree tree(ParsePlistBounded(data, size, kDeviceListLimits));
    if (!tree || plist_get_node_type(tree.get()) != PLIST_DICT)
        return history;
    // Set once the top dictionary is there, so a list with neither "rp" nor "ec" is still readable
    // and just has no edits.
    history.readable = true;

    plist_t retracted = plist_dict_get_item(tree.get(), "rp");
    if (retracted && plist_get_node_type(retracted) == PLIST_ARRAY) {
        for (uint32_t i = 0; i < plist_array_get_size(retracted); ++i) {
            plist_t part = plist_array_get_item(retracted, i);
            uint64_t value = 0;
            if (plist_get_node_type(part) == PLIST_UINT)
                plist_get_uint_val(part, &value);
            AddPart(history.unsentParts, static_cast<int64_t>(value));
        }
    }

    plist_t edits = plist_dict_get_item(tree.get(), "ec");
    if (!edits || plist_get_node_type(edits) != PLIST_DICT)
        return history;
    // Parts by number: the first edited one gives the earlier texts.
    plist_dict_iter it = nullptr;
    plist_dict_new_iter(edits, &it);
    // The values are borrowed from `tree` and stay valid only while it lives; the keys and the
    // iterator are allocated for the caller and freed here.
    std::vector<std::pair<int64_t, plist_t>> parts;
    for (;;) {
        char *key = nullptr;
        plist_t value = nullptr;
        plist_dict_next_item(edits, it, &key, &value);
        if (!key)
            break;
        char *end = nullptr;
        const long part = std::strtol(key, &end, 10);
        // Only keys that are a number to their last character count: "" fails end != key and "1x"
        // leaves an 'x' behind.
        if (end != key && *end == '\0' && value && plist_get_node_type(value) == PLIST_ARRAY)
            parts.emplace_back(part, value);
        free(key);
    }
    free(it);
    // The keys are text, so the numbers are sorted as numbers: part 10 comes after part 2.
    std::sort(parts.begin(), parts.end(), [](const std::pair<int64_t, plist_t> &a, const std::pair<int64_t, plist_t> &b) {
        return a.first < b.first;
    });
    bool earlierTaken = false;
    for (const auto &part : parts) {
        const uint32_t n = plist_array_get_size(part.second);
        if (n == 0)
            continue;
        // Entries run from oldest to newest, so the last is the part's present text. Entries "Hi"
        // and then "" mark the part as unsent and still give "Hi" as an earlier text below.
        const std::optional<std::string> last = EntryText(plist_array_get_item(part.second, n - 1));
        if (last && last->empty())
            AddPart(history.unsentParts, part.first);
        // A single entry is the present text with nothing before it. Such a part does not use up
        // earlierTaken, so a later part with real edits can still supply the texts.
        if (earlierTaken || n < 2)
            continue;
        earlierTaken = true;
        for (uint32_t i = 0; i + 1 < n; ++i) {
            // An unreadable earlier text is left out and the others are kept, so earlierTexts can
            // be shorter than the number of edits.
            if (std::optional<std::string> text = EntryText(plist_array_get_item(part.second, i)))
                history.earlierTexts.push_back(std::move(*text));
        }
    }
    return history;
}

std::string GroupActionOf(int64_t itemType, int64_t groupActionType)
{
    // The second number matters only for item types 1 and 3: (3, 1) is "photo_changed", while (2,
    // 1) is "renamed" whatever the 1 says. Unknown numbers become "other", so that the event is
    // not mistaken for a message, which is what "" means.
    switch (itemType) {
    case 0: return std::string();
    case 1:
        if (groupActionType == 0)
            return "added";
        if (groupActionType == 1)
            return "removed";
        return "other";
    case 2: return "renamed";
    case 3:
        if (groupActionType == 0)
            return "left";
        if (groupActionType == 1)
            return "photo_changed";
        if (groupActionType == 2)
            return "photo_removed";
        return "other";
    case 5: return "kept_audio";
    case 6: return "shareplay";
    default: return "other";
    }
}

Balloon ReadBalloon(const std::string &bundleId, const void *payload, size_t size, const std::string &text)
{
    Balloon balloon;
    if (bundleId.empty())
        return balloon;
    const bool list = BinaryList(payload, size);
    const KeyedArchive archive(list ? payload : nullptr, list ? size : 0);
    // Without a valid archive root is null and the lookups below are still made, so Member and
    // String have to accept a null node; the message's text then fills in.
    plist_t root = archive.valid() ? archive.root() : nullptr;
    if (bundleId == "com.apple.messages.URLBalloonProvider") {
        balloon.app = "link";
        plist_t metadata = archive.Member(root, "richLinkMetadata");
        for (const char *key : {"URL", "originalURL"}) {
            plist_t url = archive.Member(metadata, key);
            // An address is normally an archived URL object with its text under "NS.relative".
            // Where the member is a plain string node instead, it is read directly from the
            // metadata under the same key.
            std::optional<std::string> address = archive.String(url, "NS.relative");
            if (!address && url && plist_get_node_type(url) == PLIST_STRING)
                address = archive.String(metadata, key);
            if (address && !address->empty()) {
                balloon.url = std::move(*address);
                break;
            }
        }
        if (balloon.url.empty())
            balloon.url = text;
        balloon.title = archive.String(metadata, "title").value_or(std::string());
        balloon.summary = archive.String(metadata, "summary").value_or(std::string());
        return balloon;
    }
    if (EndsWith(bundleId, "PeerPaymentMessagesExtension")) {
        balloon.app = "applepay";
        plist_t info = archive.Member(root, "userInfo");
        // The three candidates are in order of preference and the first that is not empty wins.
        // The loop variable is a copy because the elements of a braced list are const and could
        // not be moved from.
        for (std::optional<std::string> amount :
             {archive.String(info, "amount"), archive.String(info, "caption"), archive.String(root, "ldtext")}) {
            if (amount && !amount->empty()) {
                balloon.amount = std::move(*amount);
                break;
            }
        }
        if (balloon.amount.empty())
            balloon.amount = text;
        return balloon;
    }
    if (bundleId == "com.apple.Handwriting.HandwritingProvider")
        balloon.app = "handwriting";
    else if (bundleId == "com.apple.DigitalTouchBalloonProvider")
        balloon.app = "digitaltouch";
    else
        balloon.app = AfterLast(bundleId, ':');
    return balloon;
}

std::string EffectOf(const std::string &styleId)
{
    static const char bubble[] = "com.apple.MobileSMS.expressivesend.";
    static const char screen[] = "com.apple.messages.effect.CK";
    const size_t start = sizeof screen - 1;
    // "com.apple.messages.effect.CKConfettiEffect" has 42 characters; less the 28 of the prefix
    // and the 6 of "Effect", 8 remain: "confetti". The size test asks for at least one character
    // between the two.
    if (StartsWith(styleId, screen) && EndsWith(styleId, "Effect") && styleId.size() > start + 6)
        return Lower(styleId.substr(start, styleId.size() - start - 6));
    if (StartsWith(styleId, bubble))
        return Lower(styleId.substr(sizeof bubble - 1));
    // An effect of another form: its last word, so that it still shows.
    return Lower(AfterLast(styleId, '.'));
}

}  // namespace zvib

// What newer messages databases keep beside a message's text: reactions,
// edits and unsending, group events, app balloons and send effects. Each
// reader takes the stored value and gives what it means, "" or nothing when
// the value is unknown, so that the message itself is always kept.
#ifndef ZV_MODERN_MESSAGEEXTRAS_H
#define ZV_MODERN_MESSAGEEXTRAS_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zvib {

// A row's associated_message_type as a reaction: the kind ("love", ...,
// "sticker") of 2000-2007, and for 3000-3007 the removal of one.
struct ReactionType {
    std::string kind;      // "" when the type is no reaction
    bool removal = false;  // 3000-3007
};
ReactionType ReactionTypeOf(int64_t associatedType);

// The type of a sticker placed on a message (with a sticker attachment).
inline constexpr int64_t kStickerPlacement = 1000;

// associated_message_guid "p:N/GUID" or "bp:GUID": the target's guid and part.
struct ReactionTarget {
    std::string guid;
    int32_t part = 0;
};
ReactionTarget ReactionTargetOf(const std::string &associated);

// Edits and unsending from message_summary_info (a binary property list).
struct EditHistory {
    std::vector<std::string> earlierTexts;  // of the first edited part, oldest first
    std::vector<int64_t> unsentParts;       // parts listed as retracted, or whose last text is empty
    bool readable = false;                  // the list parsed
};
EditHistory ReadEditHistory(const void *data, size_t size);

// item_type and group_action_type of a group event: "added", "removed",
// "renamed", "left", "photo_changed", "photo_removed", "kept_audio",
// "shareplay" or "other"; "" for item type 0 (a message).
std::string GroupActionOf(int64_t itemType, int64_t groupActionType);

// An app balloon's content, from balloon_bundle_id and payload_data.
struct Balloon {
    std::string app;  // "link", "applepay", "handwriting", "digitaltouch" or the app's own name
    std::string url, title, summary, amount;
};
// `text` is the message's text, the address of a link or the payment's
// words when the payload (a keyed archive) does not say.
Balloon ReadBalloon(const std::string &bundleId, const void *payload, size_t size, const std::string &text);

// expressive_send_style_id as a short name: "impact", ..., "confetti", ...
std::string EffectOf(const std::string &styleId);

}  // namespace zvib

#endif

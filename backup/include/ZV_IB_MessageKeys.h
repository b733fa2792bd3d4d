/* The keys of KindMessages that newer messages databases add to a
 * conversation and to a message dictionary. Each is present only where it
 * applies; a database without the columns (iOS 9 and older) gives none. */
#ifndef ZV_IB_MESSAGEKEYS_H
#define ZV_IB_MESSAGEKEYS_H

/* ---- conversation ----------------------------------------------------- */

/* array of strings: a group's member addresses, in the database's order */
#define ZVIB_KEY_MEMBERS "members"
/* array of strings beside "members": each member's name from the contacts,
 * "" when none */
#define ZVIB_KEY_MEMBER_NAMES "member_names"

/* ---- message ---------------------------------------------------------- */

/* array of dictionaries, in date order: the reactions standing on the
 * message (reactions are no messages of their own) */
#define ZVIB_KEY_REACTIONS "reactions"
/* in a reaction: string, the reacting address, "" for the owner */
#define ZVIB_KEY_REACTION_SENDER "sender"
/* in a reaction: string, that address's name from the contacts or "" */
#define ZVIB_KEY_REACTION_SENDER_NAME "sender_name"
/* in a reaction: string, one of the ZVIB_REACTION_* kinds */
#define ZVIB_KEY_REACTION_KIND "kind"
/* in a reaction of kind "emoji": string, the emoji */
#define ZVIB_KEY_REACTION_EMOJI "emoji"
/* in a reaction: unsigned integer, the message part reacted to, when above 0 */
#define ZVIB_KEY_REACTION_PART "part"
/* in a reaction: string, the usual date text */
#define ZVIB_KEY_REACTION_DATE "date"

#define ZVIB_REACTION_LOVE "love"
#define ZVIB_REACTION_LIKE "like"
#define ZVIB_REACTION_DISLIKE "dislike"
#define ZVIB_REACTION_LAUGH "laugh"
#define ZVIB_REACTION_EMPHASIZE "emphasize"
#define ZVIB_REACTION_QUESTION "question"
#define ZVIB_REACTION_EMOJI "emoji"
#define ZVIB_REACTION_STICKER "sticker"

/* string: the date text of the last edit */
#define ZVIB_KEY_EDITED "edited"
/* array of strings: the edited part's earlier texts, oldest first, without
 * the current one ("text") */
#define ZVIB_KEY_EDITS "edits"
/* boolean true: every part was taken back; "text" is "" */
#define ZVIB_KEY_UNSENT "unsent"
/* unsigned integer: how many parts were taken back while others stay */
#define ZVIB_KEY_UNSENT_PARTS "unsent_parts"
/* unsigned integer: the 0-based index, in the same conversation's "message"
 * array, of the message this one answers */
#define ZVIB_KEY_REPLY_TO "reply_to"

/* dictionary: a group event in place of a message (whose "text" is "") */
#define ZVIB_KEY_EVENT "event"
/* in an event: string, one of the ZVIB_EVENT_* actions */
#define ZVIB_KEY_EVENT_ACTION "action"
/* in an event: string, who acted, "" for the owner */
#define ZVIB_KEY_EVENT_ACTOR "actor"
/* in an event: string, the address acted on (added, removed), "" when none */
#define ZVIB_KEY_EVENT_TARGET "target"
/* in an event: string, the conversation's new name (renamed) */
#define ZVIB_KEY_EVENT_TITLE "title"
/* in an event: strings, the actor's and the target's names from the
 * contacts, "" when none */
#define ZVIB_KEY_EVENT_ACTOR_NAME "actor_name"
#define ZVIB_KEY_EVENT_TARGET_NAME "target_name"

#define ZVIB_EVENT_ADDED "added"
#define ZVIB_EVENT_REMOVED "removed"
#define ZVIB_EVENT_RENAMED "renamed"
#define ZVIB_EVENT_LEFT "left"
#define ZVIB_EVENT_PHOTO_CHANGED "photo_changed"
#define ZVIB_EVENT_PHOTO_REMOVED "photo_removed"
#define ZVIB_EVENT_KEPT_AUDIO "kept_audio"
#define ZVIB_EVENT_SHAREPLAY "shareplay"
#define ZVIB_EVENT_OTHER "other"

/* string: the app of an app or link balloon: one of the ZVIB_APP_* or,
 * for other apps, the last ":"-separated piece of its bundle id */
#define ZVIB_KEY_APP "app"
/* strings of a link balloon: its address, and its title and summary when
 * the preview has them */
#define ZVIB_KEY_URL "url"
#define ZVIB_KEY_TITLE "title"
#define ZVIB_KEY_SUMMARY "summary"
/* string of a payment: the amount as the payment words it ("$265") */
#define ZVIB_KEY_AMOUNT "amount"

#define ZVIB_APP_LINK "link"
#define ZVIB_APP_APPLEPAY "applepay"
#define ZVIB_APP_HANDWRITING "handwriting"
#define ZVIB_APP_DIGITALTOUCH "digitaltouch"

/* boolean true: an audio message */
#define ZVIB_KEY_AUDIO "audio"
/* string: the send effect, a bubble effect ("impact", "loud", "gentle",
 * "invisibleink") or a screen effect ("confetti", "fireworks", ...) */
#define ZVIB_KEY_EFFECT "effect"

#endif

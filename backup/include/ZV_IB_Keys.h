/* ZV_IB_Keys: the keys of the dictionaries in the RecordLists that
 * ExtractKind and ExtractKindInPieces hand out, named once for the library
 * that writes them and the programs that read them. Plain C: every key is a
 * string literal macro.
 *
 * Keys are part of the interface: a key is never renamed or given another
 * value type; new keys are only added. A reader must not rely on a key
 * being present unless it is said to be; a text that could not be read is
 * "" rather than missing. Texts are valid UTF-8. Dates are local time
 * "YYYY-MM-DD hh:mm:ss" unless said otherwise; "" when unknown.
 */
#ifndef ZV_IB_KEYS_H
#define ZV_IB_KEYS_H

/* ---- stored files --------------------------------------------------------
 * Every dictionary of KindMessageAttachments, KindVoiceMemos, KindCameraRoll
 * and KindPhotos names a file stored in the backup. */
/* text: the stored file, for OpenStoredFile and for showing; invalid bytes
 * repaired */
#define ZV_KEY_FILE_PATH "path"
/* data, only when the path's bytes are not UTF-8: the exact bytes, which a
 * repaired text would not open */
#define ZV_KEY_FILE_PATH_BYTES "path_bytes"
/* unsigned: the file's size in bytes (0 when not found) */
#define ZV_KEY_FILE_SIZE "size"
/* unsigned, only when known: last change, seconds since 1970 UTC, from the
 * manifest */
#define ZV_KEY_FILE_MODIFIED "modified"

/* ---- KindCallHistory: one dictionary per call ----------------------------- */
/* text: the caller's name, from the call log or else the address book; ""
 * when none */
#define ZV_KEY_CALL_NAME "name"
/* text: the number or address as stored */
#define ZV_KEY_CALL_ADDRESS "address"
/* text: when the call began */
#define ZV_KEY_CALL_DATE "date"
/* text: "Incoming", "Outgoing", "Missed" or "Unknown" */
#define ZV_KEY_CALL_TYPE "type"
/* text: "hh:mm:ss", hours not wrapped at 24 */
#define ZV_KEY_CALL_DURATION "duration"
/* text: the mobile country code as stored */
#define ZV_KEY_CALL_COUNTRY_CODE "country_code"
/* text: the mobile network code ("" in newer logs) */
#define ZV_KEY_CALL_NETWORK_CODE "network_code"
/* text: "Phone", "FaceTime Video", "FaceTime Audio", another service's name,
 * or "" */
#define ZV_KEY_CALL_SERVICE "service"

/* ---- KindContacts: one dictionary per person ------------------------------ */
/* unsigned: the person's number in its address book */
#define ZV_KEY_CONTACT_ID "id"
/* text: the name parts joined by single spaces */
#define ZV_KEY_CONTACT_NAME "name"
/* text */
#define ZV_KEY_CONTACT_ORGANIZATION "organization"
/* text */
#define ZV_KEY_CONTACT_DEPARTMENT "department"
/* text */
#define ZV_KEY_CONTACT_NOTE "note"
/* text: as the address book stores it */
#define ZV_KEY_CONTACT_BIRTHDAY "birthday"
/* text */
#define ZV_KEY_CONTACT_JOB_TITLE "jobTitle"
/* text */
#define ZV_KEY_CONTACT_NICKNAME "nickName"
/* text: when the card was made; "" when unknown */
#define ZV_KEY_CONTACT_CREATION_DATE "creationDate"
/* dictionary: label -> text, every phone number, address and other value in
 * reading order; a label met again gets " 2", " 3", ... */
#define ZV_KEY_CONTACT_PROPERTIES "properties"
/* array of dictionaries (below), one per stored value in reading order: the
 * same values as ZV_KEY_CONTACT_PROPERTIES with their kind, an address as
 * one value with its parts */
#define ZV_KEY_CONTACT_VALUES "values"

/* One dictionary per value, in a person's ZV_KEY_CONTACT_VALUES. */
/* text: the label as shown ("Mobile", "HomePage", a custom label), not
 * numbered; "" when none */
#define ZV_KEY_CONTACT_VALUE_LABEL "label"
/* unsigned: the address book's property number: 3 phone, 4 e-mail, 5 postal
 * address, 12 date, 13 instant messaging, 22 web address, 23 related name,
 * 46 social profile; others as stored */
#define ZV_KEY_CONTACT_VALUE_PROPERTY "property"
/* text: the value as ZV_KEY_CONTACT_PROPERTIES gives it; for a date its day,
 * "YYYY-MM-DD"; "" for a value kept in parts */
#define ZV_KEY_CONTACT_VALUE_TEXT "value"
/* dictionary of texts, only for a value kept in parts (an address, a
 * messaging account, a social profile): the parts under their stored keys,
 * such as "Street", "City", "State", "ZIP", "Country", "CountryCode",
 * "service", "username", "url" */
#define ZV_KEY_CONTACT_VALUE_PARTS "parts"

/* ---- KindMessages: one dictionary per conversation ------------------------ */
/* unsigned: the conversation's number in its database */
#define ZV_KEY_CHAT_ID "id"
/* text: the other side's number or address, without dashes and blanks */
#define ZV_KEY_CHAT_PHONE "phone"
/* text: a group's own name, or the other side's name from the address book;
 * "" when none */
#define ZV_KEY_CHAT_ANOTHER "another"
/* array of message dictionaries (below) in date order; missing when the
 * conversation has none */
#define ZV_KEY_CHAT_MESSAGES "message"
/* text: "YES" for a group conversation, else "NO" */
#define ZV_KEY_CHAT_GROUP "group"
/* boolean true, only in ExtractKindInPieces: the conversation goes on in the
 * next dictionary */
#define ZV_KEY_CHAT_CONTINUED "continued"

/* One dictionary per message, in a conversation's ZV_KEY_CHAT_MESSAGES. */
/* text: the country code as stored */
#define ZV_KEY_MESSAGE_COUNTRY "country"
/* text: the service's name as stored */
#define ZV_KEY_MESSAGE_SERVICE "service"
/* text: the message's words */
#define ZV_KEY_MESSAGE_TEXT "text"
/* text: when it was sent */
#define ZV_KEY_MESSAGE_DATE "date"
/* unsigned: 1 when sent from this device, else 0 */
#define ZV_KEY_MESSAGE_TYPE "type"
/* text: the sender's number or address */
#define ZV_KEY_MESSAGE_SENDER "sender"
/* text: the sender's name from the address book */
#define ZV_KEY_MESSAGE_SENDER_NAME "sender_name"
/* array of texts: the file names of its attachments, as
 * ZV_KEY_ATTACHMENT_FILE_NAME gives them */
#define ZV_KEY_MESSAGE_ATTACHMENTS "attachments"

/* ---- KindMessages: what newer messages databases add ---------------------
 * Each key only where it applies; a database without the columns (iOS 9
 * and older) gives none. In a conversation: */

/* array of strings: a group's member addresses, in the database's order */
#define ZV_KEY_CHAT_MEMBERS "members"
/* array of strings beside "members": each member's name from the contacts,
 * "" when none */
#define ZV_KEY_CHAT_MEMBER_NAMES "member_names"

/* In a message: */

/* array of dictionaries, in date order: the reactions standing on the
 * message (reactions are no messages of their own) */
#define ZV_KEY_MESSAGE_REACTIONS "reactions"
/* in a reaction: string, the reacting address, "" for the owner */
#define ZV_KEY_REACTION_SENDER "sender"
/* in a reaction: string, that address's name from the contacts or "" */
#define ZV_KEY_REACTION_SENDER_NAME "sender_name"
/* in a reaction: string, one of the ZV_REACTION_* kinds */
#define ZV_KEY_REACTION_KIND "kind"
/* in a reaction of kind "emoji": string, the emoji */
#define ZV_KEY_REACTION_EMOJI "emoji"
/* in a reaction: unsigned integer, the message part reacted to, when above 0 */
#define ZV_KEY_REACTION_PART "part"
/* in a reaction: string, the usual date text */
#define ZV_KEY_REACTION_DATE "date"

#define ZV_REACTION_LOVE "love"
#define ZV_REACTION_LIKE "like"
#define ZV_REACTION_DISLIKE "dislike"
#define ZV_REACTION_LAUGH "laugh"
#define ZV_REACTION_EMPHASIZE "emphasize"
#define ZV_REACTION_QUESTION "question"
#define ZV_REACTION_EMOJI "emoji"
#define ZV_REACTION_STICKER "sticker"

/* string: the date text of the last edit */
#define ZV_KEY_MESSAGE_EDITED "edited"
/* array of strings: the edited part's earlier texts, oldest first, without
 * the current one ("text") */
#define ZV_KEY_MESSAGE_EDITS "edits"
/* boolean true: every part was taken back; "text" is "" */
#define ZV_KEY_MESSAGE_UNSENT "unsent"
/* unsigned integer: how many parts were taken back while others stay */
#define ZV_KEY_MESSAGE_UNSENT_PARTS "unsent_parts"
/* unsigned integer: the 0-based index, in the same conversation's "message"
 * array, of the message this one answers */
#define ZV_KEY_MESSAGE_REPLY_TO "reply_to"

/* dictionary: a group event in place of a message (whose "text" is "") */
#define ZV_KEY_MESSAGE_EVENT "event"
/* in an event: string, one of the ZV_EVENT_* actions */
#define ZV_KEY_EVENT_ACTION "action"
/* in an event: string, who acted, "" for the owner */
#define ZV_KEY_EVENT_ACTOR "actor"
/* in an event: string, the address acted on (added, removed), "" when none */
#define ZV_KEY_EVENT_TARGET "target"
/* in an event: string, the conversation's new name (renamed) */
#define ZV_KEY_EVENT_TITLE "title"
/* in an event: strings, the actor's and the target's names from the
 * contacts, "" when none */
#define ZV_KEY_EVENT_ACTOR_NAME "actor_name"
#define ZV_KEY_EVENT_TARGET_NAME "target_name"

#define ZV_EVENT_ADDED "added"
#define ZV_EVENT_REMOVED "removed"
#define ZV_EVENT_RENAMED "renamed"
#define ZV_EVENT_LEFT "left"
#define ZV_EVENT_PHOTO_CHANGED "photo_changed"
#define ZV_EVENT_PHOTO_REMOVED "photo_removed"
#define ZV_EVENT_KEPT_AUDIO "kept_audio"
#define ZV_EVENT_SHAREPLAY "shareplay"
#define ZV_EVENT_OTHER "other"

/* string: the app of an app or link balloon: one of the ZV_APP_* or,
 * for other apps, the last ":"-separated piece of its bundle id */
#define ZV_KEY_MESSAGE_APP "app"
/* strings of a link balloon: its address, and its title and summary when
 * the preview has them */
#define ZV_KEY_MESSAGE_URL "url"
#define ZV_KEY_MESSAGE_TITLE "title"
#define ZV_KEY_MESSAGE_SUMMARY "summary"
/* string of a payment: the amount as the payment words it ("$265") */
#define ZV_KEY_MESSAGE_AMOUNT "amount"

#define ZV_APP_LINK "link"
#define ZV_APP_APPLEPAY "applepay"
#define ZV_APP_HANDWRITING "handwriting"
#define ZV_APP_DIGITALTOUCH "digitaltouch"

/* boolean true: an audio message */
#define ZV_KEY_MESSAGE_AUDIO "audio"
/* string: the send effect, a bubble effect ("impact", "loud", "gentle",
 * "invisibleink") or a screen effect ("confetti", "fireworks", ...) */
#define ZV_KEY_MESSAGE_EFFECT "effect"

/* ---- KindMessageAttachments: one dictionary per stored attachment ---------
 * Also the stored-file keys above. */
/* text: its name, unique among the attachments */
#define ZV_KEY_ATTACHMENT_FILE_NAME "file_name"
/* unsigned: 0 for a picture, 1 for anything else */
#define ZV_KEY_ATTACHMENT_TYPE "type"
/* text: the path the device kept for it */
#define ZV_KEY_ATTACHMENT_QUERY_PATH "query_path"
/* unsigned, only when known: the ZV_KEY_CHAT_ID of its conversation */
#define ZV_KEY_ATTACHMENT_CHAT_ID "chat_id"

/* ---- KindNotes: one dictionary per note ----------------------------------- */
/* text */
#define ZV_KEY_NOTE_CREATE_DATE "create_date"
/* text */
#define ZV_KEY_NOTE_MODIFY_DATE "modify_date"
/* text */
#define ZV_KEY_NOTE_TITLE "title"
/* text: HTML; "" for a locked note */
#define ZV_KEY_NOTE_BODY "body"
/* text: "YES" when the note is locked, else "NO" */
#define ZV_KEY_NOTE_LOCKED "locked"
/* boolean true, only for a note in the notes store's "Recently Deleted"
 * folder (kept there until the device removes it) */
#define ZV_KEY_NOTE_DELETED "deleted"

/* ---- KindSafari: one dictionary per visited page or bookmark -------------- */
/* text (in older history lists the stored value) */
#define ZV_KEY_SAFARI_URL "url"
/* text: "history" or "bookmark" */
#define ZV_KEY_SAFARI_TYPE "type"
/* text (as for the address), only when known */
#define ZV_KEY_SAFARI_TITLE "title"
/* text, only when known; a bookmark's is the time of reading, its day padded
 * with a space */
#define ZV_KEY_SAFARI_LAST_VISITED "lastVisitedDate"
/* unsigned (in older history lists the stored value), only when known */
#define ZV_KEY_SAFARI_VISIT_COUNT "visitCount"

/* ---- KindCalendar and KindReminders: one dictionary per item -------------- */
/* text */
#define ZV_KEY_CALENDAR_TITLE "title"
/* unsigned: 1 for an event, 0 for a reminder */
#define ZV_KEY_CALENDAR_TYPE "type"
/* text */
#define ZV_KEY_CALENDAR_LOCATION "location"
/* text */
#define ZV_KEY_CALENDAR_DESCRIPTION "description"
/* text */
#define ZV_KEY_CALENDAR_URL "url"
/* text: local time, the wall clock for floating times, "YYYY-MM-DD" for all-
 * day items; a reminder's due date */
#define ZV_KEY_CALENDAR_START_DATE "start_date"
/* text, the same forms; "" for reminders */
#define ZV_KEY_CALENDAR_END_DATE "end_date"
/* text: the time zone's name; "" for floating times */
#define ZV_KEY_CALENDAR_AREA "area"
/* text: "YES" or "NO" */
#define ZV_KEY_CALENDAR_ALL_DAY "all_day"
/* text: "Completed" or "Uncompleted" */
#define ZV_KEY_CALENDAR_STATUS "status"

/* ---- KindVoiceMemos: one dictionary per recording -------------------------
 * Also the stored-file keys above. */
/* text: when it was recorded */
#define ZV_KEY_MEMO_DATE "date"
/* text: "hh:mm:ss" */
#define ZV_KEY_MEMO_DURATION "duration"
/* text: the audio file's name on the device */
#define ZV_KEY_MEMO_NAME "name"
/* text: the title the user gave it */
#define ZV_KEY_MEMO_TITLE "title"

/* ---- KindCameraRoll and KindPhotos: one dictionary per picture or video ---
 * Also the stored-file keys above. */
/* text: the file's name on the device */
#define ZV_KEY_PHOTO_FILE_NAME "file_name"
/* unsigned: 1 for the camera roll, 0 for other photos */
#define ZV_KEY_PHOTO_TYPE "type"
/* text: "Media/" and its path on the device */
#define ZV_KEY_PHOTO_QUERY_PATH "query_path"
/* boolean true, only for a photo the device lists but the backup does not
 * hold (absent from the manifest or the folder, or stored as a link): it
 * then has none of the stored-file keys */
#define ZV_KEY_PHOTO_MISSING "missing"

/* ---- KindWhatsApp: one dictionary per chat --------------------------------
 * The conversation keys of KindMessages: ZV_KEY_CHAT_ID (the chat's number
 * in its store), ZV_KEY_CHAT_PHONE (its JID, "4915...@s.whatsapp.net" or a
 * group's "...@g.us"), ZV_KEY_CHAT_ANOTHER (its name), ZV_KEY_CHAT_GROUP,
 * ZV_KEY_CHAT_MEMBERS and ZV_KEY_CHAT_MEMBER_NAMES for a group, and
 * ZV_KEY_CHAT_MESSAGES in date order. Each message has ZV_KEY_MESSAGE_TEXT,
 * _DATE, _TYPE (1 from the owner), _SENDER (the member's JID in a group, the
 * partner's in a one-to-one chat, "" for the owner), _SENDER_NAME (the
 * member's contact name, the push name or the address book's, "" when none)
 * and ZV_KEY_WA_KIND; a group event has "text" "" and a ZV_KEY_MESSAGE_EVENT
 * of action ZV_EVENT_OTHER. A message with a stored file (picture, film,
 * voice note, document, sticker...) also has ZV_KEY_MESSAGE_ATTACHMENTS (its
 * ZV_KEY_WA_FILE_NAME), ZV_KEY_WA_QUERY_PATH and, when the backup holds the
 * file, the stored-file keys; otherwise ZV_KEY_WA_MISSING. A voice note has
 * ZV_KEY_MESSAGE_AUDIO. */
/* text: "text", "image", "video", "voice", "contact", "location", "event",
 * "link", "document", "system", "sticker" or "other" */
#define ZV_KEY_WA_KIND "kind"
/* text: the stored file's name, unique among the backup's chat files (a
 * photo's key: a media message reads like a photo's dictionary) */
#define ZV_KEY_WA_FILE_NAME ZV_KEY_PHOTO_FILE_NAME
/* text: the file's path in the app's domain ("Message/Media/...") */
#define ZV_KEY_WA_QUERY_PATH "query_path"
/* boolean true: the store names a file the backup does not hold */
#define ZV_KEY_WA_MISSING ZV_KEY_PHOTO_MISSING
/* text, only when the store has one: a document's or link's title */
#define ZV_KEY_WA_TITLE "title"
/* unsigned, only when above 0: a film's or voice note's length in seconds */
#define ZV_KEY_WA_DURATION "duration"
/* real, only on a location: its latitude and longitude in degrees */
#define ZV_KEY_WA_LATITUDE "latitude"
#define ZV_KEY_WA_LONGITUDE "longitude"

/* ---- KindVoicemail: one dictionary per visual voicemail -------------------
 * Also the stored-file keys above when the backup holds its audio, else
 * ZV_KEY_VOICEMAIL_MISSING. */
/* text: the caller's number as stored ("" when withheld) */
#define ZV_KEY_VOICEMAIL_CALLER "caller"
/* text: the caller's name from the address book, "" when none */
#define ZV_KEY_VOICEMAIL_NAME "name"
/* text: the number to call back, "" when none */
#define ZV_KEY_VOICEMAIL_CALLBACK "callback"
/* text: when it was left */
#define ZV_KEY_VOICEMAIL_DATE "date"
/* text: "hh:mm:ss" */
#define ZV_KEY_VOICEMAIL_DURATION "duration"
/* boolean: true when moved to the deleted messages (a trash date is set) */
#define ZV_KEY_VOICEMAIL_DELETED "deleted"
/* text: the audio file's path on the device ("Library/Voicemail/7.amr") */
#define ZV_KEY_VOICEMAIL_QUERY_PATH "query_path"
/* boolean true: the backup does not hold the audio */
#define ZV_KEY_VOICEMAIL_MISSING "missing"

/* ---- KindReadProblems: one dictionary per incomplete reading -------------- */
/* unsigned: the category, or KindReadProblems for the backup's own files */
#define ZV_KEY_PROBLEM_KIND "kind"
/* unsigned: a ReadProblem */
#define ZV_KEY_PROBLEM_PROBLEM "problem"

#endif

// What a message of a newer device holds beside its text: reactions, edits,
// unsending, the message it answers, a group event, an app balloon. Few
// messages have any of it, so a message keeps it apart, only when present.
#ifndef RESTAVIO_MESSAGE_EXTRAS_H
#define RESTAVIO_MESSAGE_EXTRAS_H

#include <cstdint>
#include <string>
#include <vector>

struct MessageReaction {
    std::string kind;    // "love", "like", ..., "emoji", "sticker"
    std::string emoji;   // for kind "emoji"
    std::string sender;  // the address, "" for the owner
    std::string name;    // the sender's name from the contacts, "" when none
};

struct MessageEvent {
    std::string action;  // "added", "removed", "renamed", ...
    std::string actor;   // who, as shown (name or address); "" for the owner
    std::string target;  // whom, as shown; "" when none
    std::string title;   // a conversation's new name
};

struct MessageExtras {
    std::vector<MessageReaction> reactions;
    std::string edited;              // the last edit's date, "" when never edited
    std::vector<std::string> edits;  // earlier texts, oldest first
    bool unsent = false;
    uint64_t unsentParts = 0;
    int64_t replyTo = -1;  // index of the answered message in the conversation
    MessageEvent event;    // action "" when the message is no event
    std::string app, url, title, summary, amount;
    bool audio = false;
    std::string effect;
};

#endif

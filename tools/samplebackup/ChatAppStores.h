// The WhatsApp chat store and the visual-voicemail database of a sample
// backup, each in an older and a current table shape, with their media.
#ifndef SAMPLE_CHAT_APP_STORES_H
#define SAMPLE_CHAT_APP_STORES_H

#include "BackupBuilder.h"

#include <string>

namespace sample {

enum class StoreShape {
    Older,   // fewer columns and tables, as earlier app and system versions wrote
    Current  // today's columns, with a push-name table (WhatsApp) or a deleted table (voicemail)
};

// Who the sample's chats and voicemails come from: numbers in international
// form without "+" (the address book of the backup may know them).
struct ChatAppPeople {
    std::string partner;     // the one-to-one chat's partner, and a caller
    std::string member;      // a group member named only by the address book
    std::string stranger;    // a group member known by a push name (Current) or nothing
    int64_t appleStart = 0;  // seconds after 2001 of the first message
};

// What the sample WhatsApp store holds, for tests.
struct WhatsAppSampleCounts {
    int chats = 2;            // a one-to-one chat and a group (a status session is left out)
    int partnerMessages = 4;  // text, picture, system notice, and one text only in the log
    int groupMessages = 6;    // text, picture, voice note, location, event, document
    int missingFiles = 1;     // the document: named by the store, not held by the backup
    double latitude = 48.8584;
    double longitude = 2.2945;
};

// ChatStorage.sqlite (with a -wal holding the newest message) in the app's
// shared domain and its media files under Message/Media/.
void AddWhatsAppStore(BackupBuilder &builder, StoreShape shape, const ChatAppPeople &people);

// What the sample voicemail database holds, for tests: four voicemails in
// date order: from the partner, withheld, deleted (from the partner), and
// one whose .amr the backup lacks.
struct VoicemailSampleCounts {
    int voicemails = 4;
    int deleted = 1;
    int missingAudio = 1;
};

// Library/Voicemail/voicemail.db and the .amr files in HomeDomain; dates
// are Unix seconds from `unixStart`.
void AddVoicemailStore(BackupBuilder &builder, StoreShape shape, const ChatAppPeople &people, int64_t unixStart);

// A few frames of narrow-band AMR audio, as voicemail stores it.
std::string MakeAmrAudio(uint32_t seconds, uint32_t seed);

}  // namespace sample

#endif

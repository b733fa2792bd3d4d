// A messages database holding what newer devices store beside plain texts:
// reactions and their removal, stickers on messages, edits, unsent
// messages, replies, group events, link, payment and other app messages,
// audio messages and send effects, in the column set of a given iOS version.
#ifndef SAMPLE_RICHMESSAGES_H
#define SAMPLE_RICHMESSAGES_H

struct sqlite3;

namespace sample {

class BackupBuilder;

// The people in it: Anna and Cleo by phone number, Ben by e-mail address.
extern const char kRichAnna[];       // "+15550101"
extern const char kRichBen[];        // "Ben.Carter@Example.com"
extern const char kRichCleo[];       // "+15550103"
extern const char kRichGroupName[];  // "Trip"

// The tables of sms.db with the message and attachment columns of that iOS
// version (10 on: reactions, events, balloons, effects, audio; 14 on:
// replies; 16 on: edits and unsending; 17 on: custom-emoji reactions), and
// the rows: conversation 1, the group "Trip" of Anna, Ben and Cleo, holds
// every case; conversation 2 is Ben's own. Rows that need a later version
// keep the columns this one has.
void CreateRichMessages(sqlite3 *db, int iosMajor);

// That database in a backup, with an address book naming Anna by her
// number and Ben by his e-mail address (in other letter case), and the
// files of the sticker and the audio message.
bool AddRichMessages(BackupBuilder &builder, int iosMajor);

}  // namespace sample

#endif

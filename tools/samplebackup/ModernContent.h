// Believable content of a current iPhone's backup: Manifest.db with
// two-character folders, today's database shapes, HEIC pictures and
// databases whose newest rows sit in their write-ahead logs.
#ifndef SAMPLE_MODERN_CONTENT_H
#define SAMPLE_MODERN_CONTENT_H

#include "BackupBuilder.h"

namespace sample {

// What AddModernDemoContent puts in, for tests that check whole lists.
struct ModernDemoCounts {
    int chats = 3;
    int messages = 9;
    int messagesOnlyInBody = 2;  // text column NULL
    int attachments = 2;
    int contacts = 3;  // one of them only in the log
    int calls = 6;     // distinct calls; one more is in both call databases
    int notes = 4;     // one locked, one only in the log
    int events = 3;
    int reminders = 3;
    int recordings = 2;
    int historyItems = 4;
    int bookmarks = 2;
    int cameraRoll = 4;  // three HEIC, one JPEG
    int otherPhotos = 2;
};

// Adds the content and switches the builder to the Manifest.db format.
void AddModernDemoContent(BackupBuilder &builder);

}  // namespace sample

#endif

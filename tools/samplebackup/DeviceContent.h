// The device databases and media a sample backup holds: believable demo
// content, or large generated volumes for benchmarks.
#ifndef SAMPLE_DEVICE_CONTENT_H
#define SAMPLE_DEVICE_CONTENT_H

#include "BackupBuilder.h"

namespace sample {

struct ContentCounts {
    int calls = 20000;
    int contacts = 5000;
    int numbersPerContact = 3;
    int messages = 100000;
    int conversations = 2000;
    int photos = 10000;
    int notes = 2000;
    int events = 2000;
    int reminders = 500;
    int recordings = 200;
    int historyItems = 5000;
    int bookmarks = 500;
    int attachments = 1000;
};

// Reads "NAME=N,..." (names as the fields above) into `counts`; false on an
// unknown name or a value that is not a whole number from 0 to 100,000,000.
bool ParseContentCounts(const std::string &list, ContentCounts &counts);

// Believable content in every category (a few dozen items each).
void AddDemoContent(BackupBuilder &builder);

// Generated content in the given amounts; media files may be tiny.
void AddLargeContent(BackupBuilder &builder, const ContentCounts &counts);

// Conversations to read in pieces: `messages` generated messages shared by
// two long conversations (ids 1 and 2) of the messages database, then a
// second messages database (a restored app's copy, in another domain)
// whose conversations 2 and 4 have a few messages each and 3 and 7 none,
// so that ids repeat across the two.
void AddConversationsInTwoDatabases(BackupBuilder &builder, int messages);

// Pads the manifest to `records` records (when it holds fewer) with entries
// of the kind a real phone has by the hundred thousand: app caches,
// preferences, thumbnails. They are listed, with no stored file; half go
// before the builder's entries and half after, so every walk meets them.
void PadManifest(BackupBuilder &builder, long records);

// The padding entry number `i`.
FileEntry PaddingEntry(long i);

}  // namespace sample

#endif

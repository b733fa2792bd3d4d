// Private temporary folders (database copies, decrypted files) that go away
// however the process ends: each folder's name carries the id of the process
// that made it, so the process removes its own at exit or on a fatal signal;
// and the process holds a lock on a file inside for as long as it keeps the
// folder, so that any later process removes the folders whose lock is free
// (their process is gone, even when its id is in use again).
#ifndef ZV_TEMP_FOLDERS_H
#define ZV_TEMP_FOLDERS_H

#include <string>
#include <sys/types.h>

// Makes "$TMPDIR/restavio-<purpose>-<pid>-XXXXXX" (mode 0700) and returns its
// path without a trailing slash, or "" when it could not be made. `purpose`
// is a short word of letters ("db", "decrypted"). *lock receives the open
// descriptor that holds the folder's lock (-1 where the file system has no
// locks); close it once the folder is removed.
std::string ZVMakePrivateTempFolder(const char *purpose, int *lock);

// Removes, with everything inside, every private temporary folder of the
// process `pid` (one owned by this user). Uses only system calls that are
// safe in a signal handler once ZVPrepareTempCleanup has run.
void ZVRemoveTempFoldersOf(pid_t pid);

// Removes the private temporary folders of processes that no longer run:
// those owned by this user whose lock can be taken, and those without a lock
// file whose process id is not in use. Returns how many were removed.
int ZVRemoveStaleTempFolders();

// Fixes the temporary folder's path for ZVRemoveTempFoldersOf in a signal
// handler, and installs handlers for the fatal signals (SIGSEGV, SIGBUS,
// SIGILL, SIGFPE, SIGABRT) and for SIGTERM, SIGINT, SIGHUP that remove this
// process's folders, then let the signal take its usual course: a handler
// that was there already runs after the removal. Call once at start-up,
// before any thread is made.
void ZVPrepareTempCleanup();

#endif

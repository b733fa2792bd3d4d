/* An independent check of the library's C interface, written against the
 * public headers alone: struct layout, the two exports, and the behaviour of
 * the table on backups written by the sample tool.
 *
 * usage: abi_harness LIBRARY_PATH SAMPLE_TOOL_PATH */
#define _GNU_SOURCE
#include "ZV_IB.h"
#include "ZV_IB_Keys.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <ftw.h>
#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

/* Checks the library in order from main: first the struct layout, key texts and exports, which
   need no backups, then the behaviour of the service table on folders the sample tool writes under
   `root`. A failed check prints its place and adds to `failures`, and the run goes on, so one run
   can report many failures. Only a sample tool that fails ends the program at once. Each behaviour
   check sets RESTAVIO_BACKUP_ROOT itself before listing, because the library finds its default
   folder through the environment. */
static int failures = 0;

/* The do/while wrapper makes the macro one statement, so it can stand as the unbraced body of an
   if or a loop. It does not leave the function: code that cannot go on after a failure has to test
   the condition again, as check_exports does with `handle`. */
#define CHECK(cond)                                                                                                    \
    do {                                                                                                               \
        if (!(cond)) {                                                                                                 \
            fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #cond);                                   \
            ++failures;                                                                                                \
        }                                                                                                              \
    } while (0)

/* Both arguments are evaluated once, into a_ and e_, so a call such as path_in_root can be passed
   directly. A null `actual` counts as a failure and is printed as "(null)"; `expected` must not be
   null, because it goes to strcmp unchecked. */
#define CHECK_TEXT(actual, expected)                                                                                   \
    do {                                                                                                               \
        const char *a_ = (actual);                                                                                     \
        const char *e_ = (expected);                                                                                   \
        if (!a_ || strcmp(a_, e_) != 0) {                                                                              \
            fprintf(stderr, "%s:%d: %s is \"%s\", expected \"%s\"\n", __FILE__, __LINE__, #actual, a_ ? a_ : "(null)", \
                    e_);                                                                                               \
            ++failures;                                                                                                \
        }                                                                                                              \
    } while (0)

/* Set from the command line in main. run_tool passes it to execv, which does not search PATH, so
   it has to be a path. */
static const char *tool;
/* Ends with a slash once main has set it up. path_in_root joins names to it without adding one,
   and check_listing cuts off that last character. */
static char root[512];

/* Runs the tool in a child process as `tool root folder options...` and waits for it, so the
   backup is complete on return. `options` ends with NULL, or is itself NULL for the tool's
   defaults. A failure ends the harness, since the checks that follow would have nothing to read. */
static void run_tool(const char *folder, const char *const *options)
{
    const char *argv[16];
    int n = 0;
    argv[n++] = tool;
    argv[n++] = root;
    argv[n++] = folder;
    /* Three slots are taken already, so up to twelve options fit; stopping at 15 keeps the last of
       the 16 slots for the NULL that execv needs. */
    while (options && *options && n < 15)
        argv[n++] = *options++;
    argv[n] = NULL;
    pid_t pid = fork();
    if (pid == 0) {
        /* Only standard output is silenced; the tool's error messages still reach the terminal. If
           /dev/null cannot be opened, the tool simply runs with its output shown. */
        int devnull = open("/dev/null", O_WRONLY);
        if (devnull >= 0)
            dup2(devnull, 1);
        execv(tool, (char *const *)argv);
        /* Reached only when execv fails. _exit skips the stdio flush and exit handlers that the
           child inherited, which could otherwise print the parent's buffered output twice. The
           nonzero status makes the parent stop. */
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    /* WIFEXITED comes first because the exit status has a meaning only for a normal exit; a tool
       killed by a signal is a failure too. */
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        fprintf(stderr, "sample tool failed for %s\n", folder);
        exit(1);
    }
}

/* Callback for nftw in main. A nonzero result from remove is passed on and stops the walk. */
static int remove_item(const char *path, const struct stat *st, int flag, struct FTW *ftw)
{
    (void)st;
    (void)flag;
    (void)ftw;
    return remove(path);
}

/* Returns the caller's buffer so that the call can be used inside an expression. The text lasts
   only until the same buffer is filled again, which is why check_listing can reuse one `path` from
   check to check. */
static char *path_in_root(const char *name, char *buffer, size_t size)
{
    snprintf(buffer, size, "%s%s", root, name);
    return buffer;
}

/* Offsets are counted in pointer sizes, so the same numbers hold for 32-bit and 64-bit builds. */
static void check_layout(void)
{
    const size_t p = sizeof(void *);
    CHECK(offsetof(BackupEntry, deviceName) == 0);
    CHECK(offsetof(BackupEntry, lastBackupDate) == p);
    CHECK(offsetof(BackupEntry, serialNumber) == 2 * p);
    CHECK(offsetof(BackupEntry, isEncrypted) == 3 * p);
    /* The flag is four bytes wide but takes a whole pointer slot. With 8-byte pointers it starts
       at 24 and `folder` at 32, leaving four bytes of padding; with 4-byte pointers there is no
       gap. */
    CHECK(sizeof(((BackupEntry *)0)->isEncrypted) == 4);
    CHECK(offsetof(BackupEntry, folder) == 4 * p);
    CHECK(offsetof(BackupEntry, manifest) == 5 * p);
    CHECK(offsetof(BackupEntry, callHistoryKind) == 6 * p);
    CHECK(offsetof(BackupEntry, contactKind) == 7 * p);
    CHECK(offsetof(BackupEntry, smsKind) == 8 * p);
    CHECK(offsetof(BackupEntry, smsAttachmentKind) == 9 * p);
    CHECK(offsetof(BackupEntry, noteKind) == 10 * p);
    CHECK(offsetof(BackupEntry, historyKind) == 11 * p);
    CHECK(offsetof(BackupEntry, calendarKind) == 12 * p);
    CHECK(offsetof(BackupEntry, recordingKind) == 13 * p);
    CHECK(offsetof(BackupEntry, photoKind) == 14 * p);
    CHECK(offsetof(BackupEntry, next) == 15 * p);
    /* Fifteen pointers and the flag's slot: 128 bytes with 8-byte pointers. This catches a field
       added after `next`, which would move none of the offsets above. */
    CHECK(sizeof(BackupEntry) == 16 * p);

    CHECK(offsetof(DataRecoveryService, ListBackups) == 0);
    CHECK(offsetof(DataRecoveryService, FreeBackupList) == p);
    CHECK(offsetof(DataRecoveryService, ExtractKind) == 2 * p);
    /* Slots appended later; the first three keep their places. */
    CHECK(offsetof(DataRecoveryService, UnlockBackup) == 3 * p);
    CHECK(offsetof(DataRecoveryService, OpenStoredFile) == 4 * p);
    CHECK(offsetof(DataRecoveryService, ListBackupsIn) == 5 * p);
    CHECK(offsetof(DataRecoveryService, BackupRootFolder) == 6 * p);
    CHECK(offsetof(DataRecoveryService, ExtractKindInPieces) == 7 * p);
    CHECK(offsetof(DataRecoveryService, CancelUnlock) == 8 * p);
    CHECK(offsetof(DataRecoveryService, ProductVersion) == 9 * p);
    /* Appending a slot to the table changes this size, so a new slot needs its own offset check
       and a new count here. */
    CHECK(sizeof(DataRecoveryService) == 10 * p);
    /* Pins both ends of the range of kinds that check_listing walks as 0 to 10. */
    CHECK(sizeof(int32_t) == 4 && KindCallHistory == 0 && KindPhotos == 10);
}

/* The keys' spellings are what callers built against older headers read:
 * a key that changed its text would leave them reading nothing. */
static void check_keys(void)
{
    /* The spellings are written out a second time on purpose: a text changed in the header then
       differs from its row here. Keys of different records may share a text, as "type" does for
       calls, messages and attachments. */
    static const struct {
        const char *key;
        const char *spelling;
    } keys[] = {
        {ZV_KEY_FILE_PATH, "path"},
        {ZV_KEY_FILE_PATH_BYTES, "path_bytes"},
        {ZV_KEY_FILE_SIZE, "size"},
        {ZV_KEY_FILE_MODIFIED, "modified"},
        {ZV_KEY_CALL_NAME, "name"},
        {ZV_KEY_CALL_ADDRESS, "address"},
        {ZV_KEY_CALL_DATE, "date"},
        {ZV_KEY_CALL_TYPE, "type"},
        {ZV_KEY_CALL_DURATION, "duration"},
        {ZV_KEY_CALL_COUNTRY_CODE, "country_code"},
        {ZV_KEY_CALL_NETWORK_CODE, "network_code"},
        {ZV_KEY_CALL_SERVICE, "service"},
        {ZV_KEY_CONTACT_ID, "id"},
        {ZV_KEY_CONTACT_NAME, "name"},
        {ZV_KEY_CONTACT_ORGANIZATION, "organization"},
        {ZV_KEY_CONTACT_DEPARTMENT, "department"},
        {ZV_KEY_CONTACT_NOTE, "note"},
        {ZV_KEY_CONTACT_BIRTHDAY, "birthday"},
        {ZV_KEY_CONTACT_JOB_TITLE, "jobTitle"},
        {ZV_KEY_CONTACT_NICKNAME, "nickName"},
        {ZV_KEY_CONTACT_CREATION_DATE, "creationDate"},
        {ZV_KEY_CONTACT_PROPERTIES, "properties"},
        {ZV_KEY_CHAT_ID, "id"},
        {ZV_KEY_CHAT_PHONE, "phone"},
        {ZV_KEY_CHAT_ANOTHER, "another"},
        {ZV_KEY_CHAT_MESSAGES, "message"},
        {ZV_KEY_CHAT_GROUP, "group"},
        {ZV_KEY_CHAT_CONTINUED, "continued"},
        {ZV_KEY_MESSAGE_COUNTRY, "country"},
        {ZV_KEY_MESSAGE_SERVICE, "service"},
        {ZV_KEY_MESSAGE_TEXT, "text"},
        {ZV_KEY_MESSAGE_DATE, "date"},
        {ZV_KEY_MESSAGE_TYPE, "type"},
        {ZV_KEY_MESSAGE_SENDER, "sender"},
        {ZV_KEY_MESSAGE_SENDER_NAME, "sender_name"},
        {ZV_KEY_MESSAGE_ATTACHMENTS, "attachments"},
        {ZV_KEY_ATTACHMENT_FILE_NAME, "file_name"},
        {ZV_KEY_ATTACHMENT_TYPE, "type"},
        {ZV_KEY_ATTACHMENT_QUERY_PATH, "query_path"},
        {ZV_KEY_ATTACHMENT_CHAT_ID, "chat_id"},
        {ZV_KEY_NOTE_CREATE_DATE, "create_date"},
        {ZV_KEY_NOTE_MODIFY_DATE, "modify_date"},
        {ZV_KEY_NOTE_TITLE, "title"},
        {ZV_KEY_NOTE_BODY, "body"},
        {ZV_KEY_NOTE_LOCKED, "locked"},
        {ZV_KEY_SAFARI_URL, "url"},
        {ZV_KEY_SAFARI_TYPE, "type"},
        {ZV_KEY_SAFARI_TITLE, "title"},
        {ZV_KEY_SAFARI_LAST_VISITED, "lastVisitedDate"},
        {ZV_KEY_SAFARI_VISIT_COUNT, "visitCount"},
        {ZV_KEY_CALENDAR_TITLE, "title"},
        {ZV_KEY_CALENDAR_TYPE, "type"},
        {ZV_KEY_CALENDAR_LOCATION, "location"},
        {ZV_KEY_CALENDAR_DESCRIPTION, "description"},
        {ZV_KEY_CALENDAR_URL, "url"},
        {ZV_KEY_CALENDAR_START_DATE, "start_date"},
        {ZV_KEY_CALENDAR_END_DATE, "end_date"},
        {ZV_KEY_CALENDAR_AREA, "area"},
        {ZV_KEY_CALENDAR_ALL_DAY, "all_day"},
        {ZV_KEY_CALENDAR_STATUS, "status"},
        {ZV_KEY_MEMO_DATE, "date"},
        {ZV_KEY_MEMO_DURATION, "duration"},
        {ZV_KEY_MEMO_NAME, "name"},
        {ZV_KEY_MEMO_TITLE, "title"},
        {ZV_KEY_PHOTO_FILE_NAME, "file_name"},
        {ZV_KEY_PHOTO_TYPE, "type"},
        {ZV_KEY_PHOTO_QUERY_PATH, "query_path"},
        {ZV_KEY_PROBLEM_KIND, "kind"},
        {ZV_KEY_PROBLEM_PROBLEM, "problem"},
    };
    /* The row count comes from the array itself, so a new key needs only a new row. A failure
       names the expression keys[i].key and not the macro, so the expected text is what leads to
       the row. */
    for (size_t i = 0; i < sizeof keys / sizeof keys[0]; ++i)
        CHECK_TEXT(keys[i].key, keys[i].spelling);
}

/* Loads the library by path and compares what dlsym finds with the functions the harness itself
   refers to. The addresses agree only if `library` is the same library the harness is running
   with. */
static void check_exports(const char *library)
{
    /* RTLD_NOW resolves the library's undefined functions at once, so a missing one fails here and
       not in a later call. RTLD_LOCAL keeps its names out of the lookup for other libraries. */
    void *handle = dlopen(library, RTLD_NOW | RTLD_LOCAL);
    CHECK(handle != NULL);
    /* Going on with a null handle would mislead: with glibc, dlsym takes it as RTLD_DEFAULT and
       searches the whole program. */
    if (!handle) {
        fprintf(stderr, "%s\n", dlerror());
        return;
    }
    CHECK(dlsym(handle, "CreateDataRecoveryService") == (void *)CreateDataRecoveryService);
    CHECK(dlsym(handle, "FreeiDeviceBackupService") == (void *)FreeiDeviceBackupService);
    /* The entry points are reached through the table only. */
    CHECK(dlsym(handle, "ListBackups") == NULL);
    /* dlsym on a handle also searches the library's dependencies, so NULL means that none of those
       offers the name either. */
    CHECK(dlsym(handle, "ExtractKind") == NULL);
    CHECK(dlsym(handle, "UnlockBackup") == NULL);
    CHECK(dlsym(handle, "OpenStoredFile") == NULL);
    CHECK(dlsym(handle, "ListBackupsIn") == NULL);
    CHECK(dlsym(handle, "BackupRootFolder") == NULL);
    CHECK(dlsym(handle, "ExtractKindInPieces") == NULL);
    CHECK(dlsym(handle, "CancelUnlock") == NULL);
    CHECK(dlsym(handle, "ProductVersion") == NULL);
    /* The C++ spelling of zvib::ListBackups(): a function missing under its plain name could still
       be exported under this one. */
    CHECK(dlsym(handle, "_ZN4zvib11ListBackupsEv") == NULL);
    dlclose(handle);
}

/* A null list counts as 0, so a listing that returned nothing can be counted without a test first. */
static int count(const BackupEntry *e)
{
    int n = 0;
    for (; e; e = e->next)
        ++n;
    return n;
}

/* A root that does not exist gives a null list, and FreeBackupList has to accept that null, so
   callers can free whatever they were given. setenv copies the value, so `missing` may go out of
   scope. */
static void check_no_backups(DataRecoveryService *service)
{
    char missing[600];
    setenv("RESTAVIO_BACKUP_ROOT", path_in_root("does-not-exist", missing, sizeof missing), 1);
    CHECK(service->ListBackups() == NULL);
    service->FreeBackupList(NULL);
}

/* Writes three complete backups and two things that must not be listed, then reads them back
   through the table. The order matters: records are taken while the first list is alive and looked
   at again only after both lists are freed. */
static void check_listing(DataRecoveryService *service)
{
    char path[700];
    /* The date is in seconds since 1970: 1425200587 is 2015-03-01 09:03:07 in UTC, the text
       expected below. */
    const char *first[] = {"--device-name", "Ann's iPhone", "--serial", "F2LN1", "--date", "1425200587", NULL};
    /* Each omitted fact has its check below: without a device name the field is null, and without
       a version ProductVersion returns 0. */
    const char *second[] = {"--xml-plists", "--encrypted", "--omit", "device-name", "--omit", "version", NULL};
    /* Without an encryption entry the backup has to be read as not encrypted, and without a date
       lastBackupDate stays null. */
    const char *third[] = {"--demo", "--omit", "date", "--omit", "encryption", NULL};
    run_tool("A-first", first);
    run_tool("B-second", second);
    /* The name is spelled as UTF-8 bytes, so the encoding of this source does not matter. A hex
       escape takes in every hex digit that follows it; the `r` and `i` after these are none. */
    run_tool("J\xC3\xBCrgen \xE7\x9A\x84iPhone", third);
    /* Written as a whole backup first, then robbed of its Manifest.mbdb, so that the missing file
       is the only reason to leave it out. */
    run_tool("a-lacks-mbdb", NULL);
    unlink(path_in_root("a-lacks-mbdb/Manifest.mbdb", path, sizeof path));
    FILE *f = fopen(path_in_root("0000000000000000000000000000000000000000", path, sizeof path), "w");
    if (f) {
        fputs("a file, not a folder", f);
        fclose(f);
    }

    /* The variable without its trailing separator. */
    char rootVar[512];
    snprintf(rootVar, sizeof rootVar, "%s", root);
    /* Cuts the slash that main added to `root`. The folders checked below still have to come back
       with a separator in front of the backup's name. */
    rootVar[strlen(rootVar) - 1] = 0;
    setenv("RESTAVIO_BACKUP_ROOT", rootVar, 1);
    setenv("TZ", "UTC0", 1);
    /* Makes the C library of this process take up the new TZ at once. */
    tzset();

    BackupEntry *list = service->ListBackups();
    CHECK(count(list) == 3);
    /* The lines below follow `next` twice without testing it, so the function stops here unless
       there are exactly three entries. */
    if (count(list) != 3) {
        service->FreeBackupList(list);
        return;
    }
    /* The list is expected in the order A, B, J; every check below depends on it. */
    BackupEntry *a = list, *b = list->next, *j = list->next->next;
    CHECK_TEXT(a->folder, path_in_root("A-first/", path, sizeof path));
    CHECK_TEXT(a->deviceName, "Ann's iPhone");
    CHECK_TEXT(a->serialNumber, "F2LN1");
    CHECK_TEXT(a->lastBackupDate, "2015-03-01 09:03:07");
    CHECK(a->isEncrypted == 0);
    CHECK(a->manifest != NULL);

    CHECK_TEXT(b->folder, path_in_root("B-second/", path, sizeof path));
    CHECK(b->deviceName == NULL);
    CHECK_TEXT(b->serialNumber, "C39SAMPLE0001");
    CHECK(b->lastBackupDate != NULL);
    CHECK(b->isEncrypted == 1);

    /* The system version comes into a buffer as the root folder does: a
     * short buffer is left alone and learns the length. */
    char version[16] = "untouched";
    /* "8.1.3" has five characters and needs six bytes with its end mark, so a buffer of 5 is just
       too small. The result is the length without the end mark. */
    CHECK(service->ProductVersion(a, version, 5) == 5);
    CHECK_TEXT(version, "untouched");
    CHECK(service->ProductVersion(a, version, (int32_t)sizeof version) == 5);
    CHECK_TEXT(version, "8.1.3");
    /* 0 stands both for a backup without a version and, in the next line, for no backup at all. */
    CHECK(service->ProductVersion(b, version, (int32_t)sizeof version) == 0);
    CHECK(service->ProductVersion(NULL, version, (int32_t)sizeof version) == 0);

    CHECK_TEXT(j->folder, path_in_root("J\xC3\xBCrgen \xE7\x9A\x84iPhone/", path, sizeof path));
    CHECK(j->lastBackupDate == NULL);
    CHECK(j->isEncrypted == 0);
    CHECK(j->next == NULL);

    /* -1 and 11 lie just outside the valid kinds, 0 to 10. */
    CHECK(service->ExtractKind(list, -1) == NULL);
    CHECK(service->ExtractKind(list, 11) == NULL);

    /* Every category gives NULL or an array of dictionaries that outlives the list. */
    RecordList kept[11];
    for (int32_t kind = 0; kind <= 10; ++kind) {
        kept[kind] = service->ExtractKind(j, kind);
        if (kept[kind])
            CHECK(plist_get_node_type(kept[kind]) == PLIST_ARRAY);
    }

    /* A second list in another zone: independent, and the date follows TZ
     * without the caller having to reset the C library's zone. */
    setenv("TZ", "CST-8", 1);
    /* Made while the first list is still alive, so the two must not share storage. POSIX zones
       count westward, so "CST-8" is eight hours east of UTC and 09:03:07 becomes 17:03:07. */
    BackupEntry *again = service->ListBackups();
    CHECK(again != NULL && again != list);
    if (again)
        CHECK_TEXT(again->lastBackupDate, "2015-03-01 17:03:07");
    /* Freed before the second list is read again; a string the two had shared would be gone by the
       next check. */
    service->FreeBackupList(list);
    if (again)
        CHECK_TEXT(again->deviceName, "Ann's iPhone");
    service->FreeBackupList(again);

    /* The root the user never named, with its separator, and a buffer too
     * small for it left alone. */
    char named[700];
    /* The filling shows whether a call wrote to the buffer: after the call with size 4, the first
       byte must still be 'x'. */
    memset(named, 'x', sizeof named);
    const int32_t length = service->BackupRootFolder(named, 4);
    /* The length includes the trailing slash, although the variable was set without one, and
       leaves out the end mark. */
    CHECK(length == (int32_t)strlen(root) && named[0] == 'x');
    CHECK(service->BackupRootFolder(named, (int32_t)sizeof named) == length);
    CHECK_TEXT(named, root);

    /* A chosen folder is a folder of backups or one backup itself. */
    BackupEntry *chosen = service->ListBackupsIn(rootVar);
    CHECK(count(chosen) == 3);
    service->FreeBackupList(chosen);
    /* Given without a trailing slash; the entry's folder must come back with one. */
    BackupEntry *one = service->ListBackupsIn(path_in_root("A-first", path, sizeof path));
    CHECK(count(one) == 1);
    if (one)
        CHECK_TEXT(one->folder, path_in_root("A-first/", path, sizeof path));
    service->FreeBackupList(one);
    CHECK(service->ListBackupsIn(path_in_root("does-not-exist", path, sizeof path)) == NULL);
    CHECK(service->ListBackupsIn("") == NULL);
    /* The root variable still names a folder with three backups, so a null list here also shows
       that NULL does not fall back to it. */
    CHECK(service->ListBackupsIn(NULL) == NULL);

    /* Both lists are freed by now, so these arrays must stand on their own. The caller owns each
       array and frees it; the items read from it are borrowed and go with it. */
    for (int32_t kind = 0; kind <= 10; ++kind) {
        if (!kept[kind])
            continue;
        for (uint32_t i = 0; i < plist_array_get_size(kept[kind]); ++i)
            CHECK(plist_get_node_type(plist_array_get_item(kept[kind], i)) == PLIST_DICT);
        plist_free(kept[kind]);
    }
}

/* An encrypted backup of each manifest format, written by the tool with a
 * password: wrong and right passwords, then categories and a stored file. */
static void check_unlock(DataRecoveryService *service)
{
    /* The same password for both formats, so that one loop can test both backups. */
    const char *older[] = {"--demo", "--password", "harness pw", NULL};
    const char *current[] = {"--modern-demo", "--password", "harness pw", NULL};
    run_tool("locked/A-older", older);
    run_tool("locked/B-current", current);
    char lockedRoot[600];
    /* A subfolder of its own keeps the backups of check_listing out of this list, which must hold
       exactly two. */
    setenv("RESTAVIO_BACKUP_ROOT", path_in_root("locked", lockedRoot, sizeof lockedRoot), 1);

    BackupEntry *list = service->ListBackups();
    CHECK(count(list) == 2);
    for (BackupEntry *e = list; e; e = e->next) {
        CHECK(e->isEncrypted == 1);
        /* Before unlocking, a null result and an empty array are both accepted. plist_free takes
           NULL, so both can be handed to it. */
        RecordList before = service->ExtractKind(e, KindCameraRoll);
        CHECK(before == NULL || plist_array_get_size(before) == 0);
        plist_free(before);
        /* The wrong password is the beginning of the right one, so a comparison that stopped early
           would show. Trying it first also shows that a failed attempt does not prevent a later
           unlock. */
        CHECK(service->UnlockBackup(e, "harness") == 0);
        CHECK(service->UnlockBackup(e, "harness pw") == 1);
        /* The flag describes the backup as stored and stays 1 after unlocking; it cannot tell
           whether the entry has been unlocked. */
        CHECK(e->isEncrypted == 1);

        RecordList photos = service->ExtractKind(e, KindCameraRoll);
        CHECK(photos != NULL && plist_array_get_size(photos) > 0);
        if (photos && plist_array_get_size(photos) > 0) {
            plist_t first = plist_array_get_item(photos, 0);
            char *path = NULL;
            uint64_t size = 0;
            /* libplist hands out an allocated copy of the string, which is freed below. `first` is
               only borrowed from `photos`, so the array is freed last. */
            plist_get_string_val(plist_dict_get_item(first, ZV_KEY_FILE_PATH), &path);
            plist_get_uint_val(plist_dict_get_item(first, ZV_KEY_FILE_SIZE), &size);
            /* A record without a path becomes -1, which fails the next check without passing null
               to the library. */
            const int fd = path ? service->OpenStoredFile(e, path) : -1;
            CHECK(fd >= 0);
            if (fd >= 0) {
                /* Pictures begin with their format's signature once decrypted. */
                unsigned char head[8] = {0};
                struct stat st;
                CHECK(read(fd, head, sizeof head) == 8);
                /* JPEG starts with FF D8, PNG has its name after one leading byte, and HEIC and
                   MP4 files have "ftyp" after a four-byte size. Still encrypted bytes would match
                   none of them. */
                CHECK((head[0] == 0xFF && head[1] == 0xD8) || memcmp(head + 1, "PNG", 3) == 0 ||
                      memcmp(head + 4, "ftyp", 4) == 0);
                /* fstat reports the whole file, however much read has consumed, so its length must
                   equal the size in the record. */
                CHECK(fstat(fd, &st) == 0 && (uint64_t)st.st_size == size);
                close(fd);
            }
            free(path);
        }
        plist_free(photos);
    }
    /* -1 for no entry differs from the 0 of a wrong password. */
    CHECK(service->UnlockBackup(NULL, "harness pw") == -1);
    CHECK(service->OpenStoredFile(NULL, "x") == -1);
    service->FreeBackupList(list);
}

/* Returns 0 when all checks pass, 1 when a check failed, and 2 when the arguments or the temporary
   folder prevent a start. */
int main(int argc, char **argv)
{
    if (argc != 3) {
        fprintf(stderr, "usage: abi_harness LIBRARY_PATH SAMPLE_TOOL_PATH\n");
        return 2;
    }
    tool = argv[2];
    const char *tmp = getenv("TMPDIR");
    snprintf(root, sizeof root, "%s/zvib-abi-XXXXXX", tmp && *tmp ? tmp : "/tmp");
    /* mkdtemp replaces the X's in place and needs them at the very end of the name, so the slash
       can be added only afterwards. */
    if (!mkdtemp(root))
        return 2;
    strcat(root, "/");

    check_layout();
    check_keys();
    check_exports(argv[1]);

    DataRecoveryService *service = CreateDataRecoveryService();
    CHECK(service != NULL);
    if (service) {
        CHECK(service->ListBackups && service->FreeBackupList && service->ExtractKind);
        check_no_backups(service);
        check_listing(service);
        check_unlock(service);
        FreeiDeviceBackupService(service);
    }

    /* FTW_DEPTH visits a folder after its contents, so remove finds it empty. FTW_PHYS does not
       follow symbolic links, so nothing they point to is deleted. */
    nftw(root, remove_item, 16, FTW_DEPTH | FTW_PHYS);
    if (failures)
        fprintf(stderr, "%d check(s) failed\n", failures);
    else
        printf("all checks passed\n");
    return failures ? 1 : 0;
}

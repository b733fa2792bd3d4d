/* ZV_IB: reads the device backups on this computer and hands their contents
 * out as property-list trees.
 *
 * The library exports exactly two functions. Everything else is reached
 * through the DataRecoveryService table that CreateDataRecoveryService hands
 * out. Nothing crosses this boundary but plain data: the table, a singly
 * linked list of BackupEntry records and RecordList trees (libplist).
 *
 * Ownership:
 * - The table is allocated with malloc; give it back to FreeiDeviceBackupService.
 * - A list from ListBackups belongs to the caller until FreeBackupList; the
 *   texts and objects of each entry belong to the list.
 * - A RecordList from ExtractKind is a new tree owned by the caller, released
 *   with plist_free. It holds no pointer into the list and outlives it. So
 *   is every piece that ExtractKindInPieces hands to its receiver.
 *
 * Threads: ExtractKind may run on several threads at once for one entry
 * when each thread asks for a different kind; calls for the same kind, and
 * for the pairs that share their reading (KindCalendar with KindReminders,
 * KindCameraRoll with KindPhotos), take turns inside the library. The names
 * that calls and messages look up in the contacts are read once and shared.
 * ExtractKindInPieces follows the same rules as ExtractKind for its kind.
 * Nothing else may overlap: FreeBackupList waits until no ExtractKind on its
 * list runs, and two lists must not be built at the same moment.
 *
 * Temporary files: decrypted databases are read from private folders (mode
 * 0700) whose files are removed as soon as they are open; anything left is
 * removed at exit and at quick_exit, so a program that ends without
 * running its exit handlers should leave through quick_exit. What a process
 * killed outright left behind is removed by CreateDataRecoveryService in
 * any later process of the same user.
 */
#ifndef ZV_IB_H
#define ZV_IB_H

#include <stdint.h>
#include <plist/plist.h>

#if defined(_WIN32)
#define ZV_IB_EXPORT __declspec(dllexport)
#else
#define ZV_IB_EXPORT __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
/* The library's own classes live in a namespace so that the program's item
 * classes of the same names (Contact, Note, Photo...) do not collide. */
namespace zvib {
class Mbdb;
class CallHistory;
class Contact;
class Sms;
class SmsAttachment;
class Note;
class History;
class Calendar;
class Recording;
class Photo;
}  // namespace zvib
#define ZV_IB_CLASS(name) zvib::name
extern "C" {
#else
#define ZV_IB_CLASS(name) struct zvib_##name
#endif

/* The categories ExtractKind knows. */
typedef enum RecoveryKind {
    KindCallHistory = 0,
    KindContacts = 1,
    KindMessages = 2,
    KindMessageAttachments = 3,
    KindNotes = 4,
    KindSafari = 5,
    KindCalendar = 6,
    KindReminders = 7,
    KindVoiceMemos = 8,
    KindCameraRoll = 9,
    KindPhotos = 10,
    KindWhatsApp = 11,
    KindVoicemail = 12
} RecoveryKind;

/* KindCameraRoll and KindPhotos give one dictionary per photo the device
 * lists: ZV_KEY_PHOTO_FILE_NAME, _TYPE and _QUERY_PATH, and for a photo the
 * backup holds the stored-file keys. A photo the backup does not hold (its
 * file is absent from the manifest or the backup folder, or stored as a
 * symbolic link) has ZV_KEY_PHOTO_MISSING (true) in their place. */

/* What kept a reading from being complete, gravest last. */
typedef enum ReadProblem {
    ReadComplete = 0,
    ReadLogMissing = 1, /* a database's write-ahead log could not be read
                           (no room for its temporary copy, or it could not
                           be decrypted): rows only in the log are missing */
    ReadStopped = 2,    /* a query ran past its work budget or met a view */
    ReadRefused = 3,    /* a file was too large, nested too deep, or not a
                           plain file inside the backup */
    ReadDamaged = 4,    /* a database turned out damaged part way through
                           a query: the rows after the damage are missing */
    /* A stored file of an unlocked backup could not be decrypted (no room
     * for its plaintext in the temporary folder, a key that does not
     * unwrap, data cut inside a block): what it holds is missing. */
    ReadUndecryptable = 5
} ReadProblem;

/* ExtractKind with this number hands back the problems of the entry's last
 * readings: one dictionary per category whose last ExtractKind was
 * incomplete, with ZV_KEY_PROBLEM_KIND (its number) and
 * ZV_KEY_PROBLEM_PROBLEM (a ReadProblem), and one with ZV_KEY_PROBLEM_KIND =
 * KindReadProblems when the backup's own files (Info.plist, Manifest.plist,
 * the manifest) could not be read. Empty when all is well. Callers that
 * never ask see nothing new. */
#define KindReadProblems 100

/* One backup folder. The program reads the first four fields and `next`
 * directly: their order and widths are fixed. Texts are UTF-8, malloc'd and
 * owned by the list; a missing fact is NULL.
 *
 * The layout never changes, the size included: callers built against this
 * header read `next` at its place. The reader fields are the library's own;
 * a category added later gets no field here but keeps its reader in the
 * library's private memory behind the entry, which callers never see. */
typedef struct BackupEntry {
    char *deviceName;     /* "Device Name" of Info.plist */
    char *lastBackupDate; /* local time, "YYYY-MM-DD hh:mm:ss" */
    char *serialNumber;   /* "Serial Number" of Info.plist */
    int32_t isEncrypted;  /* 1 when Manifest.plist says IsEncrypted */
    char *folder;         /* the backup folder, ending in "/" */
    ZV_IB_CLASS(Mbdb) * manifest;
    ZV_IB_CLASS(CallHistory) * callHistoryKind;
    ZV_IB_CLASS(Contact) * contactKind;
    ZV_IB_CLASS(Sms) * smsKind;
    ZV_IB_CLASS(SmsAttachment) * smsAttachmentKind;
    ZV_IB_CLASS(Note) * noteKind;
    ZV_IB_CLASS(History) * historyKind;
    ZV_IB_CLASS(Calendar) * calendarKind;
    ZV_IB_CLASS(Recording) * recordingKind;
    ZV_IB_CLASS(Photo) * photoKind;
    struct BackupEntry *next; /* NULL on the last entry */
} BackupEntry;

/* A plist array of dictionaries, one per item; ZV_IB_Keys.h names and
 * describes the keys of each kind's dictionaries. */
typedef plist_t RecordList;

/* The entry points, in this slot order. Slots are only ever appended, so a
 * caller that knows the first ones keeps working. */
typedef struct DataRecoveryService {
    /* A new list of every usable backup under the backup root, or NULL. */
    BackupEntry *(*ListBackups)(void);
    /* Frees a whole list (NULL is allowed). */
    void (*FreeBackupList)(BackupEntry *first);
    /* The items of one category of one backup, or NULL (see each kind);
     * KindReadProblems gives the problems of the last readings. */
    RecordList (*ExtractKind)(BackupEntry *entry, int32_t kind);
    /* Opens an encrypted backup with its backup password (UTF-8). Returns 1
     * when the entry is now readable (also for an entry that is not
     * encrypted, or one unlocked before), 0 for a wrong password, -1 when
     * the backup cannot be unlocked (keybag missing, damaged or of an
     * unknown kind, or asking for far more derivation rounds than devices
     * use), -2 when CancelUnlock ended it. After 1, ExtractKind works as for an unencrypted backup
     * and re-reads every category; isEncrypted stays 1. Takes seconds (the
     * password derivation is slow by design): call it off the window
     * thread, and not while another call uses the same entry. The password
     * is not kept; the keys live in locked memory and are wiped when the
     * list is freed. */
    int32_t (*UnlockBackup)(BackupEntry *entry, const char *password);
    /* A file descriptor open for reading, at offset 0, on the contents of
     * one stored file of the entry: `storedPath` is a "path" value that
     * ExtractKind gave for this entry. In an unlocked backup the contents
     * are the decrypted plaintext, held in an unnamed file that vanishes
     * when the descriptor is closed. -1 when the path is not a stored file
     * of the entry, the entry is still locked, or the file cannot be read;
     * errno then says why: ENOENT when the backup does not hold the file,
     * ENOSPC when the temporary folder has no room for its plaintext,
     * EBADMSG when it cannot be decrypted (its key does not unwrap, its
     * data is cut inside a block), EACCES while the entry is locked,
     * another value for other read errors.
     * The caller closes the descriptor. May run on several threads at once,
     * as long as nothing frees or unlocks the entry meanwhile. */
    int32_t (*OpenStoredFile)(BackupEntry *entry, const char *storedPath);
    /* A new list of the backups in a folder the user chose (a path, bytes
     * as the file system has them): the folder itself when it is a backup,
     * otherwise every backup directly under it, in byte-wise order of their
     * folder names. NULL when there is none or the folder cannot be read.
     * Freed with FreeBackupList; the same rules as ListBackups apply (no
     * two lists built at the same moment). */
    BackupEntry *(*ListBackupsIn)(const char *folder);
    /* Writes the folder that ListBackups searches (ending in "/"), with a
     * closing zero, into `buffer` when it fits in `size` bytes. Returns the
     * length of the path without the zero (so a caller can retry with a
     * larger buffer), or 0 when no folder can be named. Reads nothing. */
    int32_t (*BackupRootFolder)(char *buffer, int32_t size);
    /* ExtractKind's items handed over in pieces as they are read, so that a
     * large category never lives whole as one tree. Each piece is a
     * RecordList passed to `take(context, piece)` on the calling thread
     * before this call returns; it belongs to `take`, which frees it with
     * plist_free (at once, best). `take` must not throw and must not call
     * the library for the same entry.
     *
     * KindMessages comes in pieces of a few thousand messages, built while
     * the databases are read. Conversations and their messages come in the
     * order ExtractKind gives, conversations without messages included. A
     * long conversation is split over consecutive dictionaries: every one
     * but its last carries ZV_KEY_CHAT_CONTINUED = true, its ZV_KEY_CHAT_ID
     * and a part of its ZV_KEY_CHAT_MESSAGES list; the next dictionary
     * (perhaps in the next piece) goes on with the same conversation,
     * whatever its id (two databases may use the same ids). Only the last
     * one has ZV_KEY_CHAT_PHONE, ZV_KEY_CHAT_ANOTHER and ZV_KEY_CHAT_GROUP,
     * and it may hold no messages at all. Joined, they give
     * ExtractKind's dictionary. Every other kind (KindReadProblems too)
     * comes as one piece, ExtractKind's whole list.
     *
     * A messages database that turns out damaged part way keeps the
     * conversations read before the damage (pieces handed over stay
     * handed over) and the category is noted as ReadDamaged; ExtractKind
     * leaves such a database out, as it always has, and notes the same.
     *
     * Returns 1 when the category was read (there may have been no piece
     * for an empty one), 0 when ExtractKind would have given NULL: the
     * pieces handed over before a 0 stay the receiver's. */
    int32_t (*ExtractKindInPieces)(BackupEntry *entry, int32_t kind, void (*take)(void *context, RecordList piece),
                                   void *context);
    /* Ends the UnlockBackup that runs for this entry on another thread
     * within a fraction of a second; that call then returns -2 (cancelled)
     * and leaves the entry as it was. A cancel asked before the attempt
     * starts, or after it ended, has no effect. Safe from any thread while
     * the list lives. */
    void (*CancelUnlock)(BackupEntry *entry);
    /* Writes the "Product Version" of the entry's Info.plist (the system
     * version of the device, "17.4.1"), with a closing zero, into `buffer`
     * when it fits in `size` bytes. Returns the length without the zero, as
     * BackupRootFolder does; 0 when Info.plist names none. Reads nothing. */
    int32_t (*ProductVersion)(BackupEntry *entry, char *buffer, int32_t size);
} DataRecoveryService;

/* Allocates and fills the table. Reads nothing and keeps no state. */
ZV_IB_EXPORT DataRecoveryService *CreateDataRecoveryService(void);

/* Releases a table from CreateDataRecoveryService. Does not free any list. */
ZV_IB_EXPORT void FreeiDeviceBackupService(DataRecoveryService *service);

#ifdef __cplusplus
}
#endif

#undef ZV_IB_CLASS
#endif

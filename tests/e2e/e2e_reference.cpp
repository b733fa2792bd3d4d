// Prints what the backups under RESTAVIO_BACKUP_ROOT hold, read through the
// library alone, so the end-to-end driver can compare the program's exports
// with the backup's content. One line per item:
//   <kind> TAB <text that its page must show, or the stored file> TAB <file name>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <plist/plist.h>

#include "ZV_IB.h"
#include "ZV_IB_Keys.h"

namespace {

// The key whose text every exported row of the kind carries.
const char *KeyOf(int kind)
{
    switch (kind) {
    case KindCallHistory: return ZV_KEY_CALL_ADDRESS;
    case KindContacts: return ZV_KEY_CONTACT_NAME;
    case KindMessages: return ZV_KEY_CHAT_PHONE;
    case KindNotes: return ZV_KEY_NOTE_TITLE;
    case KindSafari: return ZV_KEY_SAFARI_URL;
    case KindCalendar: return ZV_KEY_CALENDAR_TITLE;
    case KindReminders: return ZV_KEY_CALENDAR_TITLE;
    default: return ZV_KEY_FILE_PATH;
    }
}

void PrintText(plist_t dict, const char *key)
{
    plist_t node = plist_dict_get_item(dict, key);
    char *text = nullptr;
    if (node && plist_get_node_type(node) == PLIST_STRING)
        plist_get_string_val(node, &text);
    // Tabs and line breaks would break the line format; the driver skips such texts.
    const bool plain = text && !std::strpbrk(text, "\t\r\n<>&");
    std::fputs(plain ? text : "", stdout);
    std::free(text);
}

}  // namespace

int main()
{
    DataRecoveryService *service = CreateDataRecoveryService();
    BackupEntry *list = service->ListBackups();
    if (!list) {
        std::fprintf(stderr, "no backup found\n");
        FreeiDeviceBackupService(service);
        return 1;
    }
    for (int kind = 0; kind <= KindPhotos; ++kind) {
        RecordList records = service->ExtractKind(list, kind);
        const uint32_t count = records ? plist_array_get_size(records) : 0;
        for (uint32_t i = 0; i < count; ++i) {
            plist_t item = plist_array_get_item(records, i);
            std::printf("%d\t", kind);
            PrintText(item, KeyOf(kind));
            std::fputc('\t', stdout);
            PrintText(item, kind == KindVoiceMemos ? ZV_KEY_MEMO_NAME : ZV_KEY_PHOTO_FILE_NAME);
            std::fputc('\n', stdout);
        }
        if (records)
            plist_free(records);
    }
    service->FreeBackupList(list);
    FreeiDeviceBackupService(service);
    return 0;
}

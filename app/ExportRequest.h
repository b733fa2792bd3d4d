// What one export of one category is asked to write: the window's export
// task and the command line fill it, the exporters read it.
#ifndef RESTAVIO_EXPORT_REQUEST_H
#define RESTAVIO_EXPORT_REQUEST_H

#include "ItemModel.h"

#include <wx/string.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class wxEvtHandler;

struct ExportRequest {
    wxEvtHandler *sink = nullptr;  // receiver of TASK_EXPORT_DONE
    BackupEntry *entry = nullptr;  // the backup: stored files of an encrypted one are read through it
    ItemList *items = nullptr;
    std::string folder;                     // output folder chosen by the user, as the file system names it
    int32_t kind = -1;                      // the RecoveryKind to export
    std::vector<int32_t> selected;          // indices into items, in writing order
    unsigned formats = ~0u;                 // ExportFormat bits (Exporter.h); all by default
    wxString deviceName;                    // for the pages' header
    int64_t exportTime = 0;                 // seconds since 1970; 0: when the page is made
    const ItemList *attachments = nullptr;  // the device's attachments, for the messages page
    // Attachment file name -> name written in Attachments/, shared by the
    // kinds of one export so that no attachment is copied twice; may be null.
    std::map<std::string, std::string> *copiedAttachments = nullptr;
};

#endif

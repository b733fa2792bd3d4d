// The category table. The category names are the msgids of the catalogues.
#include "KindTable.h"

#include "HtmlExport.h"
#include "ItemMakers.h"
#include "ItemModel.h"
#include "MediaExport.h"

#include <wx/intl.h>

const std::vector<KindRow> &KindRows()
{
    // Rows in scan order: the screen receives its category events in this order.
    static const std::vector<KindRow> rows = {
        // TRANSLATORS: a category of the tree; keep it short, the tree is narrow
        {KindCallHistory, wxTRANSLATE("Call History"), GridCallHistory, false, MakeCallHistory,
         {{"html", ExportCallHistoryPage}}},
        {KindNotes, wxTRANSLATE("Notes"), GridNotes, false, MakeNote, {{"html", ExportNotesPage}}},
        {KindSafari, wxTRANSLATE("Safari"), GridSafari, false, MakeSafari,
         {{"html", ExportSafariPage}}},
        {KindCalendar, wxTRANSLATE("Calendar"), GridCalendar, false, MakeCalendar,
         {{"html", ExportCalendarPage}}},
        {KindReminders, wxTRANSLATE("Reminders"), GridReminders, false, MakeCalendar,
         {{"html", ExportRemindersPage}}},
        {KindContacts, wxTRANSLATE("Contacts"), GridContacts, false, MakeContact,
         {{"html", ExportContactsPage}}},
        {KindMessages, wxTRANSLATE("Messages"), GridMessages, false, MakeSms,
         {{"html", ExportMessagesPage}}},
        // TRANSLATORS: a category of the tree; keep it short, the tree is narrow
        {KindMessageAttachments, wxTRANSLATE("Sms Attachments"), GridMessageAttachments, true,
         MakePhoto, {{"files", ExportPictureFiles}}},
        {KindVoiceMemos, wxTRANSLATE("Voice Memos"), GridVoiceMemos, false, MakeVoiceMemo,
         {{"files", ExportVoiceMemoFiles}}},
        {KindCameraRoll, wxTRANSLATE("Camera Roll"), GridCameraRoll, true, MakePhoto,
         {{"files", ExportPictureFiles}}},
        {KindPhotos, wxTRANSLATE("Photos"), GridPhotos, true, MakePhoto,
         {{"files", ExportPictureFiles}}},
    };
    return rows;
}

const KindRow *FindKind(int kind)
{
    for (const KindRow &row : KindRows())
        if (row.kind == kind)
            return &row;
    return nullptr;
}

wxString KindName(int kind)
{
    const KindRow *row = FindKind(kind);
    return row ? wxGetTranslation(row->name) : wxString();
}

bool IsPictureKind(int kind)
{
    const KindRow *row = FindKind(kind);
    return row && row->picture;
}

const KindExporter *FindExporter(int kind, const wxString &format)
{
    const KindRow *row = FindKind(kind);
    if (!row || row->exporters.empty())
        return nullptr;
    if (format.empty())
        return &row->exporters.front();
    for (const KindExporter &exporter : row->exporters)
        if (format == exporter.format)
            return &exporter;
    return nullptr;
}

// The category table. The category names are the msgids of the catalogues.
#include "KindTable.h"

#include "Exporter.h"
#include "ItemMakers.h"
#include "ItemModel.h"

#include <wx/intl.h>

const std::vector<KindRow> &KindRows()
{
    // Rows in scan order: the screen receives its category events in this
    // order. File names are the window's English category names, so that a
    // folder of exports reads the same in every language.
    static const KindExporter html{"html", WritePageFile}, csv{"csv", WriteCsvFile}, vcf{"vcf", WriteVCardFile},
        ics{"ics", WriteICalendarFile}, media{"media", WriteMediaFiles}, attachments{"media", nullptr};
    // One row per line reads as a table; the layout tool would break it up.
    // clang-format off
    static const std::vector<KindRow> rows = {
        // TRANSLATORS: a category of the tree; keep it short, the tree is narrow
        {KindCallHistory, wxTRANSLATE("Call History"), "Call History", "calls", GridCallHistory, false, MakeCallHistory, {html, csv}},
        {KindNotes, wxTRANSLATE("Notes"), "Notes", "notes", GridNotes, false, MakeNote, {html, csv}},
        {KindSafari, wxTRANSLATE("Safari"), "Safari", "safari", GridSafari, false, MakeSafari, {html, csv}},
        {KindCalendar, wxTRANSLATE("Calendar"), "Calendar", "calendar", GridCalendar, false, MakeCalendar, {html, csv, ics}},
        {KindReminders, wxTRANSLATE("Reminders"), "Reminders", "reminders", GridReminders, false, MakeCalendar, {html, csv, ics}},
        {KindContacts, wxTRANSLATE("Contacts"), "Contacts", "contacts", GridContacts, false, MakeContact, {html, csv, vcf}},
        {KindMessages, wxTRANSLATE("Messages"), "Messages", "messages", GridMessages, false, MakeSms, {html, csv, attachments}},
        // TRANSLATORS: a category of the tree; keep it short, the tree is narrow
        {KindMessageAttachments, wxTRANSLATE("Attachments"), "Attachments", "attachments", GridMessageAttachments, true, MakePhoto, {media}},
        {KindVoiceMemos, wxTRANSLATE("Voice Memos"), "Voice Memos", "voicememos", GridVoiceMemos, false, MakeVoiceMemo, {media}},
        {KindCameraRoll, wxTRANSLATE("Camera Roll"), "Camera Roll", "cameraroll", GridCameraRoll, true, MakePhoto, {media}},
        {KindPhotos, wxTRANSLATE("Photos"), "Photos", "photos", GridPhotos, true, MakePhoto, {media}},
    };
    // clang-format on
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

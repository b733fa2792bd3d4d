// The category tree, its labels and colours, and the sentence under it.
#include "KindTreePane.h"

#include <algorithm>

#include <wx/checkbox.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include "CountText.h"
#include "FaceValues.h"
#include "KindScreenTable.h"
#include "KindTable.h"
#include "SkTreeCtrl.h"
#include "WarningBadge.h"

namespace {

// Text colours of the tree and the sentence: plain, faint (still being read,
// empty), secondary and the warning's.
wxColour PlainText()
{
    return FaceColourAt("/face/kindwindow/text-colour");
}

wxColour FaintText()
{
    return FaceColourAt("/face/kindwindow/faint-colour");
}

wxColour SecondaryText()
{
    return FaceColourAt("/face/kindwindow/secondary-colour");
}

wxColour WarningText()
{
    return FaceColourAt("/face/kindwindow/warning-colour");
}

// Why a category is incomplete, for the user who looks at it.
wxString ReadProblemText(int32_t problem, bool nothingRead)
{
    // With nothing at all read, "part of" would promise more than there is;
    // a missing log still leaves the settled rows, even when they are none.
    const wxString lead = nothingRead && problem != ReadLogMissing ? _("This category could not be read.")
                                                                   : _("Part of this category could not be read.");
    wxString reason;
    switch (problem) {
    case ReadLogMissing:
        reason = _("Its newest entries are kept in a log file that could not be copied: the temporary folder "
                   "has too little free space. Free some space and start the program again.");
        break;
    case ReadStopped:
        reason = _("Reading its database took far longer than any phone's would, so it was stopped. "
                   "The backup may be damaged or altered.");
        break;
    case ReadRefused:
        reason = _("One of its files is too large, too deeply nested or not a plain file inside the backup, "
                   "so it was left unread. The backup may be damaged or altered.");
        break;
    case ReadDamaged:
        reason = _("Its database is damaged part way through, so the entries after the damage are missing. "
                   "The backup may be damaged or altered.");
        break;
    case ReadUndecryptable:
        reason = _("One of its files could not be decrypted: the temporary folder has too little free space for "
                   "its decrypted copy, or the file's key or data is damaged.");
        break;
    default: break;
    }
    return reason.empty() ? lead : lead + " " + reason;
}

}  // namespace

void KindTreePane::Create(wxWindow *parent, int checkEverythingId)
{
    const FaceRect pane = FaceAt("/face/kindwindow/treectrl");
    std::vector<std::string> icons;
    for (const Category *category : Categories())
        icons.push_back(category->icon);
    tree_ = new SkTreeCtrl;
    tree_->Create(wxPoint(pane.x, pane.y), parent, wxSize(pane.width, pane.height), icons);
    tree_->SetBackgroundColour(FaceColourAt("/face/kindwindow/treectrl/colour"));
    tree_->SetIndent(2);
    const wxTreeItemId root = tree_->AddRoot("root");
    // The categories in RecoveryKind order, each with its own icon.
    for (int kind = 0; kind < CategoryCount(); ++kind)
        items_.push_back(tree_->AppendItem(root, wxEmptyString, kind, kind));

    checkEverything_ = new wxCheckBox(parent, checkEverythingId, "..");
    checkEverything_->SetBackgroundColour(FaceColourAt("/face/kindwindow/treectrl/colour"));
    checkEverything_->SetForegroundColour(PlainText());
    checkEverything_->Disable();

    notice_ = new wxStaticText(parent, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxST_NO_AUTORESIZE);
    wxFont noticeFont = notice_->GetFont();
    noticeFont.SetPointSize(std::max(7, noticeFont.GetPointSize() - 1));
    notice_->SetFont(noticeFont);
    noticeIcon_ = new wxStaticBitmap(parent, wxID_ANY, wxBitmap(WarningBadgeImage(16)));
    noticeIcon_->Hide();
}

void KindTreePane::Place(const wxRect &pane)
{
    // Under the categories, in the white of their pane: the tree keeps the
    // room of its items (it scrolls should a large font need more) and the
    // sentence about the chosen category takes the rest. The pane has room
    // for the longest translation; beside "Check All" it would not. Every
    // category's row shows, however many there are, while half the pane
    // stays for the sentence.
    const int noticeHeight = FaceAt("/face/kindwindow/treectrl/notice").height;
    checkEverything_->SetLabel(_("Check All Categories"));
    const wxSize box = checkEverything_->GetBestSize();
    wxRect row;
    const int rowHeight = !items_.empty() && tree_->GetBoundingRect(items_.front(), row) ? row.height : 0;
    const int rows = rowHeight * int(items_.size()) + rowHeight / 2;
    // A window taller than the theme's gives its room to the sentence.
    const int room = std::min(pane.height, FaceAt("/face/kindwindow/treectrl").height);
    const int treeHeight = std::max({room / 2, room - noticeHeight, std::min(rows, pane.height * 2 / 3)});
    tree_->SetSize(pane.x, pane.y, pane.width, treeHeight);
    checkEverything_->SetSize(pane.x + 6, pane.y + treeHeight + 2, std::min(box.x, pane.width - 8), box.y);
    const int top = pane.y + treeHeight + box.y + 6;
    const int left = pane.x + 10;
    noticeIcon_->Move(left, top + 1);
    notice_->SetSize(left + 22, top, std::max(0, pane.width - 10 - 22 - 8), std::max(0, pane.y + pane.height - top - 8));
}

void KindTreePane::Reset()
{
    // A count of 0 would read as empty.
    for (int kind = 0; kind < CategoryCount(); ++kind) {
        tree_->SetItemText(items_[kind], KindName(kind));
        tree_->SetItemImage(items_[kind], kind);
        tree_->SetItemImage(items_[kind], kind, wxTreeItemIcon_Selected);
        tree_->SetItemTextColour(items_[kind], PlainText());
    }
    tree_->Unselect();
    chosen_ = -1;
}

void KindTreePane::SetLabel(int kind, const wxString &name, size_t count, size_t ticked)
{
    if (kind < 0 || kind >= CategoryCount())
        return;
    // The name is not a format: a translation holding "%" stays as it is.
    if (ticked == 0) {
        tree_->SetItemText(items_[kind], name + " (" + CountText(long(count)) + ")");
        return;
    }
    // TRANSLATORS: follows a category's name in the tree: how many of its items are ticked, of how many.
    wxString of = _("%1$s of %2$s");
    of.Replace("%1$s", CountText(long(ticked)));
    of.Replace("%2$s", CountText(long(count)));
    tree_->SetItemText(items_[kind], name + wxString::FromUTF8(" \u00b7 ") + of);
}

void KindTreePane::ShowCategory(int kind, const Device *device, bool scanning, size_t ticked)
{
    const wxTreeItemId item = items_[kind];
    const ItemList *items = device ? device->kindItems[kind] : nullptr;
    SkTreeCtrl::Look look = SkTreeCtrl::LookPlain;
    wxColour colour = PlainText();
    if (items) {
        SetLabel(kind, KindName(kind), items->size(), ticked);
        if (device->readProblems[kind] != ReadComplete) {
            look = SkTreeCtrl::LookProblem;
            colour = WarningText();
        } else if (items->empty()) {
            colour = FaintText();
        }
    } else if (device && scanning) {
        // TRANSLATORS: follows a category's name in the tree while the scan reads it.
        tree_->SetItemText(item, KindName(kind) + " " + _("(reading...)"));
        look = SkTreeCtrl::LookReading;
        colour = FaintText();
    } else {
        tree_->SetItemText(item, KindName(kind));
    }
    const int image = tree_->ImageIndex(kind, look);
    tree_->SetItemImage(item, image);
    tree_->SetItemImage(item, image, wxTreeItemIcon_Selected);
    tree_->SetItemTextColour(item, colour);
}

void KindTreePane::ShowNotice(const Device *device, bool scanning)
{
    wxString text;
    bool warn = false;
    const bool chosen = device && chosen_ >= 0 && chosen_ < CategoryCount();
    const ItemList *items = chosen ? device->kindItems[chosen_] : nullptr;
    if (chosen && items && device->readProblems[chosen_] != ReadComplete) {
        text = ReadProblemText(device->readProblems[chosen_], items->empty());
        warn = true;
    } else if (device && !scanning && device->backupReadProblem != ReadComplete) {
        text = _("Some of the backup's own files could not be read, so any category may be incomplete. "
                 "The backup may be damaged or altered.");
        warn = true;
    }
    notice_->SetForegroundColour(warn ? WarningText() : SecondaryText());
    notice_->SetLabel(text);
    notice_->Wrap(notice_->GetSize().GetWidth());
    notice_->SetToolTip(text);
    noticeIcon_->Show(warn);
    notice_->Refresh();
}

wxString KindTreePane::Hint(const Device *device, bool scanning) const
{
    if (!device)
        return wxString();
    const bool chosen = chosen_ >= 0 && chosen_ < CategoryCount();
    const ItemList *items = chosen ? device->kindItems[chosen_] : nullptr;
    if (chosen && !items && scanning)
        return _("This category is still being read. It opens as soon as it is ready.");
    if (chosen && items && items->empty())
        return _("This backup holds nothing of this category.");
    if (!chosen && !scanning)
        return _("Choose a category on the left to see what the backup holds of it.");
    return wxString();
}

int KindTreePane::KindOfItem(const wxTreeItemId &item) const
{
    for (int kind = 0; kind < CategoryCount(); ++kind)
        if (items_[kind] == item)
            return kind;
    return -1;
}

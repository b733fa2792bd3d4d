// The category pane of the recovery screen: the tree of categories with
// their counts, the box that ticks everything, and under them the sentence
// about the category chosen in the tree.
#ifndef KIND_TREE_PANE_H
#define KIND_TREE_PANE_H

#include <wx/treebase.h>

#include <vector>

#include "ItemModel.h"

class wxCheckBox;
class wxStaticBitmap;
class wxStaticText;
class wxString;
class wxWindow;
class SkTreeCtrl;

class KindTreePane {
public:
    // Makes the tree, the box that ticks every category (window id
    // `checkEverythingId`) and the sentence in `parent`, where the theme
    // puts the pane.
    void Create(wxWindow *parent, int checkEverythingId);
    // Shares the pane `rect` between the tree and the sentence.
    void Place(const wxRect &pane);

    // Names only and nothing chosen: no backup on show.
    void Reset();
    // "Messages (2,000)", or with `ticked` items "Messages · 12 of 2,000".
    void SetLabel(int kind, const wxString &name, size_t count, size_t ticked = 0);
    // A category's label, colour and icon from what `device` holds: still
    // being read, its count and how many are ticked, empty, or with a problem.
    void ShowCategory(int kind, const Device *device, bool scanning, size_t ticked = 0);
    // The gravest thing to say about the chosen category: what could not be
    // read, in it or in the backup's own files; that it is still being read;
    // that it is empty.
    void ShowNotice(const Device *device, bool scanning);
    // What the right pane says when it shows no list: that the chosen
    // category is empty or still being read, or, with none chosen after the
    // scan, where to start. Empty when the list says it all.
    wxString Hint(const Device *device, bool scanning) const;

    // The category chosen in the tree, -1: none.
    int Chosen() const { return chosen_; }
    void Choose(int kind) { chosen_ = kind; }
    // The category of a tree item; -1 for none.
    int KindOfItem(const wxTreeItemId &item) const;

    SkTreeCtrl *Tree() const { return tree_; }
    wxTreeItemId Item(int kind) const { return items_[kind]; }
    wxStaticText *Notice() const { return notice_; }
    wxCheckBox *CheckEverything() const { return checkEverything_; }
    wxStaticBitmap *NoticeIcon() const { return noticeIcon_; }

private:
    SkTreeCtrl *tree_ = nullptr;
    std::vector<wxTreeItemId> items_;  // indexed by RecoveryKind
    wxStaticText *notice_ = nullptr;
    wxCheckBox *checkEverything_ = nullptr;
    wxStaticBitmap *noticeIcon_ = nullptr;
    int chosen_ = -1;
};

#endif

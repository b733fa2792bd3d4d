// The category tree with one theme icon per recovery kind.
#ifndef RESTAVIO_SK_TREE_CTRL_H
#define RESTAVIO_SK_TREE_CTRL_H

#include <wx/treectrl.h>

class SkTreeCtrl : public wxTreeCtrl {
public:
    SkTreeCtrl() = default;
    bool Create(const wxPoint &pos, wxWindow *parent, const wxSize &size);

    // Builds the icon list at size x size; 0 keeps the stored size. Index =
    // RecoveryKind for the plain icons, followed by the same eleven greyed
    // (the category is still being read), then with a warning badge (part
    // of it could not be read).
    void CreateImageList(int size);

    enum Look { LookPlain = 0, LookReading = 1, LookProblem = 2 };
    static int ImageIndex(int kind, Look look) { return kind + 11 * look; }

    // The theme pictures of the eleven categories, in RecoveryKind order.
    static const char *const kIconNames[11];

private:
    int imageSize_ = 16;
    int unused1_ = 0;
    int unused2_ = 0;

    wxDECLARE_DYNAMIC_CLASS(SkTreeCtrl);
};

#endif

// The category tree with one theme icon per recovery kind.
#ifndef RESTAVIO_SK_TREE_CTRL_H
#define RESTAVIO_SK_TREE_CTRL_H

#include <wx/treectrl.h>

class SkTreeCtrl : public wxTreeCtrl {
public:
    SkTreeCtrl() = default;
    bool Create(const wxPoint &pos, wxWindow *parent, const wxSize &size);

    // Builds the eleven-icon list (index = RecoveryKind) at size x size; 0 keeps the stored size.
    void CreateImageList(int size);

    // The theme pictures of the eleven categories, in RecoveryKind order.
    static const char *const kIconNames[11];

private:
    int imageSize_ = 16;
    int unused1_ = 0;
    int unused2_ = 0;

    wxDECLARE_DYNAMIC_CLASS(SkTreeCtrl);
};

#endif

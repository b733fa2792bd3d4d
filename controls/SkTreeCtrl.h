// The category tree, one theme icon per category; the caller names them.
#ifndef RESTAVIO_SK_TREE_CTRL_H
#define RESTAVIO_SK_TREE_CTRL_H

#include <wx/treectrl.h>

#include <string>
#include <vector>

class SkTreeCtrl : public wxTreeCtrl {
public:
    SkTreeCtrl() = default;
    // `icons`: the theme pictures of the tree's items, by their image index.
    bool Create(const wxPoint &pos, wxWindow *parent, const wxSize &size, const std::vector<std::string> &icons);

    // Builds the icon list at size x size; 0 keeps the stored size. Index =
    // the icon's place in the list for the plain icons, followed by the same
    // greyed (the category is still being read), then with a warning badge
    // (part of it could not be read).
    void CreateImageList(int size);

    enum Look { LookPlain = 0, LookReading = 1, LookProblem = 2 };
    int ImageIndex(int icon, Look look) const { return icon + int(icons_.size()) * look; }

private:
    std::vector<std::string> icons_;
    int imageSize_ = 16;
    int unused1_ = 0;
    int unused2_ = 0;

    wxDECLARE_DYNAMIC_CLASS(SkTreeCtrl);
};

#endif

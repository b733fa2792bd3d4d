// Category tree; image index = the icon's place (plus one list per look).
#include "SkTreeCtrl.h"

#include <algorithm>
#include <memory>
#include <vector>

#include <wx/imaglist.h>
#include <wx/utils.h>

#include "SkinPicture.h"
#include "WarningBadge.h"

// Builds a tree whose image list holds every icon three times: plain, faded, then with a warning
// badge. With N icons, icon i is found at i, N + i and 2N + i; of 5 icons, number 2 has 2, 7 and
// 12. Create stores the names first, since CreateImageList reads them.
wxIMPLEMENT_DYNAMIC_CLASS(SkTreeCtrl, wxTreeCtrl);

bool SkTreeCtrl::Create(const wxPoint &pos, wxWindow *parent, const wxSize &size, const std::vector<std::string> &icons)
{
    icons_ = icons;
    if (!wxTreeCtrl::Create(parent, 2, pos, size, wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT | wxTR_HIDE_ROOT | wxBORDER_NONE))
        return false;
    CreateImageList(16);
    return true;
}

void SkTreeCtrl::CreateImageList(int size)
{
    // 0 rebuilds the list at the size used last.
    if (size == 0)
        size = imageSize_;
    else
        imageSize_ = size;
    auto list = std::make_unique<wxImageList>(size, size, false, 1);
    wxBusyCursor busy;
    std::vector<wxImage> plain;
    for (const std::string &name : icons_) {
        wxIcon icon;
        const wxBitmap picture = LoadSkinBitmap(name.c_str());
        if (picture.IsOk())
            icon.CopyFromBitmap(picture);
        if (icon.IsOk() && icon.GetWidth() == size && icon.GetHeight() == size) {
            list->Add(icon);
            plain.push_back(icon.ConvertToImage());
            continue;
        }
        // Other sizes (and a missing picture) still take one slot, so every
        // later index keeps matching its kind.
        wxImage image = icon.IsOk() ? icon.ConvertToImage() : wxImage(size, size, true);
        // A new wxImage is opaque black, so a missing picture gets an alpha channel of zeros and
        // its slot stays invisible.
        if (!image.HasAlpha() && !icon.IsOk()) {
            image.SetAlpha();
            std::fill_n(image.GetAlpha(), size_t(size) * size, 0);
        }
        image.Rescale(size, size, wxIMAGE_QUALITY_NORMAL);
        list->Add(wxBitmap(image));
        plain.push_back(image);
    }
    // Both further passes follow the order of `plain`, which keeps the offsets N and 2N true.
    for (const wxImage &image : plain)
        list->Add(wxBitmap(FadedIcon(image)));
    for (const wxImage &image : plain)
        list->Add(wxBitmap(WithWarningBadge(image)));
    // The tree owns the list from here on and deletes it.
    AssignImageList(list.release());
}

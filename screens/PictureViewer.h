// The larger view of a photo grid's picture: the picture fitted to the
// dialog, its name, date, size and pixel dimensions under it; Left and Right
// go through the grid's items in the order it shows them, Escape closes.
#ifndef RESTAVIO_PICTURE_VIEWER_H
#define RESTAVIO_PICTURE_VIEWER_H

#include <cstddef>
#include <vector>

#include <wx/bitmap.h>
#include <wx/dialog.h>
#include <wx/image.h>

#include "ItemModel.h"

class wxPanel;
class wxStaticText;

class PictureViewer : public wxDialog {
public:
    // `order`: the items of `items` as the grid shows them; `at`: the place
    // in it of the item shown first. Stored files are read through `entry`.
    PictureViewer(wxWindow *parent, BackupEntry *entry, const ItemList &items, std::vector<size_t> order, size_t at);

    // Shows the item at place `at` of the order (clamped to its ends).
    void ShowAt(size_t at);
    size_t At() const { return at_; }
    // The lines under the picture, and the sentence shown in its place ("" when a picture is shown).
    wxString NameText() const;
    wxString InfoText() const;
    wxString MessageText() const { return message_; }
    const wxImage &Picture() const { return image_; }

private:
    void OnKey(wxKeyEvent &event);
    void OnPaint(wxPaintEvent &event);

    BackupEntry *entry_;
    const ItemList &items_;
    std::vector<size_t> order_;
    size_t at_ = 0;
    wxImage image_;     // the whole picture
    wxBitmap shown_;    // it scaled to the last painted size
    wxString message_;  // in place of a picture, or under a video's icon
    wxPanel *canvas_ = nullptr;
    wxStaticText *name_ = nullptr;
    wxStaticText *info_ = nullptr;
};

#endif

// The band under the title bar: program picture, maker and product names,
// and the "Home" and "Help" buttons at its right end.
#ifndef SK_TOOLBAR_H
#define SK_TOOLBAR_H

#include <wx/bitmap.h>
#include <wx/control.h>

class SkBottomWordButton;

class SkToolbar : public wxControl {
public:
    SkToolbar() = default;
    ~SkToolbar() override;

    // Takes ownership of the background slice.
    bool Create(wxBitmap *background, wxWindow *parent, const wxPoint &pos);
    // Takes ownership of the background slice, which sets the band's size;
    // "Home" and "Help" keep to its right end.
    void LayOut(wxBitmap *background);
    // Translated labels, their font and colour; the buttons re-align.
    void ApplyLabels();

    // The second title line: the product name without a leading maker name.
    static wxString ProductLine(const wxString &company, const wxString &product);

    SkBottomWordButton *GetHomeButton() const { return homeButton_; }
    SkBottomWordButton *GetHelpButton() const { return helpButton_; }

protected:
    void OnPaint(wxPaintEvent &event);
    void OnHome(wxCommandEvent &event);
    void OnHelp(wxCommandEvent &event);
    void OnHelpButtonSize(wxSizeEvent &event);
    // "Home" where the theme puts it, moved with the band's right end, and
    // "Help" beside it; both move left when the labels need the room.
    void PlaceButtons();

private:
    wxBitmap *background_ = nullptr;
    int backgroundWidth_ = 0;
    int backgroundHeight_ = 0;
    wxBitmap *programPicture_ = nullptr;
    SkBottomWordButton *homeButton_ = nullptr;
    SkBottomWordButton *helpButton_ = nullptr;

    wxDECLARE_DYNAMIC_CLASS(SkToolbar);
    wxDECLARE_EVENT_TABLE();
};

#endif

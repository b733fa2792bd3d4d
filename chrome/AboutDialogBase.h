// A small borderless dialog drawn on a theme picture, with rounded corners,
// its own caption and close button, buttons in the theme's style, and
// dragging by any free spot.
#ifndef ABOUT_DIALOG_BASE_H
#define ABOUT_DIALOG_BASE_H

#include <wx/bitmap.h>
#include <wx/dialog.h>

class SkWordButton;

class AboutDialogBase : public wxDialog {
public:
    AboutDialogBase() = default;
    ~AboutDialogBase() override;

    // Takes ownership of the background.
    virtual bool Create(wxBitmap *background, wxWindow *parent, wxWindowID id, const wxString &title,
                        const wxPoint &pos, const wxSize &size, long style);

    // The rights line under the version line.
    static wxString RightsLine(int year, const wxString &company);

protected:
    virtual void OnPaint(wxPaintEvent &event);
    virtual void PaintTitle(wxDC &dc);
    virtual void PaintBackground(wxDC &dc);
    virtual void CreateOkButton();
    virtual void CreateContent();
    virtual void CreateCaptionButtons();
    virtual void OnDragStart(wxMouseEvent &event);
    virtual void OnDragMove(wxMouseEvent &event);
    virtual void OnDragEnd(wxMouseEvent &event);
    virtual void ApplyRoundedShape(int width, int height);

    // A button of the button strip in the theme's style: the blue one for the
    // main action, the plain one beside it; sized to its label, not placed.
    SkWordButton *MakeStripButton(wxWindowID id, const wxString &label, bool main);

    void OnEndModal(wxCommandEvent &event);
    void OnCharHook(wxKeyEvent &event);
    void OnCaptureLost(wxMouseCaptureLostEvent &event);

    wxBitmap *logo_ = nullptr;
    wxBitmap *background_ = nullptr;
    wxPoint dragOffset_;
    SkWordButton *okButton_ = nullptr;

    wxDECLARE_DYNAMIC_CLASS(AboutDialogBase);
    wxDECLARE_EVENT_TABLE();
};

#endif

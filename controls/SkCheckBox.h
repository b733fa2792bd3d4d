// A two-picture check box drawn over its parent's picture.
#ifndef RESTAVIO_SK_CHECK_BOX_H
#define RESTAVIO_SK_CHECK_BOX_H

#include <wx/bitmap.h>
#include <wx/control.h>

// Queued (asynchronously) when the box is toggled; GetInt() is the new state.
wxDECLARE_EVENT(EVT_CHECKBOX_TOGGLED, wxCommandEvent);

class SkCheckBox : public wxControl {
public:
    SkCheckBox() = default;
    bool Create(wxWindow *parent, wxWindowID id, const wxPoint &pos = wxDefaultPosition,
                const wxSize &size = wxDefaultSize);
    ~SkCheckBox() override;

    // Pictures from LoadSkinPicture; the box owns them.
    void SetPictures(wxBitmap *unchecked, wxBitmap *checked);
    // The picture under the control, drawn first.
    void SetParentPicture(const wxBitmap &picture) { parentPicture_ = picture; }
    // Sets the label and measures its height with the control's font.
    void SetLabel(const wxString &label) override;
    wxString GetLabel() const override { return label_; }

    bool IsChecked() const { return checked_; }
    void SetValue(bool checked);

    void Render(wxDC &dc);

protected:
    void OnPaint(wxPaintEvent &event);
    void OnLeftDown(wxMouseEvent &event);
    void OnLeftUp(wxMouseEvent &event);
    wxSize DoGetBestSize() const override;

private:
    wxBitmap parentPicture_;
    wxBitmap *unchecked_ = nullptr;
    wxBitmap *checkedPicture_ = nullptr;
    wxString label_;
    int textHeight_ = 0;
    bool checked_ = false;
    bool armed_ = false;

    wxDECLARE_EVENT_TABLE();
    wxDECLARE_DYNAMIC_CLASS(SkCheckBox);
};

#endif

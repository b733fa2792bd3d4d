// A button whose three-slice picture stretches to its translated label.
#ifndef RESTAVIO_SK_WORD_BUTTON_H
#define RESTAVIO_SK_WORD_BUTTON_H

#include <wx/bitmap.h>
#include <wx/font.h>

#include "SkStateButton.h"

enum BackgroundMode { ParentSlice = 0, TiledStrip = 1, PlainColour = 2 };

class SkWordButton : public SkStateButton {
public:
    SkWordButton() = default;
    bool Create(wxWindow *parent, wxWindowID id, const wxPoint &pos = wxDefaultPosition);

    // Each state picture is cut into a left end `leftWidth` wide, a middle
    // `middleWidth` wide (repeated under the label) and the rest as right end.
    // `current` and `pressed` may be invalid (absent).
    virtual void SetPictures(const wxBitmap &normal, int leftWidth, int middleWidth, const wxBitmap &current,
                             const wxBitmap &pressed);
    // The parent's whole background; the button cuts the slice under itself.
    void SetParentBackground(const wxBitmap &picture);
    void SetLabelOffsetY(int y) { labelY_ = y; }

    // Sets label and font and resizes the button to its composed picture,
    // which raises wxEVT_SIZE when the size changes.
    void SetLabel(const wxString &text, const wxFont &font);
    void SetLabel(const wxString &text) override { SetLabel(text, GetFont()); }
    wxString GetLabel() const override { return label_; }

    bool SetBackgroundColour(const wxColour &colour) override;

    int GetLabelX() const { return labelX_; }
    int GetLabelY() const { return labelY_; }
    BackgroundMode GetBackgroundMode() const { return backgroundMode_; }
    // The slice of the parent picture last cut, and the rectangle it was cut for.
    const wxBitmap &GetCachedSlice() const { return background_[1]; }
    wxRect GetCachedRect() const { return cachedRect_; }

    // Paints the button as OnPaint does, onto any device context.
    void Render(wxDC &dc);

protected:
    virtual void OnPaint(wxPaintEvent &event);
    virtual void DrawPicture(wxDC &dc);
    virtual void DrawBackground(wxDC &dc);
    virtual wxBitmap ComposePicture(const wxBitmap &left, const wxBitmap &middle, const wxBitmap &right);
    virtual void ComputeLabelX();
    virtual void ComputeLabelY();
    int LabelTextWidth() const;
    int LabelTextHeight() const;

    // {left end, middle, right end, composed picture}
    wxBitmap normal_[4];
    wxBitmap pressed_[4];
    wxBitmap current_[4];
    wxBitmap disabled_;
    wxBitmap background_[2];  // {parent picture, cached slice}
    wxRect cachedRect_;
    BackgroundMode backgroundMode_ = PlainColour;
    wxString label_;
    int labelX_ = 0;
    int labelY_ = 0;

    wxDECLARE_EVENT_TABLE();
    wxDECLARE_DYNAMIC_CLASS(SkWordButton);
};

#endif

// A picture button with its label centred under an unsliced picture.
#ifndef RESTAVIO_SK_BOTTOM_WORD_BUTTON_H
#define RESTAVIO_SK_BOTTOM_WORD_BUTTON_H

#include "SkWordButton.h"

class SkBottomWordButton : public SkWordButton {
public:
    SkBottomWordButton() = default;

    // Whole pictures; the two widths are ignored. Current and pressed are kept only when valid.
    void SetPictures(const wxBitmap &normal, int ignoredLeft, int ignoredMiddle, const wxBitmap &current,
                     const wxBitmap &pressed) override;
    // Space between the picture and the label.
    void SetLabelGap(int gap) { labelGap_ = gap; }

protected:
    wxBitmap ComposePicture(const wxBitmap &picture, const wxBitmap &, const wxBitmap &) override;
    void ComputeLabelX() override;
    void ComputeLabelY() override;

private:
    int labelGap_ = 0;

    wxDECLARE_DYNAMIC_CLASS(SkBottomWordButton);
};

#endif

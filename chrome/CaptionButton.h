// The close, minimise and settings buttons at the top right of skinned windows.
#ifndef RESTAVIO_CAPTION_BUTTON_H
#define RESTAVIO_CAPTION_BUTTON_H

class SkBitmapButton;
class wxBitmap;
class wxWindow;

// A picture button sized to its normal picture, with its right edge at
// `rightEdge` and its top at `top`, drawn over the slice of `background`
// under it (when there is a background). Pictures are theme names.
SkBitmapButton *MakeCaptionButton(wxWindow *parent, const wxBitmap *background, int id, const char *normal,
                                  const char *hover, const char *pressed, int rightEdge, int top);

#endif

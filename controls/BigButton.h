// The theme's big text buttons: the blue one for the main action of a screen
// or dialog, the plain one for the action beside it (Cancel).
#ifndef RESTAVIO_BIG_BUTTON_H
#define RESTAVIO_BIG_BUTTON_H

class SkWordButton;
class wxBitmap;
class wxString;

// Gives a created button the big-button pictures (cut as the face says), label
// colour and label offset, drawn over the parent's whole background picture.
void DressBigButton(SkWordButton &button, const wxBitmap &parentBackground);
// The same with the plain (secondary) pictures and label colour.
void DressPlainButton(SkWordButton &button, const wxBitmap &parentBackground);

// Sets the label in the buttons' bold font of the face's size, which sizes
// the button to it.
void SetBigButtonLabel(SkWordButton &button, const wxString &label);

#endif

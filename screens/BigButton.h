// The theme's big text button, used by the backup list and the category screen.
#ifndef RESTAVIO_BIG_BUTTON_H
#define RESTAVIO_BIG_BUTTON_H

class SkWordButton;
class wxBitmap;

// Gives a created button the big-button pictures (cut as the face says), label
// colour and label offset, drawn over the parent's whole background picture.
void DressBigButton(SkWordButton &button, const wxBitmap &parentBackground);

#endif

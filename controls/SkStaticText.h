// A static text that lets its parent's background show around the letters.
#ifndef RESTAVIO_SK_STATIC_TEXT_H
#define RESTAVIO_SK_STATIC_TEXT_H

#include <wx/stattext.h>

#include "SkOverParent.h"

using SkStaticTextBase = SkOverParent<wxStaticText>;

// The text colour is the foreground colour, white until the owner sets one.
class SkStaticText : public SkStaticTextBase {
public:
    SkStaticText();

private:
    wxDECLARE_EVENT_TABLE();
    wxDECLARE_DYNAMIC_CLASS(SkStaticText);
};

#endif

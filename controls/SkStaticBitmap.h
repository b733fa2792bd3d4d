// A static picture that lets its parent's background show around it.
#ifndef RESTAVIO_SK_STATIC_BITMAP_H
#define RESTAVIO_SK_STATIC_BITMAP_H

#include <wx/statbmp.h>

#include "SkOverParent.h"

using SkStaticBitmapBase = SkOverParent<wxStaticBitmap>;

class SkStaticBitmap : public SkStaticBitmapBase {
public:
    SkStaticBitmap();

private:
    wxDECLARE_EVENT_TABLE();
    wxDECLARE_DYNAMIC_CLASS(SkStaticBitmap);
};

#endif

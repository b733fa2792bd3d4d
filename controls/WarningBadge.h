// The small amber "!" disc that marks something that could not be read
// completely: on a category's icon and before the sentence that explains it.
#ifndef RESTAVIO_WARNING_BADGE_H
#define RESTAVIO_WARNING_BADGE_H

#include <wx/colour.h>
#include <wx/image.h>

// The badge's colour, also used for the texts it goes with.
wxColour WarningColour();

// A transparent size x size picture of the badge alone.
wxImage WarningBadgeImage(int size);

// `icon` with the badge over its lower right part (about 5/8 of its edge).
wxImage WithWarningBadge(const wxImage &icon);

// `icon` in grey and faded, for something not there yet.
wxImage FadedIcon(const wxImage &icon);

#endif

// A count as the chosen language writes it ("2,000", "2.000", "2 000").
#ifndef RESTAVIO_COUNT_TEXT_H
#define RESTAVIO_COUNT_TEXT_H

#include <wx/string.h>

wxString CountText(long count);

#endif

// Small helpers every exporter of the program shares: UTF-8 bytes of a
// window text, and the chosen items of a request in writing order.
#ifndef RESTAVIO_EXPORT_ITEMS_H
#define RESTAVIO_EXPORT_ITEMS_H

#include "ExportRequest.h"

#include <wx/string.h>

#include <string>
#include <vector>

inline std::string Utf8(const wxString &s)
{
    const wxScopedCharBuffer b = s.utf8_str();
    return std::string(b.data(), b.length());
}

// The request's chosen items as their category's type; indices outside the
// list are left out.
template <class T>
std::vector<const T *> Chosen(const ExportRequest &r)
{
    std::vector<const T *> items;
    if (!r.items)
        return items;
    items.reserve(r.selected.size());
    for (int32_t index : r.selected)
        if (index >= 0 && size_t(index) < r.items->size())
            items.push_back(static_cast<const T *>((*r.items)[size_t(index)]));
    return items;
}

#endif

// Small helpers shared by the row callbacks of the kinds.
#ifndef ZV_KINDROWS_H
#define ZV_KINDROWS_H

#include <string>

namespace zvib {

// The column text, or null when the row has fewer columns or no values.
inline const char *Column(int columns, char **values, int i)
{
    return (values && i >= 0 && i < columns) ? values[i] : nullptr;
}

// A column as a text: "" for SQL NULL.
inline std::string Text(const char *value)
{
    return value ? std::string(value) : std::string();
}

}  // namespace zvib

#endif

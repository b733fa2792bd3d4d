// The categories the program knows, one description each (Category.h), read
// from the files of app/categories/: the build lists every file there, so
// adding a category adds a file and nothing else in the program.
#ifndef RESTAVIO_KIND_TABLE_H
#define RESTAVIO_KIND_TABLE_H

#include "Category.h"

#include <wx/string.h>

#include <string>
#include <vector>

// Every category, indexed by its RecoveryKind (the numbers have no gaps).
const std::vector<const Category *> &Categories();
int CategoryCount();

// Every category in the order the scan reads them.
const std::vector<const Category *> &CategoriesInScanOrder();

// The category of a RecoveryKind; null for a number outside the table.
const Category *FindKind(int kind);

// Adds a description that is not one of app/categories/ (a test's own);
// its kind must be the next number, CategoryCount(). Call it before the
// first Device is made: a device has one slot per category.
void AddCategory(const Category &category);

// The translated category name; empty for an unknown kind.
wxString KindName(int kind);

// True for the categories shown as thumbnail grids.
bool IsPictureKind(int kind);

// The English name of a kind's files or folder: "Call History", "Messages",
// "Attachments", "Voice Memos", ... ("" for an unknown kind).
const char *KindFileName(int kind);

// The command line's word for a kind ("calls", "contacts", ...); and back,
// -1 for an unknown word.
const char *KindWord(int kind);
int KindOfWord(const std::string &word);

#endif

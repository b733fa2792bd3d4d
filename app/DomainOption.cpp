// Reads the option file: an XML document whose root's first child holds the
// seven entries in document order; element names are not looked at.
#include "DomainOption.h"

#include "ZVTool.h"

#include <wx/log.h>

#include <atomic>

namespace {
std::atomic<DomainOption *> g_options{nullptr};
}

DomainOption *GetDomainOption()
{
    return g_options.load();
}

void SetDomainOption(DomainOption *options)
{
    g_options.store(options);
}

DomainOption::DomainOption(const wxString &path) : optionPath(path) {}

DomainOption::~DomainOption() = default;

bool DomainOption::LoadOptions()
{
    if (!ZVIsFileExists(optionPath.utf8_str()))
        return false;
    {
        wxLogNull quiet;  // a broken file is not the user's business
        if (!document.Load(optionPath, "UTF-8") || !document.GetRoot())
            return false;
    }
    wxXmlNode *container = document.GetRoot()->GetChildren();
    if (!container)
        return false;
    wxXmlNode *node = container->GetChildren();
    wxString *entries[7] = {&helpPage, &unused2, &supportPage, &unused4, &updateAddress, &downloadPage, &unused7};
    for (int i = 0; i < 7; ++i) {
        if (!node)
            return false;
        // The content of the node's first text or CDATA child; a text node
        // itself has no children and so gives an empty entry.
        *entries[i] = node->GetNodeContent();
        if (i == 4)
            updateAddress += "-update.xml";
        node = node->GetNext();
    }
    return true;
}

// The installed option file: the web addresses the program opens and the
// base address of the update description.
#ifndef RESTAVIO_DOMAIN_OPTION_H
#define RESTAVIO_DOMAIN_OPTION_H

#include <wx/string.h>
#include <wx/xml/xml.h>

class DomainOption {
public:
    explicit DomainOption(const wxString &path);
    virtual ~DomainOption();

    // Reads the file. Entries it lacks stay empty; false unless all seven
    // entries were there.
    bool LoadOptions();

    wxString optionPath;
    wxXmlDocument document;
    wxString helpPage;       // entry 1
    wxString unused2;        // entry 2: read, not used
    wxString supportPage;    // entry 3
    wxString unused4;        // entry 4: read, not used
    wxString updateAddress;  // entry 5 + "-update.xml"
    wxString downloadPage;   // entry 6
    wxString unused7;        // entry 7: read, not used
};

// The process-wide settings object, created and owned by the application
// object at start-up (null before that and in tools that have none).
DomainOption *GetDomainOption();
void SetDomainOption(DomainOption *options);

#endif

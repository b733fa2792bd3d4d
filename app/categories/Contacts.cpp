// Contacts: one row per card; the pane under the list shows every number,
// e-mail and address.
#include "CategoryParts.h"

#include "Exporter.h"
#include "HtmlPages.h"
#include "ItemMakers.h"
#include "ItemModel.h"
#include "VCardFormat.h"

#include <wx/intl.h>

namespace {

const Contact &Card(const ZvBase *item)
{
    return *static_cast<const Contact *>(item);
}

// "label: value", the value on one line or, for the pane, in its lines.
wxString PropertyText(const ContactProperty &p, bool lines = false)
{
    const wxString value = lines ? p.Lines() : p.Line();
    if (p.label.empty())
        return value;
    return ShownDataWord(p.label) + ":" + (value.Contains("\n") ? "\n" : " ") + value;
}

// Every value of the contact, "label: value" one after the other.
wxString ShownValues(const ZvBase *item)
{
    wxString text;
    for (const ContactProperty *p : Card(item).properties) {
        if (!text.empty())
            text += "; ";
        text += PropertyText(*p);
    }
    return text;
}

// The same one a line, with the library's labels.
std::string CsvValues(const ZvBase *item)
{
    std::string values;
    for (const ContactProperty *p : Card(item).properties) {
        if (!values.empty())
            values += "\n";
        values += p->label.empty() ? Utf8(p->Line()) : EnglishDataWord(p->label) + ": " + Utf8(p->Line());
    }
    return values;
}

wxString Details(const ZvBase *item)
{
    const Contact &contact = Card(item);
    wxString text = contact.name.empty() ? _("(no name)") : contact.name;
    auto line = [&text](const char *label, const wxString &value) {
        if (!value.empty())
            text += "\n" + wxGetTranslation(label) + ": " + value;
    };
    line(wxTRANSLATE("Organization"), contact.organization);
    line(wxTRANSLATE("Department"), contact.department);
    line(wxTRANSLATE("Job Title"), contact.jobTitle);
    line(wxTRANSLATE("Nickname"), contact.nickName);
    line(wxTRANSLATE("Birthday"), contact.birthday);
    // Numbers, e-mails and addresses, one a line; an address keeps its lines.
    for (const ContactProperty *p : contact.properties)
        text += "\n" + PropertyText(*p, true);
    line(wxTRANSLATE("Note"), contact.note);
    return text;
}

void Page(const ExportRequest &r, const PageContext &, std::string &out, ExportResult &)
{
    for (const Contact *c : Chosen<Contact>(r)) {
        const wxString title = c->name.empty() ? c->organization : c->name;
        out += "<section class=\"card\">\n<h2>" + PageText(title) + "</h2>\n<dl>\n";
        PageField(out, "Organization", c->organization);
        PageField(out, "Department", c->department);
        PageField(out, "Job Title", c->jobTitle);
        PageField(out, "Nickname", c->nickName);
        PageField(out, "Birthday", c->birthday);
        for (const ContactProperty *p : c->properties) {
            const wxString value = p->Line();
            if (value.empty())
                continue;
            out += "<dt>" + PageText(p->label.empty() ? wxGetTranslation("Value") : p->label) + "</dt><dd>" +
                LinkifiedText(Utf8(value)) + "</dd>\n";
        }
        PageField(out, "Note", c->note);
        PageField(out, "Created", c->creationDate);
        out += "</dl>\n</section>\n";
    }
}

std::string Cards(const ExportRequest &r)
{
    std::string cards;
    for (const Contact *c : Chosen<Contact>(r))
        cards += ContactCard(*c);
    return cards;
}

}  // namespace

const Category &ContactsCategory()
{
    static const Category category = [] {
        Category c;
        c.kind = KindContacts;
        c.name = wxTRANSLATE("Contacts");
        c.fileName = "Contacts";
        c.word = "contacts";
        c.icon = "image/content/contacts.png";
        c.scanOrder = 5;
        c.formats = FormatHtml | FormatCsv | FormatVcf;
        c.makeItem = MakeContact;
        c.columns = {
            FieldColumn<Contact, &Contact::name>(wxTRANSLATE("Name")),
            FieldColumn<Contact, &Contact::organization>(wxTRANSLATE("Organization")),
            FieldColumn<Contact, &Contact::department>(wxTRANSLATE("Department")),
            FieldColumn<Contact, &Contact::note>(wxTRANSLATE("Note")),
            FieldColumn<Contact, &Contact::birthday>(wxTRANSLATE("Birthday"), SortAs::Date),
            FieldColumn<Contact, &Contact::jobTitle>(wxTRANSLATE("Job Title")),
            FieldColumn<Contact, &Contact::nickName>(wxTRANSLATE("Nickname")),
            FieldColumn<Contact, &Contact::creationDate>(wxTRANSLATE("Created"), SortAs::Date),
            {wxTRANSLATE("Others"), SortAs::Text, true, ShownValues, CsvValues},
        };
        c.details = Details;
        c.page = Page;
        c.vcf = Cards;
        return c;
    }();
    return category;
}

// Contacts: one row per card; the pane under the list shows every number,
// e-mail and address.
#include "CategoryParts.h"

#include "ContactValues.h"

#include "Exporter.h"
#include "HtmlPages.h"
#include "ItemModel.h"
#include "PlistText.h"
#include "RecordFields.h"
#include "ZV_IB_Keys.h"
#include "VCardFormat.h"

#include <wx/intl.h>

#include <algorithm>
#include <cstdlib>

namespace {

// Turns address book records into Contact items and describes how they are listed, detailed,
// searched and exported. MakeItem reads the plain fields and then the labelled values, which
// become ContactProperty objects in the record's order. The list, the details pane, the CSV, the
// page and the search walk those properties, and IsOfKind picks out phone numbers and e-mail
// addresses for their columns. Where a contact has no name, its organization mostly stands in.
// ContactsCategory binds these functions into one static object, built on the first call.
ZvBase *MakeItem(plist_t d)
{
    auto *c = new Contact;
    c->name = RecordText(d, ZV_KEY_CONTACT_NAME);
    c->organization = RecordText(d, ZV_KEY_CONTACT_ORGANIZATION);
    c->department = RecordText(d, ZV_KEY_CONTACT_DEPARTMENT);
    c->note = RecordText(d, ZV_KEY_CONTACT_NOTE);
    c->birthday = RecordText(d, ZV_KEY_CONTACT_BIRTHDAY);
    c->jobTitle = RecordText(d, ZV_KEY_CONTACT_JOB_TITLE);
    c->nickName = RecordText(d, ZV_KEY_CONTACT_NICKNAME);
    c->creationDate = RecordText(d, ZV_KEY_CONTACT_CREATION_DATE);
    // Each value with its kind and parts; the label-to-value dictionary only
    // where a library hands out nothing else.
    plist_t values = RecordItem(d, ZV_KEY_CONTACT_VALUES);
    plist_t props = RecordItem(d, ZV_KEY_CONTACT_PROPERTIES);
    // An array here wins even when it is empty; the label-to-value dictionary is read just when
    // this node is absent or of another type.
    if (values && plist_get_node_type(values) == PLIST_ARRAY) {
        const uint32_t n = plist_array_get_size(values);
        for (uint32_t i = 0; i < n; ++i) {
            plist_t v = plist_array_get_item(values, i);
            if (!v || plist_get_node_type(v) != PLIST_DICT)
                continue;
            auto *p = new ContactProperty;
            p->label = RecordText(v, ZV_KEY_CONTACT_VALUE_LABEL);
            p->value = RecordText(v, ZV_KEY_CONTACT_VALUE_TEXT);
            // The unsigned number is capped before the cast, so that a huge one cannot turn
            // negative: 2^63 becomes 2^63 - 1. A kind of 0 counts as no kind in IsOfKind.
            p->property = static_cast<int64_t>(
                std::min<uint64_t>(RecordUnsigned(v, ZV_KEY_CONTACT_VALUE_PROPERTY), INT64_MAX));
            plist_t parts = RecordItem(v, ZV_KEY_CONTACT_VALUE_PARTS);
            if (parts && plist_get_node_type(parts) == PLIST_DICT) {
                // libplist allocates the iterator and a copy of each key, and both are released
                // with free; the value node still belongs to the dictionary and must not be freed.
                // A null key marks the end.
                plist_dict_iter it = nullptr;
                plist_dict_new_iter(parts, &it);
                while (it) {
                    char *key = nullptr;
                    plist_t part = nullptr;
                    plist_dict_next_item(parts, it, &key, &part);
                    if (!key)
                        break;
                    p->parts.emplace_back(key, PlistText(part));
                    std::free(key);
                }
                std::free(it);
            }
            c->properties.push_back(p);
        }
    } else if (props && plist_get_node_type(props) == PLIST_DICT) {
        // The same walk as for the parts above. No kind is set here, as this dictionary holds just
        // labels and values.
        plist_dict_iter it = nullptr;
        plist_dict_new_iter(props, &it);
        while (it) {
            char *key = nullptr;
            plist_t value = nullptr;
            plist_dict_next_item(props, it, &key, &value);
            if (!key)
                break;
            // Every value, unlabelled ones too; a repeated empty label
            // reads " 2", shown as "2".
            auto *p = new ContactProperty;
            p->label = wxString::FromUTF8(key).Trim(false);
            p->value = PlistText(value);
            c->properties.push_back(p);
            std::free(key);
        }
        std::free(it);
    }
    return c;
}

const Contact &Card(const ZvBase *item)
{
    return *static_cast<const Contact *>(item);
}

// What a person is listed by: the name, or a company's organization.
wxString ShownName(const ZvBase *item)
{
    // The choice is made when the item is shown, so the stored name stays empty and the CSV's Name
    // column can tell the two apart.
    const Contact &contact = Card(item);
    return contact.name.empty() ? contact.organization : contact.name;
}

// Whether a value is of the address book's kind `property`; values of
// older books carry no kind and are told by their look.
bool IsOfKind(const ContactProperty &p, int64_t property)
{
    // A recorded kind settles the question; the look of the value is not consulted then.
    if (p.property != 0)
        return p.property == property;
    const wxString value = p.Line();
    if (property == kContactEmail)
        return value.Contains("@") && !value.Contains(" ");
    // A phone number may hold digits and the characters of " +-()." and needs three digits or
    // more. "+1 (555) 010-0199" has 11 and passes, "12" has too few, and "555 ext 4" fails at the
    // "e". For a kind other than phone the answer is false even when the digits fit.
    int digits = 0;
    for (const wxUniChar c : value) {
        if (c >= '0' && c <= '9')
            ++digits;
        else if (!wxString(" +-().").Contains(c))
            return false;
    }
    return property == kContactPhone && digits >= 3;
}

// The values of one kind, in the card's order.
wxString ValuesOfKind(const ZvBase *item, int64_t property)
{
    wxString text;
    for (const ContactProperty *p : Card(item).properties) {
        // Empty values are passed over before the separator is added, so no stray ", " appears
        // between two numbers.
        if (!IsOfKind(*p, property) || p->Line().empty())
            continue;
        if (!text.empty())
            text += ", ";
        text += p->Line();
    }
    return text;
}

// "label: value", the value on one line or, for the pane, in its lines.
wxString PropertyText(const ContactProperty &p, bool lines = false)
{
    const wxString value = lines ? p.Lines() : p.Line();
    if (p.label.empty())
        return value;
    // A value of several lines starts on a line of its own below its label; a value of one line
    // follows the label after a space.
    return ShownDataWord(p.label) + ":" + (value.Contains("\n") ? "\n" : " ") + value;
}

// Every value of the contact, "label: value" one after the other.
wxString ShownValues(const ZvBase *item)
{
    // Uses the one-line form of the values, so the grid cell gets no line breaks from an address.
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
        // Two values give "home: 1234" and "work: 5678" on two lines of one field. EnglishDataWord
        // stands where PropertyText has ShownDataWord, so the label does not follow the language
        // of the program.
        values += p->label.empty() ? Utf8(p->Line()) : EnglishDataWord(p->label) + ": " + Utf8(p->Line());
    }
    return values;
}

wxString Details(const ZvBase *item)
{
    const Contact &contact = Card(item);
    const wxString name = ShownName(item);
    wxString text = name.empty() ? _("(no name)") : name;
    // Adds a line for a field that has a value and nothing for an empty one. The label comes in as
    // marked English text and is translated here, at the time of the call.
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
        // The same fallback as ShownName, for a Contact already at hand.
        const wxString title = c->name.empty() ? c->organization : c->name;
        out += "<section class=\"card\">\n<h2>" + PageText(title) + "</h2>\n<dl>\n";
        PageField(out, "Organization", c->organization);
        PageField(out, "Department", c->department);
        PageField(out, "Job Title", c->jobTitle);
        PageField(out, "Nickname", c->nickName);
        PageField(out, "Birthday", c->birthday);
        // A value without a label gets the translated word "Value", since the definition list
        // needs a term before its text. Web and e-mail addresses in the value go through
        // LinkifiedText, which takes UTF-8.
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

// The cards simply follow one another in the order of the chosen contacts; ContactCard ends its
// block itself, so no separator is added.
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
        c.makeItem = MakeItem;
        // The phone and e-mail columns have no second function, while Name has one that gives the
        // bare name without the organization that ShownName may put in its place.
        c.columns = {
            // What people look for first; the CSV keeps its columns (the
            // numbers and addresses are in "Others" there).
            {wxTRANSLATE("Name"), SortAs::Text, false, ShownName,
             [](const ZvBase *item) { return Utf8(Card(item).name); }},
            {wxTRANSLATE("Phone Numbers"), SortAs::Text, false,
             [](const ZvBase *item) { return ValuesOfKind(item, kContactPhone); }, nullptr},
            {wxTRANSLATE("E-mail Addresses"), SortAs::Text, false,
             [](const ZvBase *item) { return ValuesOfKind(item, kContactEmail); }, nullptr},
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
        // Name, organization, nickname and the values become separate pieces under one `who`, so
        // whichever matches, the hit names the contact as the list does.
        c.searchTexts = [](const ZvBase *i, std::vector<SearchPiece> &out) {
            const Contact &contact = Card(i);
            const wxString who = contact.name.empty() ? contact.organization : contact.name;
            AddSearchText(out, contact.name, who);
            AddSearchText(out, contact.organization, who);
            AddSearchText(out, contact.nickName, who);
            for (const ContactProperty *p : contact.properties)
                AddSearchText(out, p->Line(), who);
        };
        c.page = Page;
        c.vcf = Cards;
        return c;
    }();
    return category;
}

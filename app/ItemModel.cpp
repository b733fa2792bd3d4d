// Destructors of the item model: each object owns what it points to, except
// a Device's library entry and its grids.
#include "ItemModel.h"

#include "ContactValues.h"

#include "KindTable.h"

#include <wx/bitmap.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

// Builds, copies and frees the item objects, and puts contact values together for display.
// Deleting through ZvBase pointers reaches each class's own destructor, so a list of mixed classes
// can be freed the same way. A Message packs its texts into one block with an array of end
// offsets; its constructor, assignments and attachments() must all agree on that layout. Line()
// and Lines() assemble a contact value from its parts through the small joining helpers.
void DeleteItemList(ItemList *list)
{
    if (!list)
        return;
    for (ZvBase *item : *list)
        delete item;
    delete list;
}

// The three vectors get one slot per category at once and are indexed by the same kind, so they
// must keep equal lengths.
Device::Device()
    : kindItems(size_t(CategoryCount()), nullptr), kindGrids(size_t(CategoryCount()), nullptr),
      readProblems(size_t(CategoryCount()), ReadComplete)
{
}

// Only null counts as not delivered: an empty list also makes the device scanned.
bool Device::Scanned() const
{
    return std::any_of(kindItems.begin(), kindItems.end(), [](const ItemList *list) { return list != nullptr; });
}

Device::~Device()
{
    for (ItemList *&list : kindItems) {
        DeleteItemList(list);
        list = nullptr;
    }
}

// The properties are plain pointers, so the vector alone would not free them.
Contact::~Contact()
{
    for (ContactProperty *p : properties)
        delete p;
}

// Measures first, then allocates once and fills. Texts "us", "SMS", "Hi", three empty ones and the
// attachment "a.jpg" take 2 + 3 + 2 + 6 = 13 bytes, with ends 2, 5, 7, 7, 7, 7, 13.
Message::Message(const Texts &texts, uint64_t messageType) : type(messageType)
{
    const std::string_view parts[kAttachments] = {texts.country, texts.service, texts.text,
                                                  texts.date,    texts.sender,  texts.senderName};
    // Offsets are 32-bit: beyond 4 GB in one message the rest is left out.
    const size_t limit = UINT32_MAX;
    size_t total = 0;
    // The total never passes the limit, so this subtraction cannot wrap; a text that does not fit
    // is cut short.
    auto room = [&](size_t wanted) { return std::min(wanted, limit - total); };
    for (std::string_view part : parts)
        total += room(part.size());
    for (std::string_view name : texts.attachments) {
        name = name.substr(0, name.find('\0'));  // a NUL ends each stored name
        // A name goes in whole or not at all, with one byte counted for its NUL.
        if (!name.empty() && total + name.size() < limit)
            total += name.size() + 1;
    }
    // The offsets are all 0 and the block null, which the accessors read as empty texts.
    if (total == 0)
        return;
    bytes_.reset(new char[total]);
    size_t at = 0;
    auto append = [&](std::string_view part) {
        const size_t n = std::min(part.size(), total - at);
        if (n > 0)  // an empty view may have no data at all
            std::memcpy(bytes_.get() + at, part.data(), n);
        at += n;
    };
    for (int i = 0; i < kAttachments; ++i) {
        append(parts[i]);
        ends_[i] = uint32_t(at);
    }
    for (std::string_view name : texts.attachments) {
        // Cut and checked again as in the measuring pass, so that writing stays within the block.
        name = name.substr(0, name.find('\0'));
        if (name.empty() || at + name.size() + 1 > total)
            continue;
        append(name);
        bytes_[at++] = '\0';
    }
    ends_[kAttachments] = uint32_t(at);
}

Message::Message(const Message &other) : type(other.type)
{
    *this = other;
}

Message &Message::operator=(const Message &other)
{
    if (this == &other)
        return *this;
    const size_t total = other.ends_[kAttachments];
    // Filled before the old block is released, so a failed allocation leaves the old texts in
    // place.
    std::unique_ptr<char[]> bytes(total ? new char[total] : nullptr);
    if (total)
        std::memcpy(bytes.get(), other.bytes_.get(), total);
    bytes_ = std::move(bytes);
    std::copy(std::begin(other.ends_), std::end(other.ends_), std::begin(ends_));
    extras_.reset(other.extras_ ? new MessageExtras(*other.extras_) : nullptr);
    type = other.type;
    return *this;
}

Message &Message::operator=(Message &&other) noexcept
{
    if (this == &other)
        return *this;
    bytes_ = std::move(other.bytes_);
    std::copy(std::begin(other.ends_), std::end(other.ends_), std::begin(ends_));
    // The other message has lost its block; offsets left standing would make its accessors give
    // views of memory it no longer has.
    std::fill(std::begin(other.ends_), std::end(other.ends_), 0u);
    extras_ = std::move(other.extras_);
    type = other.type;
    return *this;
}

// Splits the last section at its NULs: "a.jpg", NUL, "b.mov", NUL gives two names. The views point
// into the message's block and end with it.
std::vector<std::string_view> Message::attachments() const
{
    std::vector<std::string_view> names;
    std::string_view rest = Part(kAttachments);
    while (!rest.empty()) {
        const size_t end = rest.find('\0');
        names.push_back(rest.substr(0, end));
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    }
    return names;
}

// Keys must match exactly; if one occurs twice, the first wins.
wxString ContactProperty::Part(const char *key) const
{
    for (const auto &part : parts)
        if (part.first == key)
            return part.second;
    return wxString();
}

// ---- contact values ---------------------------------------------------------

namespace {

// Non-empty pieces joined by the separator.
wxString Joined(const std::vector<wxString> &pieces, const wxString &separator)
{
    wxString out;
    for (const wxString &piece : pieces) {
        if (piece.empty())
            continue;
        if (!out.empty())
            out += separator;
        out += piece;
    }
    return out;
}

// "name (service)", or whichever of the two there is.
wxString Account(const ContactProperty &p)
{
    const wxString name = p.Part("username"), service = p.Part("service");
    // With neither name nor service the stored value is shown instead.
    if (name.empty())
        return service.empty() ? p.value : service;
    return service.empty() ? name : name + " (" + service + ")";
}

// "Cupertino, CA 95014": the city, then region and postal code.
wxString Locality(const ContactProperty &p)
{
    // Joining in two steps keeps separators right when pieces are missing: without a city the
    // result is "CA 95014", with no leading comma.
    return Joined({p.Part("City"), Joined({p.Part("State"), p.Part("ZIP")}, " ")}, ", ");
}

wxString Street(const ContactProperty &p, const wxString &lineBreak)
{
    wxString street = p.Part("Street");
    // Windows line ends are reduced first; otherwise each would leave a stray "\r" before the
    // separator.
    street.Replace("\r\n", "\n");
    street.Replace("\n", lineBreak);
    return street;
}

}  // namespace

wxString ContactProperty::Line() const
{
    switch (property) {
    case kContactAddress: return Joined({Street(*this, ", "), Locality(*this), Part("Country")}, ", ");
    case kContactMessaging: return Account(*this);
    case kContactSocialProfile: return Part("url").empty() ? Account(*this) : Part("url");
    default: return value;
    }
}

// Only addresses differ from Line(), in the separator alone.
wxString ContactProperty::Lines() const
{
    if (property == kContactAddress)
        return Joined({Street(*this, "\n"), Locality(*this), Part("Country")}, "\n");
    return Line();
}

// The screen's side of the categories.
#include "KindScreenTable.h"

#include "ItemModel.h"
#include "KindTable.h"
#include "MessageText.h"
#include "NoteText.h"

#include <wx/intl.h>

#include <cstdlib>

namespace {

// "12.5 KB" in bytes; -1 for another text.
double SizeValue(const wxString &text)
{
    double number = 0;
    wxString unit;
    // The number must parse whole and with a decimal point whatever the locale, so "12,5 KB" gives
    // -1. A text without a space leaves `unit` empty, matches no unit below and gives -1 too.
    if (!text.BeforeFirst(' ', &unit).ToCDouble(&number))
        return -1;
    static const char *const units[] = {"B", "KB", "MB", "GB", "TB"};
    double factor = 1;
    for (const char *u : units) {
        if (unit == u)
            return number * factor;
        // Each unit is 1024 times the one before: "12.5 KB" misses "B", then matches "KB" with
        // factor 1024 and gives 12800.
        factor *= 1024;
    }
    return -1;
}

// Words compare without case; runs of digits by their value, so "Track 9"
// comes before "Track 10".
int CompareNatural(const wxString &a, const wxString &b)
{
    size_t i = 0, j = 0;
    while (i < a.length() && j < b.length()) {
        const wxUniChar ca = a[i], cb = b[j];
        if (wxIsdigit(ca) && wxIsdigit(cb)) {
            // Leading zeros are skipped first, so the number of digits left decides: "9" has one
            // and "10" two, hence -1. Only runs of equal length are compared digit by digit.
            // Nothing is converted to an integer, so a run of any length cannot overflow.
            size_t ei = i, ej = j;
            while (ei < a.length() && a[ei] == '0')
                ++ei;
            while (ej < b.length() && b[ej] == '0')
                ++ej;
            size_t di = ei, dj = ej;
            while (di < a.length() && wxIsdigit(a[di]))
                ++di;
            while (dj < b.length() && wxIsdigit(b[dj]))
                ++dj;
            if (di - ei != dj - ej)
                return di - ei < dj - ej ? -1 : 1;
            const int digits = a.Mid(ei, di - ei).Cmp(b.Mid(ej, dj - ej));
            if (digits != 0)
                return digits < 0 ? -1 : 1;
            // Equal values move both positions past their runs, which may differ in length: "Track
            // 07" and "Track 7" end up as 0.
            i = di;
            j = dj;
            continue;
        }
        const wxUniChar la = wxTolower(ca), lb = wxTolower(cb);
        if (la != lb)
            return la < lb ? -1 : 1;
        ++i;
        ++j;
    }
    // One text is used up and the other is not: the shorter goes first, "Track" before "Track 9".
    if (i < a.length() || j < b.length())
        return i < a.length() ? 1 : -1;
    return 0;
}

}  // namespace

int CompareShownTexts(const wxString &a, const wxString &b, SortAs sort)
{
    // An empty value says nothing: it goes after the others.
    if (a.empty() != b.empty())
        return a.empty() ? 1 : -1;
    if (sort == SortAs::Size) {
        const double x = SizeValue(a), y = SizeValue(b);
        // Texts that are no size are all -1, so they tie with each other and come before every
        // real size.
        if (x != y)
            return x < y ? -1 : 1;
        return 0;
    }
    if (sort == SortAs::Date) {
        // Dates compare character by character, so the order follows time only where the shown
        // text puts the larger units first, at fixed width.
        const int c = a.Cmp(b);
        return c < 0 ? -1 : c > 0 ? 1 : 0;
    }
    return CompareNatural(a, b);
}

std::vector<wxString> KindRowTexts(const Category &category, const ZvBase *item)
{
    std::vector<wxString> texts;
    texts.reserve(category.columns.size());
    for (const CategoryColumn &column : category.columns)
        texts.push_back(column.shown(item));
    return texts;
}

std::vector<wxString> KindRowTexts(int kind, const ZvBase *item)
{
    const Category *category = FindKind(kind);
    // This overload stops a null item; the other hands `item` to the columns' functions unchecked.
    return category && item ? KindRowTexts(*category, item) : std::vector<wxString>();
}

namespace {

// An event or unsent message as a grey line; a reply's quote; "Edited" and
// the reactions under the bubble.
void AddExtrasToLine(const Sms &chat, const MessageExtras &extras, ChatLine &line)
{
    line.centred = !extras.event.action.empty() || extras.unsent;
    // `replyTo` is an index into this chat's messages; one that is negative or past the end leaves
    // the line without a quote.
    if (extras.replyTo >= 0 && size_t(extras.replyTo) < chat.messages.size())
        line.quote = ReplyQuote(ShownText(MessageBodyText(chat.messages[size_t(extras.replyTo)])));
    wxString under;
    if (!extras.edited.empty()) {
        under = EditedLabel();
        if (!extras.edits.empty())
            line.tip = EarlierTextsTip(extras);
    }
    const std::string reactions = ReactionsText(extras);
    // The middle dot separates the two parts, so it is added only when the edited label is already
    // there.
    if (!reactions.empty())
        under += (under.empty() ? wxString() : "  " + wxString(wxUniChar(0xB7)) + "  ") + ShownText(reactions);
    line.under = under;
}

}  // namespace

std::vector<ChatLine> ConversationLines(const ZvBase *item)
{
    std::vector<ChatLine> lines;
    // The cast is unchecked: `item` must be a non-null Sms.
    const auto *chat = static_cast<const Sms *>(item);
    // Attachments read as their names here; the screen puts pictures in.
    lines.reserve(chat->messages.size());
    for (const Message &m : chat->messages) {
        // Only what a bubble shows becomes window text.
        size_t more = 0;
        wxString text = ShownText(MessageBodyText(m), SkKindMessageWindow::kShownCharacters, more);
        lines.push_back(ChatLine{ShownText(m.date()), std::move(text), m.type != 0,
                                 chat->group ? ShownText(MessageSenderText(m)) : wxString()});
        // The reference stays valid because nothing is appended until the next round, so the
        // extras can be filled in place.
        ChatLine &line = lines.back();
        line.moreCharacters = more;
        if (const MessageExtras *extras = m.extras())
            AddExtrasToLine(*chat, *extras, line);
    }
    return lines;
}

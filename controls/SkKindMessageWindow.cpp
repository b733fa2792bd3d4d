// Conversation view. Layout happens once per chat; painting only draws what
// the layout stored. Lines are broken here rather than by a hidden native
// text control, because GTK's control reports logical lines, not wrapped ones.
#include "SkKindMessageWindow.h"

#include <algorithm>

#include <wx/dcbuffer.h>
#include <wx/dcmemory.h>
#include <wx/intl.h>
#include <wx/numformatter.h>

#include "LineBreaks.h"
#include "SkinPicture.h"

// Shows a chat as a scrolled column of bubbles. ShowConversation turns each message into one
// MessageShow holding its wrapped lines and its positions in unscrolled coordinates; Render,
// Extent and OnMotion work from those. During layout cursorY_ is the running top edge: a message
// starts there and moves it down by its own height and the gap. A bubble has the same index as its
// message, which HighlightMessage relies on. The window owns the six bubble pictures and the
// bubbles only point at them, so Create comes before ShowConversation.
wxIMPLEMENT_DYNAMIC_CLASS(SkKindMessageWindow, wxWindow);

// clang-format off
wxBEGIN_EVENT_TABLE(SkKindMessageWindow, wxScrolled<wxWindow>)
    EVT_PAINT(SkKindMessageWindow::OnPaint)
    EVT_MOTION(SkKindMessageWindow::OnMotion)
    EVT_KEY_DOWN(SkKindMessageWindow::OnKeyDown)
    EVT_MOUSEWHEEL(SkKindMessageWindow::OnWheel)
    EVT_LEFT_DOWN(SkKindMessageWindow::OnLeftDown)
wxEND_EVENT_TABLE()
// clang-format on

namespace {

int HeightOf(const wxBitmap *b)
{
    // A missing or invalid picture counts as height 0, so the layout closes up where drawing skips
    // it.
    return b && b->IsOk() ? b->GetHeight() : 0;
}

}  // namespace

SkKindMessageWindow::~SkKindMessageWindow()
{
    DeleteBubbles();
    delete incomingBottom_;
    delete incomingCentre_;
    delete incomingTop_;
    delete outgoingBottom_;
    delete outgoingCentre_;
    delete outgoingTop_;
}

bool SkKindMessageWindow::Create(const wxSize &size, wxWindow *parent, const wxPoint &pos)
{
    // The buffered context in OnPaint expects this style, and OnPaint fills the background itself.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    if (!wxScrolled<wxWindow>::Create(parent, wxID_ANY, pos, size, wxHSCROLL | wxVSCROLL, wxASCII_STR(wxPanelNameStr)))
        return false;
    // One unit down is one text line and one unit across is one pixel, so the y of GetViewStart
    // counts lines.
    SetScrollRate(1, LineStep());
    SetVirtualSize(400, 800);
    SetBackgroundColour(*wxWHITE);
    ShowScrollbars(wxSHOW_SB_NEVER, wxSHOW_SB_DEFAULT);
    gap_ = cursorY_ = 20;
    incomingBottom_ = LoadSkinPicture("image/content/message/incoming_bottom.png");
    incomingCentre_ = LoadSkinPicture("image/content/message/incoming_center.png");
    incomingTop_ = LoadSkinPicture("image/content/message/incoming_top.png");
    outgoingBottom_ = LoadSkinPicture("image/content/message/outgoing_bottom.png");
    outgoingCentre_ = LoadSkinPicture("image/content/message/outgoing_center.png");
    outgoingTop_ = LoadSkinPicture("image/content/message/outgoing_top.png");
    return true;
}

void SkKindMessageWindow::DeleteBubbles()
{
    for (MessageShow *bubble : bubbles_)
        delete bubble;
    bubbles_.clear();
    // An index from the old chat would mark an unrelated bubble in the next one; size_t(-1)
    // matches no bubble.
    highlighted_ = size_t(-1);
}

wxArrayString SkKindMessageWindow::WrapText(const wxString &text, int width) const
{
    // wxClientDC takes a non-const window, though measuring changes nothing in it.
    wxClientDC dc(const_cast<SkKindMessageWindow *>(this));
    dc.SetFont(GetFont());
    return WrapLines(dc, text, width);
}

void SkKindMessageWindow::ShowConversation(const std::vector<ChatLine> &messages)
{
    DeleteBubbles();
    cursorY_ = gap_;
    int total = 0;
    // One line's height from the font: measuring the message itself would
    // count every line of a text with line breaks on GTK.
    const int lineHeight = GetCharHeight();
    wxClientDC measure(this);  // one measuring context for the whole chat
    measure.SetFont(GetFont());
    // Outgoing bubbles start at x 120, so this is their right edge, or 320 when their top picture
    // is missing. Centred lines are wrapped and centred within this width.
    contentWidth_ = 120 + (outgoingTop_ && outgoingTop_->IsOk() ? outgoingTop_->GetWidth() : 200);
    for (const ChatLine &message : messages) {
        auto *show = new MessageShow;
        bubbles_.push_back(show);
        if (message.centred) {
            const int top = cursorY_;
            show->centred = true;
            show->lineHeight = lineHeight;
            show->lineSpacing = 2;
            show->firstLineOffset = 0;
            show->x = show->centreX = 0;
            show->y = show->centreY = cursorY_;
            show->lines = WrapLines(measure, message.text.Left(kShownCharacters), contentWidth_ - 20);
            show->centreHeight = int(show->lines.size()) * (lineHeight + show->lineSpacing);
            show->bottomY = show->centreY + show->centreHeight;
            cursorY_ = show->bottomY + gap_;
            total += cursorY_ - top;
            continue;
        }
        show->direction = message.sent ? 1 : 0;
        if (show->direction != 0) {
            bubbleX_ = 120;
            show->textInset = 10;
            show->top = outgoingTop_;
            show->centre = outgoingCentre_;
            show->bottom = outgoingBottom_;
        } else {
            bubbleX_ = 2;
            show->textInset = 22;
            show->top = incomingTop_;
            show->centre = incomingCentre_;
            show->bottom = incomingBottom_;
        }
        const int top = cursorY_;
        if (!message.sent && !message.sender.empty()) {
            show->sender = message.sender;
            // The sender's line stands above the bubble, so the bubble's y starts below it, while
            // senderY keeps the true top for Extent.
            show->senderY = cursorY_;
            cursorY_ += lineHeight + 4;
        }
        show->header = message.date;
        show->x = bubbleX_;
        show->y = cursorY_;
        show->centreX = show->x;
        show->centreY = show->y + HeightOf(show->top);
        show->lineSpacing = 6;
        show->firstLineOffset = 10;
        show->lineHeight = lineHeight;
        // A picture alone needs no empty line above it.
        const size_t length = message.text.length();
        if (length > kShownCharacters || message.moreCharacters > 0) {
            // Both cuts add up: a text 500 characters over kShownCharacters with moreCharacters at
            // 1000 reports 1500. The length test keeps the unsigned subtraction from wrapping
            // round when a short text only has moreCharacters set.
            show->hiddenCharacters = (length > kShownCharacters ? length - kShownCharacters : 0) + message.moreCharacters;
            show->lines = WrapLines(measure, message.text.Left(kShownCharacters), kMeasureWidth);
            const wxArrayString note = WrapLines(measure, HiddenCharactersNote(show->hiddenCharacters), kMeasureWidth);
            // The note shares `lines` with the text, and this count marks the tail that Render
            // paints grey.
            show->noteLines = note.size();
            for (const wxString &line : note)
                show->lines.Add(line);
        } else if (!message.text.empty() || message.pictures.empty()) {
            show->lines = WrapLines(measure, message.text, kMeasureWidth);
        }
        if (!message.quote.empty()) {
            const wxArrayString quote = WrapLines(measure, message.quote, kMeasureWidth);
            // The quote goes in front of lines already there. That leaves the note right, because
            // Render counts the note from the end and the quote from the start.
            show->quoteLines = quote.size();
            for (size_t i = 0; i < quote.size(); ++i)
                show->lines.Insert(quote[i], i);
        }
        show->tip = message.tip;
        // The height of the centre part adds up as Render will draw it. With a line height of 16,
        // three lines give 10 + 3 * 22 = 76; a picture 100 high then starts at 82 and makes the
        // part 182 high.
        int h = show->firstLineOffset;
        for (size_t i = 0; i < show->lines.size(); ++i)
            h += show->lineSpacing + show->lineHeight;
        for (const wxBitmap *bitmap : message.pictures) {
            if (!bitmap || !bitmap->IsOk())
                continue;
            h += show->lineSpacing;
            // The bitmap is kept by pointer, so it has to live until the chat is replaced or
            // cleared.
            show->pictures.push_back({bitmap, show->centreX + show->textInset, show->centreY + h});
            h += bitmap->GetHeight();
        }
        show->centreHeight = h;
        show->bottomX = show->x;
        show->bottomY = show->centreY + show->centreHeight;
        cursorY_ = show->bottomY + HeightOf(show->bottom) + gap_;
        if (!message.under.empty()) {
            show->under = message.under;
            // This text lies outside the bubble, so it may use the width up to contentWidth_, and
            // gets kMeasureWidth if that is more.
            show->underLines = WrapLines(measure, message.under,
                                         std::max(kMeasureWidth, contentWidth_ - show->x - show->textInset));
            // Steps back over the gap just added, to 2 below the bubble. Moving cursorY_ on by the
            // height of these lines leaves gap_ - 2 free before the next message.
            show->underY = cursorY_ - gap_ + 2;
            cursorY_ += int(show->underLines.size()) * (lineHeight + 2);
        }
        total += cursorY_ - top;
    }
    // `total` leaves out the first gap, so the last message's space ends at gap_ + total; with a
    // gap of 20, the extra 100 leaves 80 below it.
    SetVirtualSize(400, total + 100);
    // A chat opens at its newest message, whatever the last one scrolled to.
    Scroll(0, (total + 100) / LineStep() + 1);
    Refresh(true);
}

int SkKindMessageWindow::LineStep() const
{
    // At least 1, because callers divide by it.
    return std::max(1, GetCharHeight());
}

void SkKindMessageWindow::OnKeyDown(wxKeyEvent &event)
{
    const int step = LineStep();
    // One line less than fits, so a line stays in sight across a page: a view 400 high with lines
    // of 16 moves by 24.
    const int page = std::max(1, GetClientSize().y / step - 1);
    // One line past the end, so that rounding down cannot stop short of the bottom; the toolkit
    // limits the scroll to what exists.
    const int last = GetVirtualSize().y / step + 1;
    int y = GetViewStart().y;
    switch (event.GetKeyCode()) {
    case WXK_UP: y -= 1; break;
    case WXK_DOWN: y += 1; break;
    case WXK_PAGEUP: y -= page; break;
    case WXK_PAGEDOWN: y += page; break;
    case WXK_HOME: y = 0; break;
    case WXK_END: y = last; break;
    default: event.Skip(); return;
    }
    // -1 leaves the horizontal position as it is.
    Scroll(-1, std::clamp(y, 0, last));
}

void SkKindMessageWindow::OnWheel(wxMouseEvent &event)
{
    // Lines, as many a notch as the desktop says; the toolkit's own wheel
    // scrolling would go by a share of the page instead.
    if (event.GetWheelAxis() != wxMOUSE_WHEEL_VERTICAL || event.GetWheelDelta() <= 0) {
        event.Skip();
        return;
    }
    // Fine wheels send parts of a notch, so what does not make a whole line is kept. With a delta
    // of 120 and 3 lines a notch, a turn of 30 stores 90 and scrolls nothing; the next makes 180,
    // scrolls one line and keeps 60. Division rounds towards zero, so turning the other way works
    // alike with a negative rest.
    wheelRest_ += event.GetWheelRotation() * event.GetLinesPerAction();
    const int lines = wheelRest_ / event.GetWheelDelta();
    wheelRest_ -= lines * event.GetWheelDelta();
    if (lines != 0)
        Scroll(-1, std::max(0, GetViewStart().y - lines));
}

void SkKindMessageWindow::OnLeftDown(wxMouseEvent &event)
{
    // The keys scroll the view that was clicked.
    SetFocus();
    event.Skip();
}

wxString SkKindMessageWindow::HiddenCharactersNote(size_t hidden)
{
    // The count is made into text first for its separators; the plural form is still chosen by the
    // number itself.
    const wxString count = wxNumberFormatter::ToString(static_cast<long>(hidden),
                                                       wxNumberFormatter::Style_WithThousandsSep);
    // TRANSLATORS: under a very long message in the conversation view; %s is a number such as 9,996,000
    const wxString note = wxPLURAL("%s more character not shown. Export the conversation to read it all.",
                                   "%s more characters not shown. Export the conversation to read it all.", hidden);
    return wxString(wxUniChar(0x2026)) + " " + wxString::Format(note, count);
}

void SkKindMessageWindow::ClearConversation()
{
    DeleteBubbles();
    cursorY_ = gap_;
    SetVirtualSize(400, 100);
    Scroll(0, 0);
    Refresh(true);
}

namespace {

// The top and bottom of a message's bubble with its sender and what is under it.
std::pair<int, int> Extent(const MessageShow &show)
{
    // The range must cover everything Render draws for the message, or a sender or a text under
    // the bubble would vanish while still partly in view.
    const int top = show.sender.empty() ? show.y : show.senderY;
    const int bottom = show.under.empty() ? show.bottomY + HeightOf(show.bottom)
                                          : show.underY + int(show.underLines.size()) * (show.lineHeight + 2);
    return {top, bottom};
}

}  // namespace

void SkKindMessageWindow::HighlightMessage(size_t index)
{
    // An index past the end leaves the present mark untouched.
    if (index >= bubbles_.size())
        return;
    highlighted_ = index;
    // A little of the message before it stays in sight.
    Scroll(0, std::max(0, Extent(*bubbles_[index]).first - 40));
    Refresh(true);
}

void SkKindMessageWindow::Render(wxDC &dc, const wxRect &area)
{
    const wxColour grey(0x6E, 0x6E, 0x73);
    for (size_t index = 0; index < bubbles_.size(); ++index) {
        const MessageShow *show = bubbles_[index];
        const auto [top, bottom] = Extent(*show);
        // `area` is in the unscrolled coordinates of the layout; an empty one means that every
        // bubble is drawn.
        if (!area.IsEmpty() && (bottom < area.GetTop() || top > area.GetBottom()))
            continue;
        if (index == highlighted_) {
            // The message a search led to, on a marker's yellow.
            dc.SetPen(*wxTRANSPARENT_PEN);
            dc.SetBrush(wxBrush(wxColour(0xFF, 0xF1, 0xA8)));
            // Drawn first so that it lies behind the bubble, 6 beyond it above and below and 2 in
            // from each side.
            dc.DrawRoundedRectangle(2, top - 6, std::max(contentWidth_, GetVirtualSize().x) - 4, bottom - top + 12, 6);
        }
        if (show->centred) {
            const wxColour before = dc.GetTextForeground();
            dc.SetTextForeground(grey);
            int y = show->centreY;
            for (const wxString &line : show->lines) {
                // Each line is centred by its own width, and one wider than contentWidth_ starts
                // at 0 rather than left of the view.
                const int width = dc.GetTextExtent(line).GetWidth();
                dc.DrawText(line, std::max(0, (contentWidth_ - width) / 2), y);
                y += show->lineHeight + show->lineSpacing;
            }
            dc.SetTextForeground(before);
            continue;
        }
        if (!show->sender.empty()) {
            const wxColour before = dc.GetTextForeground();
            dc.SetTextForeground(grey);
            dc.DrawText(show->sender, show->x + show->textInset, show->senderY);
            dc.SetTextForeground(before);
        }
        if (show->top && show->top->IsOk())
            dc.DrawBitmap(*show->top, show->x, show->y, true);
        dc.DrawText(show->header, show->x + show->textInset, show->y + 2);

        if (show->centre && show->centre->IsOk() && show->centre->GetHeight() > 0) {
            const wxBitmap &tile = *show->centre;
            wxMemoryDC source;
            // Bubbles of one direction share this tile, and a bitmap may be selected into only one
            // context at a time. Selecting it as a source allows reading a const bitmap.
            source.SelectObjectAsSource(tile);
            const int th = tile.GetHeight();
            // A tile 50 high under a centre part of 182 is drawn 3 times, then the remaining 32
            // are filled from the top of the tile, so the bottom picture joins without a gap.
            const int whole = show->centreHeight / th;
            int y = show->centreY;
            for (int i = 0; i < whole; ++i, y += th)
                dc.Blit(show->centreX, y, tile.GetWidth(), th, &source, 0, 0, wxCOPY, true);
            const int rest = show->centreHeight % th;
            if (rest > 0)
                dc.Blit(show->centreX, y, tile.GetWidth(), rest, &source, 0, 0, wxCOPY, true);
            // Lets go of the shared tile before the next bubble selects it.
            source.SelectObject(wxNullBitmap);
        }

        int y = show->centreY + show->firstLineOffset;
        // `lines` runs quote, text, note: the first quoteLines and those from here on are grey,
        // the rest keep the colour the context came with.
        const size_t noteFrom = show->lines.size() - show->noteLines;
        const wxColour textColour = dc.GetTextForeground();
        for (size_t i = 0; i < show->lines.size(); ++i) {
            // Only the lines in view: a bubble can hold a hundred or more.
            const bool shown = area.IsEmpty() || (y + show->lineHeight >= area.GetTop() && y <= area.GetBottom());
            if (shown) {
                dc.SetTextForeground(i >= noteFrom || i < show->quoteLines ? grey : textColour);
                dc.DrawText(show->lines[i], show->centreX + show->textInset, y);
            }
            // Lines out of view move y on too; otherwise the visible ones would slide up.
            y += show->lineHeight + show->lineSpacing;
        }
        dc.SetTextForeground(textColour);
        for (const BubblePicture &picture : show->pictures)
            dc.DrawBitmap(*picture.bitmap, picture.x, picture.y, true);
        if (show->bottom && show->bottom->IsOk())
            dc.DrawBitmap(*show->bottom, show->bottomX, show->bottomY, false);
        if (!show->under.empty()) {
            dc.SetTextForeground(grey);
            int underY = show->underY;
            for (const wxString &line : show->underLines) {
                dc.DrawText(line, show->x + show->textInset, underY);
                underY += show->lineHeight + 2;
            }
            dc.SetTextForeground(textColour);
        }
    }
}

void SkKindMessageWindow::OnMotion(wxMouseEvent &event)
{
    // The earlier texts of an edited message show while the pointer is on it.
    const wxPoint at = CalcUnscrolledPosition(event.GetPosition());
    wxString tip;
    for (const MessageShow *show : bubbles_) {
        // Only the height counts, so the pointer may also be beside the bubble. The sender's line
        // and the text under the bubble are outside this range.
        if (!show->centred && at.y >= show->y && at.y <= show->bottomY + HeightOf(show->bottom)) {
            tip = show->tip;
            break;
        }
    }
    // Motion events keep coming while the pointer moves, so the tip is touched only when its text
    // changes.
    if (tip != GetToolTipText()) {
        if (tip.empty())
            UnsetToolTip();
        else
            SetToolTip(tip);
    }
    event.Skip();
}

void SkKindMessageWindow::OnPaint(wxPaintEvent &)
{
    wxAutoBufferedPaintDC dc(this);
    dc.SetBackground(wxBrush(GetBackgroundColour()));
    dc.Clear();
    // Moves the origin by the scroll position, so Render can use the stored coordinates as they
    // are.
    DoPrepareDC(dc);
    // This has to be the font the layout measured with, or the stored line breaks and heights
    // would not fit the text.
    dc.SetFont(GetFont());
    Render(dc, wxRect(CalcUnscrolledPosition(wxPoint(0, 0)), GetClientSize()));
}

// The conversation view: one chat's messages as speech bubbles.
#ifndef RESTAVIO_SK_KIND_MESSAGE_WINDOW_H
#define RESTAVIO_SK_KIND_MESSAGE_WINDOW_H

#include <vector>

#include <wx/arrstr.h>
#include <wx/bitmap.h>
#include <wx/dc.h>
#include <wx/scrolwin.h>

// One message as the view shows it.
struct ChatLine {
    wxString date;
    wxString text;
    bool sent = false;             // by the device's owner; otherwise received
    wxString sender = wxString();  // shown above a received bubble (groups); "" for none
    // Pictures shown in the bubble below the text; not owned, they must
    // outlive the conversation shown.
    std::vector<const wxBitmap *> pictures = {};
    // Characters of the message that `text` already leaves out: a sender
    // may hand over only what a bubble shows. Named in the bubble's note.
    size_t moreCharacters = 0;
    // A group event or an unsent message: a grey line across the view, no bubble.
    bool centred = false;
    wxString quote = wxString();  // above the text: the start of the message answered
    wxString under = wxString();  // below the bubble: "Edited", reactions
    wxString tip = wxString();    // the bubble's tooltip: earlier texts
};

// A picture placed in a bubble.
struct BubblePicture {
    const wxBitmap *bitmap = nullptr;  // not owned
    int x = 0, y = 0;
};

// One laid-out bubble.
class MessageShow {
public:
    int direction = 0;   // the message's type: 0 received, otherwise sent
    int textInset = 22;  // left inset of the texts: 22 received, 10 sent
    wxString sender;     // above the bubble, "" for none
    int senderY = 0;
    wxString header;               // the message's date text
    int x = 0, y = 0;              // top-left of the top picture
    int centreX = 0, centreY = 0;  // top-left of the stretchable middle
    int centreHeight = 0;
    int firstLineOffset = 10;
    int lineHeight = 0;
    int lineSpacing = 6;
    wxArrayString lines;          // the wrapped lines of the text
    size_t hiddenCharacters = 0;  // of a text longer than a bubble lays out
    size_t noteLines = 0;         // the last lines: the note naming the hidden characters
    size_t quoteLines = 0;        // the first lines: the quote of the message answered
    bool centred = false;         // lines centred across the view, grey, no bubble
    wxString under;               // grey below the bubble...
    wxArrayString underLines;     // ... wrapped to the view
    int underY = 0;
    wxString tip;
    std::vector<BubblePicture> pictures;  // below the lines
    int bottomX = 0, bottomY = 0;         // top-left of the bottom picture
    const wxBitmap *top = nullptr;        // not owned: the view's pictures
    const wxBitmap *centre = nullptr;
    const wxBitmap *bottom = nullptr;
};

class SkKindMessageWindow : public wxScrolled<wxWindow> {
public:
    // Texts are broken into lines at this width (the bubble's text column).
    static constexpr int kMeasureWidth = 180;
    // A bubble lays out at most this many characters of its text and names
    // the rest in a note, so that one huge message cannot hold up the window.
    static constexpr size_t kShownCharacters = 4000;

    // The note under a cut text: how many characters are not shown, and where
    // to read them.
    static wxString HiddenCharactersNote(size_t hidden);

    SkKindMessageWindow() = default;
    ~SkKindMessageWindow() override;
    bool Create(const wxSize &size, wxWindow *parent, const wxPoint &pos = wxDefaultPosition);

    // Lays out one chat's messages (in the chat's order) and repaints.
    void ShowConversation(const std::vector<ChatLine> &messages);
    // Releases every bubble; the view is blank until the next conversation.
    void ClearConversation();

    const std::vector<MessageShow *> &Bubbles() const { return bubbles_; }
    // Scrolls to the message (its place in the chat) and marks it, until the
    // next conversation.
    void HighlightMessage(size_t index);
    size_t Highlighted() const { return highlighted_; }

    // The text broken into lines no wider than `width` with the view's font:
    // at line breaks, then between words, and inside words longer than a line.
    wxArrayString WrapText(const wxString &text, int width) const;

    // Paints the bubbles as the paint handler does (unscrolled coordinates);
    // with `area`, only those that reach into it.
    void Render(wxDC &dc, const wxRect &area = wxRect());

    // The scroll step: one line of the view's font. A wheel notch moves the
    // desktop's number of lines (three), Page Up and Down a page, Home and
    // End to the ends.
    int LineStep() const;

protected:
    void OnPaint(wxPaintEvent &event);
    void OnMotion(wxMouseEvent &event);
    void OnKeyDown(wxKeyEvent &event);
    void OnWheel(wxMouseEvent &event);
    void OnLeftDown(wxMouseEvent &event);

private:
    void DeleteBubbles();

    std::vector<MessageShow *> bubbles_;  // owned
    size_t highlighted_ = size_t(-1);
    int bubbleX_ = 0;
    int cursorY_ = 20;
    int gap_ = 20;
    int contentWidth_ = 320;
    int wheelRest_ =
        0;  // rotation of a fine-grained wheel short of a line  // the bubbles' reach, across which events are centred
    wxBitmap *incomingBottom_ = nullptr;
    wxBitmap *incomingCentre_ = nullptr;
    wxBitmap *incomingTop_ = nullptr;
    wxBitmap *outgoingBottom_ = nullptr;
    wxBitmap *outgoingCentre_ = nullptr;
    wxBitmap *outgoingTop_ = nullptr;

    wxDECLARE_EVENT_TABLE();
    wxDECLARE_DYNAMIC_CLASS(SkKindMessageWindow);
};

#endif

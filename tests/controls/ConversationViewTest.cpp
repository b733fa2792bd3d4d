// Conversation view: line breaking and the bubble layout numbers.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include <wx/dcclient.h>

#include "ControlTestSupport.h"
#include "SkKindMessageWindow.h"
#include "SkinPicture.h"

using namespace controltest;

namespace {

class ConversationViewTest : public FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        view = new SkKindMessageWindow;
        ASSERT_TRUE(view->Create(wxSize(370, 60), frame, wxPoint(0, 0)));
        topH = wxBitmap(LoadSkinBitmap("image/content/message/incoming_top.png")).GetHeight();
        bottomH = wxBitmap(LoadSkinBitmap("image/content/message/incoming_bottom.png")).GetHeight();
        lineH = view->GetCharHeight();
    }
    static ChatLine Msg(const wxString &text, bool sent, const wxString &date = "2015-03-01 10:20:30")
    {
        return ChatLine{date, text, sent};
    }

    int Width(const wxString &s) const
    {
        wxClientDC dc(view);
        dc.SetFont(view->GetFont());
        return dc.GetTextExtent(s).x;
    }

    SkKindMessageWindow *view = nullptr;
    int topH = 0, bottomH = 0, lineH = 0;
};

TEST_F(ConversationViewTest, EmptyChatHasNoBubbleAndAVirtualHeightOf100)
{
    view->ShowConversation({});
    EXPECT_TRUE(view->Bubbles().empty());
    EXPECT_EQ(view->GetVirtualSize(), wxSize(400, 100));
}

TEST_F(ConversationViewTest, EmptyTextGetsOneEmptyLine)
{
    view->ShowConversation({Msg("", 0)});
    ASSERT_EQ(view->Bubbles().size(), 1u);
    const MessageShow *b = view->Bubbles()[0];
    ASSERT_EQ(b->lines.size(), 1u);
    EXPECT_TRUE(b->lines[0].empty());
    EXPECT_EQ(b->centreHeight, 10 + 6 + lineH);
}

TEST_F(ConversationViewTest, LayoutNumbersOfSentAndReceivedBubbles)
{
    view->ShowConversation({Msg("Hello", 0), Msg("Hi there", 1), Msg("Ok", 0)});
    const auto &bubbles = view->Bubbles();
    ASSERT_EQ(bubbles.size(), 3u);
    int expectedY = 20;
    int total = 0;
    for (size_t i = 0; i < bubbles.size(); ++i) {
        const MessageShow *b = bubbles[i];
        const bool sent = i == 1;
        EXPECT_EQ(b->direction, sent ? 1 : 0);
        EXPECT_EQ(b->x, sent ? 120 : 2);
        EXPECT_EQ(b->textInset, sent ? 10 : 22);
        EXPECT_EQ(b->y, expectedY);
        EXPECT_EQ(b->centreX, b->x);
        EXPECT_EQ(b->centreY, b->y + topH);
        EXPECT_EQ(b->firstLineOffset, 10);
        EXPECT_EQ(b->lineSpacing, 6);
        EXPECT_EQ(b->lineHeight, lineH);
        ASSERT_EQ(b->lines.size(), 1u);
        EXPECT_EQ(b->centreHeight, 10 + (6 + lineH));
        EXPECT_EQ(b->bottomX, b->x);
        EXPECT_EQ(b->bottomY, b->centreY + b->centreHeight);
        EXPECT_EQ(b->header, "2015-03-01 10:20:30");
        total += bottomH + 20 + b->bottomY - b->y;
        expectedY = b->bottomY + bottomH + 20;
    }
    EXPECT_EQ(view->GetVirtualSize(), wxSize(400, total + 100));
}

TEST_F(ConversationViewTest, LongMessageWrapsAtTheMeasuringWidth)
{
    // Words of growing length until the text needs five lines.
    wxString text;
    const MessageShow *b = nullptr;
    for (int words = 5; words < 400; ++words) {
        text += (text.empty() ? "" : " ") + wxString::Format("word%d", words);
        view->ShowConversation({Msg(text, 1)});
        b = view->Bubbles()[0];
        if (b->lines.size() == 5)
            break;
    }
    ASSERT_EQ(b->lines.size(), 5u);
    EXPECT_EQ(b->centreHeight, 10 + 5 * (6 + lineH));
    wxString joined;
    for (const wxString &line : b->lines) {
        EXPECT_LE(Width(line), SkKindMessageWindow::kMeasureWidth) << line;
        EXPECT_FALSE(line.StartsWith(" "));
        joined += (joined.empty() ? "" : " ") + line;
    }
    EXPECT_EQ(joined, text);  // nothing lost, words not split
}

TEST_F(ConversationViewTest, WrapBreaksLinesWordsAndOverlongWords)
{
    const int w = SkKindMessageWindow::kMeasureWidth;
    const wxArrayString paragraphs = view->WrapText("first\nsecond\r\n\nlast", w);
    ASSERT_EQ(paragraphs.size(), 4u);
    EXPECT_EQ(paragraphs[0], "first");
    EXPECT_EQ(paragraphs[1], "second");
    EXPECT_EQ(paragraphs[2], "");
    EXPECT_EQ(paragraphs[3], "last");

    const wxString longWord(wxUniChar('m'), 200);
    const wxArrayString pieces = view->WrapText("ab " + longWord, w);
    ASSERT_GE(pieces.size(), 3u);
    wxString rebuilt;
    for (const wxString &p : pieces) {
        EXPECT_LE(Width(p), w);
        EXPECT_FALSE(p.empty());
        rebuilt += p;
    }
    EXPECT_EQ(rebuilt, "ab" + longWord);

    // Chinese and Japanese have no blanks: broken between characters.
    const wxString cjk = wxString::FromUTF8(
        "这是一条很长的中文消息，用来检查没有空格的文字也会在视图的宽度处换行。日本語のメッセージも同じように折り返されます。");
    const wxArrayString cjkLines = view->WrapText(cjk, w);
    EXPECT_GE(cjkLines.size(), 2u);
    wxString cjkRebuilt;
    for (const wxString &p : cjkLines) {
        EXPECT_LE(Width(p), w);
        cjkRebuilt += p;
    }
    EXPECT_EQ(cjkRebuilt, cjk);
}

TEST_F(ConversationViewTest, AnEmojiStaysWithTheWordBeforeIt)
{
    const wxString heart = wxString::FromUTF8("\xE2\x9D\xA4\xEF\xB8\x8F");  // with its emoji selector
    const wxString coffee = wxString::FromUTF8("\xE2\x98\x95");
    struct Case {
        wxString text;
        wxString fits, overflows;  // the line is between these two wide
        std::vector<wxString> lines;
    };
    const Case cases[] = {
        // The emoji is what overflows: its word goes down with it.
        {"Yes, thanks for dinner Mum " + heart,
         "Yes, thanks for dinner Mum",
         "Yes, thanks for dinner Mum " + heart,
         {"Yes, thanks for dinner", "Mum " + heart}},
        {"Yes, thanks for dinner Mum  " + heart,
         "Yes, thanks for dinner Mum",
         "Yes, thanks for dinner Mum  " + heart,
         {"Yes, thanks for dinner", "Mum  " + heart}},
        // Not at the end of the text either.
        {"I'll bring coffee " + coffee + " later",
         "I'll bring coffee",
         "I'll bring coffee " + coffee,
         {"I'll bring", "coffee " + coffee + " later"}},
        // A word alone on its line cannot go down: the emoji does.
        {"Mum " + heart, "Mum", "Mum " + heart, {"Mum", heart}},
        // Text after the emoji is broken as usual.
        {"Mum " + heart + " see you", "Mum " + heart + " see", "Mum " + heart + " see yo", {"Mum " + heart + " see", "you"}},
    };
    for (const Case &c : cases) {
        const wxArrayString lines = view->WrapText(c.text, (Width(c.fits) + Width(c.overflows)) / 2);
        EXPECT_EQ(std::vector<wxString>(lines.begin(), lines.end()), c.lines) << c.text;
    }
}

TEST_F(ConversationViewTest, CjkLinesKeepTheirMarksWhereTheyBelong)
{
    const wxString text = wxString::FromUTF8(
        "「コンピュータ」は、ちょっと（とても）速い。ミュージック！もう一度お試しください。");
    const wxString noStart = wxString::FromUTF8("、。）」！ーュッャょっ");
    const wxString noEnd = wxString::FromUTF8("（「");
    // At any width that holds a few characters, a line starts with no closing mark or small kana
    // and ends with no opening bracket, and nothing is lost.
    for (int width = 60; width <= 200; width += 3) {
        const wxArrayString lines = view->WrapText(text, width);
        wxString joined;
        for (size_t i = 0; i < lines.size(); ++i) {
            joined += lines[i];
            if (i > 0) {
                EXPECT_EQ(noStart.Find(lines[i][0]), wxNOT_FOUND) << width << ": " << lines[i];
            }
            if (i + 1 < lines.size()) {
                EXPECT_EQ(noEnd.Find(lines[i].Last()), wxNOT_FOUND) << width << ": " << lines[i];
            }
        }
        EXPECT_EQ(joined, text) << width;
    }
}

TEST_F(ConversationViewTest, TextWithLineBreaksKeepsTheHeightOfOneLine)
{
    view->ShowConversation({Msg("one\ntwo\nthree", 0)});
    const MessageShow *b = view->Bubbles()[0];
    EXPECT_EQ(b->lines.size(), 3u);
    EXPECT_EQ(b->lineHeight, lineH);
    EXPECT_EQ(b->centreHeight, 10 + 3 * (6 + lineH));
}

TEST_F(ConversationViewTest, MiddleIsTiledWithWholeCopiesAndOnePartialCopy)
{
    view->ShowConversation({Msg("a\nb\nc\nd\ne", 0)});
    const MessageShow *b = view->Bubbles()[0];
    const int tileH = b->centre->GetHeight();
    ASSERT_NE(b->centreHeight % tileH, 0) << "pick a text whose middle is not a multiple of the tile";
    const wxImage shot = Paint(
        wxSize(400, b->bottomY + bottomH + 10), [&](wxDC &dc) { view->Render(dc); }, *wxWHITE);
    const wxColour bubble = Pixel(b->centre->ConvertToImage(), 100, 0);
    // Column x = 200 (right of the text) is bubble colour from the middle's top to the bottom picture.
    for (int y = b->centreY; y < b->bottomY + 4; ++y)
        ASSERT_TRUE(Near(Pixel(shot, 200, y), bubble, 2)) << "y=" << y;
    // Above the top picture and left of the received bubble: the view's white.
    EXPECT_EQ(Pixel(shot, 200, b->y - 5), *wxWHITE);
    EXPECT_EQ(Pixel(shot, 1, b->centreY + 5), *wxWHITE);
}

TEST_F(ConversationViewTest, NewConversationReplacesAndClearEmpties)
{
    view->ShowConversation({Msg("x", 0), Msg("y", 1)});
    EXPECT_EQ(view->Bubbles().size(), 2u);
    view->ShowConversation({Msg("z", 1)});
    ASSERT_EQ(view->Bubbles().size(), 1u);
    EXPECT_EQ(view->Bubbles()[0]->y, 20);
    EXPECT_EQ(view->Bubbles()[0]->x, 120);
    view->ClearConversation();
    EXPECT_TRUE(view->Bubbles().empty());
    EXPECT_EQ(view->GetVirtualSize().y, 100);
}

}  // namespace

// Received bubbles of a group carry their sender above them; pictures sit
// below the text, and a picture alone gets no empty line.
TEST_F(ConversationViewTest, SendersAboveBubblesAndPicturesInThem)
{
    const wxBitmap picture(60, 40);
    ChatLine fromEmma = Msg("Who is in?", false);
    fromEmma.sender = "Emma Hartley";
    ChatLine mine = Msg("Look", true);
    mine.sender = "ignored: the owner's own";
    mine.pictures = {&picture};
    ChatLine pictureOnly = Msg("", false);
    pictureOnly.pictures = {&picture};

    view->ShowConversation({fromEmma, mine, pictureOnly});
    const auto &bubbles = view->Bubbles();
    ASSERT_EQ(bubbles.size(), 3u);
    EXPECT_EQ(bubbles[0]->sender, "Emma Hartley");
    EXPECT_EQ(bubbles[0]->senderY, 20);
    EXPECT_EQ(bubbles[0]->y, 20 + lineH + 4);  // the name sits above the bubble
    EXPECT_TRUE(bubbles[1]->sender.empty());
    ASSERT_EQ(bubbles[1]->lines.size(), 1u);
    ASSERT_EQ(bubbles[1]->pictures.size(), 1u);
    EXPECT_EQ(bubbles[1]->pictures[0].bitmap, &picture);
    EXPECT_EQ(bubbles[1]->pictures[0].y, bubbles[1]->centreY + 10 + (6 + lineH) + 6);
    EXPECT_EQ(bubbles[1]->centreHeight, 10 + (6 + lineH) + 6 + 40);
    EXPECT_TRUE(bubbles[2]->lines.empty());
    EXPECT_EQ(bubbles[2]->centreHeight, 10 + 6 + 40);
    // The scrolled height counts the sender's line too.
    int total = 0;
    for (const MessageShow *b : bubbles)
        total += bottomH + 20 + b->bottomY - (b->sender.empty() ? b->y : b->senderY);
    EXPECT_EQ(view->GetVirtualSize(), wxSize(400, total + 100));
}

// A message of millions of characters without a blank used to be laid out
// whole, freezing the window on every repaint: a bubble lays out its first
// characters and names the rest in a note, drawn grey under the text.
TEST_F(ConversationViewTest, HugeMessageIsCutWithANoteOfTheRest)
{
    const size_t shown = SkKindMessageWindow::kShownCharacters;
    const wxString huge(wxUniChar('w'), 10000000);
    view->ShowConversation({Msg(huge, false), Msg("after", true)});
    ASSERT_EQ(view->Bubbles().size(), 2u);
    const MessageShow *b = view->Bubbles()[0];
    EXPECT_EQ(b->hiddenCharacters, 10000000 - shown);
    ASSERT_GE(b->noteLines, 1u);
    ASSERT_GT(b->lines.size(), b->noteLines);
    wxString laidOut, note;
    for (size_t i = 0; i < b->lines.size(); ++i) {
        EXPECT_LE(Width(b->lines[i]), SkKindMessageWindow::kMeasureWidth) << i;
        (i < b->lines.size() - b->noteLines ? laidOut : note) += b->lines[i];
    }
    EXPECT_EQ(laidOut, huge.Left(shown));
    wxString expectedNote = SkKindMessageWindow::HiddenCharactersNote(10000000 - shown);
    expectedNote.Replace(" ", "");
    note.Replace(" ", "");
    EXPECT_EQ(note, expectedNote);
    EXPECT_EQ(b->centreHeight, 10 + int(b->lines.size()) * (6 + lineH));
    // The next bubble follows the cut one.
    EXPECT_EQ(view->Bubbles()[1]->y, b->bottomY + bottomH + 20);

    // The note is painted grey, the text in the default colour.
    const wxImage shot = Paint(
        wxSize(400, b->bottomY + bottomH + 10), [&](wxDC &dc) { view->Render(dc); }, *wxWHITE);
    auto inkOfRow = [&](size_t line, bool grey) {
        const int top = b->centreY + b->firstLineOffset + int(line) * (lineH + 6);
        for (int y = top; y < top + lineH; ++y)
            for (int x = b->centreX + b->textInset; x < b->centreX + b->textInset + 180; ++x) {
                const wxColour c = Pixel(shot, x, y);
                const bool isGrey = Near(c, wxColour(0x6E, 0x6E, 0x73), 24);
                const bool isDark = c.Red() < 60 && c.Green() < 60 && c.Blue() < 60;
                if (grey ? isGrey : isDark)
                    return true;
            }
        return false;
    };
    EXPECT_TRUE(inkOfRow(0, false));
    EXPECT_TRUE(inkOfRow(b->lines.size() - b->noteLines, true));
    if (const char *folder = wxGetenv("RESTAVIO_SHOT_DIR"))
        shot.SaveFile(wxString(folder) + "/capped-bubble.png", wxBITMAP_TYPE_PNG);
}

TEST_F(ConversationViewTest, TextsUpToTheLimitAreShownWhole)
{
    const size_t shown = SkKindMessageWindow::kShownCharacters;
    const struct {
        size_t length;
        size_t more;  // left out by the sender already
        size_t hidden;
    } cases[] = {{shown - 1, 0, 0}, {shown, 0, 0}, {shown + 1, 0, 1}, {shown, 7, 7}, {12, 5, 5}, {shown + 2, 3, 5}};
    for (const auto &c : cases) {
        // Words, so that the lines break at blanks as usual.
        wxString text;
        while (text.length() < c.length)
            text += "word ";
        text.Truncate(c.length);
        ChatLine line = Msg(text, true);
        line.moreCharacters = c.more;
        view->ShowConversation({line});
        const MessageShow *b = view->Bubbles()[0];
        EXPECT_EQ(b->hiddenCharacters, c.hidden) << c.length << " " << c.more;
        EXPECT_EQ(b->noteLines > 0, c.hidden > 0) << c.length << " " << c.more;
        if (c.hidden == 1) {  // the singular form
            EXPECT_TRUE(SkKindMessageWindow::HiddenCharactersNote(1).Contains("1 more character not shown"));
        }
    }
}

// Regression: the view scrolled three pixels a wheel notch and kept the last
// chat's position.
TEST_F(ConversationViewTest, ScrollsByLinesAndPagesAndOpensAtTheNewestMessage)
{
    std::vector<ChatLine> chat;
    for (int i = 0; i < 50; ++i)
        chat.push_back(Msg(wxString::Format("message %d", i), i % 2 == 0));
    view->SetSize(370, 200);
    view->ShowConversation(chat);
    const int step = view->LineStep();
    EXPECT_EQ(step, lineH);
    auto top = [&] { return view->GetViewStart().y * step; };
    auto bottomShown = [&] { return top() + view->GetClientSize().y; };
    // Opened at the end: the last bubble is in sight.
    EXPECT_GE(bottomShown(), view->Bubbles().back()->bottomY);
    const int end = top();
    ASSERT_GT(end, 0);

    auto wheel = [&](int rotation) {
        wxMouseEvent event(wxEVT_MOUSEWHEEL);
        event.SetEventObject(view);
        event.m_wheelRotation = rotation;
        event.m_wheelDelta = 120;
        event.m_linesPerAction = 3;
        event.m_wheelAxis = wxMOUSE_WHEEL_VERTICAL;
        view->GetEventHandler()->ProcessEvent(event);
    };
    auto press = [&](int key) {
        wxKeyEvent event(wxEVT_KEY_DOWN);
        event.SetEventObject(view);
        event.m_keyCode = key;
        view->GetEventHandler()->ProcessEvent(event);
    };
    wheel(120);  // one notch up: three lines
    EXPECT_EQ(top(), end - 3 * step);
    wheel(-120);
    EXPECT_EQ(top(), end);
    const int page = (view->GetClientSize().y / step - 1) * step;
    press(WXK_PAGEUP);
    EXPECT_EQ(top(), end - page);
    press(WXK_PAGEDOWN);
    EXPECT_EQ(top(), end);
    press(WXK_HOME);
    EXPECT_EQ(top(), 0);
    press(WXK_END);
    EXPECT_EQ(top(), end);

    // The next chat does not start where this one was read.
    press(WXK_HOME);
    view->ShowConversation(chat);
    EXPECT_EQ(top(), end);
    view->ClearConversation();
    EXPECT_EQ(top(), 0);
}

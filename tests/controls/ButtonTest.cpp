// Skinned buttons and check box: state machine, click rules, slicing, sizes.
#include <gtest/gtest.h>

#include <memory>

#include <wx/app.h>

#include "ControlTestSupport.h"
#include "FaceDescription.h"
#include "SkBitmapButton.h"
#include "SkBottomWordButton.h"
#include "SkCheckBox.h"
#include "SkWordButton.h"
#include "SkinPicture.h"
#include "SkinTestSupport.h"

using namespace controltest;

namespace {

// The three button classes share one state machine; each maker builds one
// on the theme's pictures the way its owner window does.
struct BitmapButtonMaker {
    using Button = SkBitmapButton;
    // All three makers use id 7, which the shared click test expects back in lastClickId.
    static Button *Make(wxWindow *parent)
    {
        auto *b = new SkBitmapButton(parent, 7, wxPoint(10, 10), wxSize(44, 32));
        // The order here is normal, pressed, hover, whereas the word buttons below take hover
        // before pressed. Swapping them would compile but show the wrong picture.
        b->SetPictures(LoadSkinPicture("image/titlebar/close_normal.png"),
                       LoadSkinPicture("image/titlebar/close_pressed.png"),
                       LoadSkinPicture("image/titlebar/close_hover.png"));
        return b;
    }
};

struct WordButtonMaker {
    using Button = SkWordButton;
    // Word buttons are made in two steps, constructor and then Create, and the window does not
    // exist until Create has run.
    static Button *Make(wxWindow *parent)
    {
        auto *b = new SkWordButton;
        b->Create(parent, 7, wxPoint(10, 10));
        b->SetPictures(LoadSkinBitmap("image/base/big-normal.png"), 24, 8, LoadSkinBitmap("image/base/big-current.png"),
                       LoadSkinBitmap("image/base/big-pressed.png"));
        // The button's size follows from both the pictures and the label, so both are set before a
        // test uses it.
        b->SetLabel("Recover", *wxNORMAL_FONT);
        return b;
    }
};

struct BottomWordButtonMaker {
    using Button = SkBottomWordButton;
    static Button *Make(wxWindow *parent)
    {
        auto *b = new SkBottomWordButton;
        b->Create(parent, 7, wxPoint(10, 10));
        // Both numbers are 0 here. The layout test for this class further down passes 24 and 8 and
        // still expects the full picture width.
        b->SetPictures(LoadSkinBitmap("image/toolbar/home-normal.png"), 0, 0,
                       LoadSkinBitmap("image/toolbar/home-current.png"),
                       LoadSkinBitmap("image/toolbar/home-pressed.png"));
        b->SetLabelGap(2);
        b->SetLabel("Home", *wxNORMAL_FONT);
        return b;
    }
};

// Each typed test runs once for every maker, on a frame of its own. The frame and the click
// counters come from FrameTest.
template <class Maker>
class ButtonStateMachine : public FrameTest {
protected:
    typename Maker::Button *Make() { return Maker::Make(frame); }
};

using Makers = ::testing::Types<BitmapButtonMaker, WordButtonMaker, BottomWordButtonMaker>;
// A new button class joins all the tests below by adding a maker with a Button type and a static
// Make to the list.
TYPED_TEST_SUITE(ButtonStateMachine, Makers);

// The click belongs to the release, not the press. Afterwards the state is ButtonReleased although
// the mouse is still inside, and leaving gives ButtonLeft, which is distinct from the initial
// ButtonNormal.
TYPED_TEST(ButtonStateMachine, EnterPressReleaseClicksOnce)
{
    // The fixture is a template here, so its members are reached through this->.
    auto *b = this->Make();
    EXPECT_EQ(b->GetState(), ButtonNormal);
    SendMouse(b, wxEVT_ENTER_WINDOW);
    EXPECT_EQ(b->GetState(), ButtonCurrent);
    SendMouse(b, wxEVT_LEFT_DOWN);
    EXPECT_EQ(b->GetState(), ButtonPressed);
    EXPECT_EQ(this->clicks, 0);
    SendMouse(b, wxEVT_LEFT_UP);
    EXPECT_EQ(b->GetState(), ButtonReleased);
    // The count is read without processing pending events, so the click must arrive during the
    // mouse event itself, unlike the check box's queued toggle.
    EXPECT_EQ(this->clicks, 1);
    EXPECT_EQ(this->lastClickId, 7);
    SendMouse(b, wxEVT_LEAVE_WINDOW);
    EXPECT_EQ(b->GetState(), ButtonLeft);
}

// Leaving cancels the press for good. Coming back shows the hover state instead of the pressed
// one, and the release that follows must neither click nor change the state.
TYPED_TEST(ButtonStateMachine, LeavingAndReenteringWhilePressedGivesNoClick)
{
    auto *b = this->Make();
    SendMouse(b, wxEVT_ENTER_WINDOW);
    SendMouse(b, wxEVT_LEFT_DOWN);
    SendMouse(b, wxEVT_LEAVE_WINDOW);
    EXPECT_EQ(b->GetState(), ButtonLeft);
    SendMouse(b, wxEVT_ENTER_WINDOW);
    EXPECT_EQ(b->GetState(), ButtonCurrent);
    SendMouse(b, wxEVT_LEFT_UP);
    EXPECT_EQ(this->clicks, 0);
    EXPECT_EQ(b->GetState(), ButtonCurrent);
}

TYPED_TEST(ButtonStateMachine, DoubleClickClicksTwice)
{
    auto *b = this->Make();
    SendMouse(b, wxEVT_ENTER_WINDOW);
    SendMouse(b, wxEVT_LEFT_DOWN);
    SendMouse(b, wxEVT_LEFT_UP);
    // The toolkit sends a double-click event in place of the second press. A button that ignored
    // it would lose every second click of a fast series.
    SendMouse(b, wxEVT_LEFT_DCLICK);
    EXPECT_EQ(b->GetState(), ButtonPressed);
    SendMouse(b, wxEVT_LEFT_UP);
    EXPECT_EQ(this->clicks, 2);
}

// A release can arrive when the press began elsewhere. Only a press on the button itself arms it,
// so the state stays ButtonCurrent rather than ButtonReleased.
TYPED_TEST(ButtonStateMachine, ReleaseWithoutPressDoesNothing)
{
    auto *b = this->Make();
    SendMouse(b, wxEVT_ENTER_WINDOW);
    SendMouse(b, wxEVT_LEFT_UP);
    EXPECT_EQ(this->clicks, 0);
    EXPECT_EQ(b->GetState(), ButtonCurrent);
}

TYPED_TEST(ButtonStateMachine, DisabledStaysDisabledWhenTheMouseLeaves)
{
    auto *b = this->Make();
    b->Disable();
    EXPECT_EQ(b->GetState(), ButtonDisabled);
    EXPECT_FALSE(b->IsEnabled());
    // A leave event must not overwrite ButtonDisabled with ButtonLeft, or the button would look
    // usable again while it is not.
    SendMouse(b, wxEVT_LEAVE_WINDOW);
    EXPECT_EQ(b->GetState(), ButtonDisabled);
    b->Enable(true);
    EXPECT_EQ(b->GetState(), ButtonNormal);
    EXPECT_TRUE(b->IsEnabled());
}

using BitmapButtonTest = FrameTest;

TEST_F(BitmapButtonTest, MissingHoverPictureShowsARedOutline)
{
    auto *b = new SkBitmapButton(frame, 1, wxPoint(0, 0), wxSize(44, 32));
    // The pressed and hover pictures are null on purpose; only the normal one is given.
    b->SetPictures(LoadSkinPicture("image/titlebar/minimize_normal.png"), nullptr, nullptr);
    b->SetBackgroundColour(wxColour(30, 42, 58));
    // ForceState sets the state directly, so painting can be tested without mouse events.
    b->ForceState(ButtonCurrent);
    const wxImage hover = Paint(b->GetSize(), [&](wxDC &dc) { b->Render(dc); });
    // The two points are opposite corners of the 44x32 button, so the outline must follow its full
    // edge. The point at (5, 5) shows that the inside is not filled with red.
    EXPECT_TRUE(Near(Pixel(hover, 0, 0), *wxRED, 40));
    EXPECT_TRUE(Near(Pixel(hover, 43, 31), *wxRED, 40));
    EXPECT_TRUE(Near(Pixel(hover, 5, 5), wxColour(30, 42, 58)));

    b->ForceState(ButtonNormal);
    const wxImage normal = Paint(b->GetSize(), [&](wxDC &dc) { b->Render(dc); });
    // The normal state has its picture, so the same corner shows the plain background without an
    // outline.
    EXPECT_TRUE(Near(Pixel(normal, 0, 0), wxColour(30, 42, 58)));
}

TEST_F(BitmapButtonTest, PaintsTheParentSliceThenTheStatePicture)
{
    auto *b = new SkBitmapButton(frame, 1, wxPoint(0, 0), wxSize(44, 32));
    b->SetPictures(LoadSkinPicture("image/titlebar/close_normal.png"),
                   LoadSkinPicture("image/titlebar/close_pressed.png"),
                   LoadSkinPicture("image/titlebar/close_hover.png"));
    // The slice has exactly the button's size and a colour of its own, so any pixel the picture
    // leaves transparent can be recognised.
    b->SetParentBackground(wxBitmap(skintest::SolidImage(44, 32, 0, 0, 200)));
    const wxImage normal = Paint(b->GetSize(), [&](wxDC &dc) { b->Render(dc); });
    EXPECT_TRUE(Near(Pixel(normal, 2, 2), wxColour(0, 0, 200)));  // transparent corner shows the slice
    b->ForceState(ButtonCurrent);
    const wxImage hover = Paint(b->GetSize(), [&](wxDC &dc) { b->Render(dc); });
    EXPECT_FALSE(Near(Pixel(hover, 2, 2), wxColour(0, 0, 200)));  // the hover fill covers it
    // A colour set afterwards replaces the slice.
    b->SetBackgroundColour(wxColour(200, 0, 0));
    // Back to the normal picture, because the hover picture covers the corner and would hide the
    // new colour.
    b->ForceState(ButtonNormal);
    const wxImage plain = Paint(b->GetSize(), [&](wxDC &dc) { b->Render(dc); });
    EXPECT_TRUE(Near(Pixel(plain, 2, 2), wxColour(200, 0, 0)));
}

class WordButtonTest : public FrameTest {
protected:
    // Gives a button with pictures but no label; each test sets its own text and font, and with
    // them the width.
    SkWordButton *MakeWord(const wxPoint &pos = wxPoint(10, 10))
    {
        auto *b = new SkWordButton;
        // EXPECT is used because ASSERT returns without a value and does not compile in a function
        // that returns a pointer.
        EXPECT_TRUE(b->Create(frame, 3, pos));
        b->SetPictures(LoadSkinBitmap("image/base/big-normal.png"), 24, 8, LoadSkinBitmap("image/base/big-current.png"),
                       LoadSkinBitmap("image/base/big-pressed.png"));
        // Fixes the label's top at 10. The tests sample colours in row 3, which therefore lies
        // above the text.
        b->SetLabelOffsetY(10);
        return b;
    }
};

TEST_F(WordButtonTest, LabelSetsTheSizeAndALongerLabelWidensAndRaisesSize)
{
    SkWordButton *b = MakeWord();
    int sizeEvents = 0;
    b->Bind(wxEVT_SIZE, [&](wxSizeEvent &e) {
        sizeEvents++;
        // Skip passes the event on, so that counting it here does not keep it from other handlers.
        e.Skip();
    });
    const wxFont font = *wxNORMAL_FONT;
    b->SetLabel("Back", font);
    // The expected width is measured with the button's own font, so the test does not depend on
    // which fonts are installed.
    const int textBack = b->GetTextExtent("Back").x;
    // The label sits between two ends of 24 pixels, and the height is the picture's 40. A text 30
    // pixels wide gives 78x40.
    EXPECT_EQ(b->GetSize(), wxSize(24 + textBack + 24, 40));
    EXPECT_EQ(b->GetLabelX(), 24);
    EXPECT_EQ(b->GetLabelY(), 10);

    // The first label may already have raised size events, so only the ones after this point
    // count.
    const int before = sizeEvents;
    // The umlaut is decoded explicitly as UTF-8, so the text does not depend on the locale.
    const wxString longer = wxString::FromUTF8("Zurück zur Liste");
    b->SetLabel(longer, font);
    EXPECT_EQ(b->GetSize().x, 24 + b->GetTextExtent(longer).x + 24);
    EXPECT_GT(b->GetSize().x, 24 + textBack + 24);
    EXPECT_GT(sizeEvents, before);
    EXPECT_EQ(b->GetLabel(), longer);
}

TEST_F(WordButtonTest, ComposedPictureRepeatsTheMiddleAndKeepsTransparentCorners)
{
    SkWordButton *b = MakeWord();
    b->SetLabel("A fairly long label", *wxNORMAL_FONT);
    b->SetBackgroundColour(wxColour(0, 200, 0));  // plain colour shows through transparent parts
    b->SetLabel("");                              // no text: only the picture
    // Setting the text again after clearing it must bring back the full width and the composed
    // picture.
    b->SetLabel("A fairly long label", *wxNORMAL_FONT);
    const wxSize size = b->GetSize();
    const wxImage shot = Paint(size, [&](wxDC &dc) { b->Render(dc); });
    // Corner outside the rounded body: background colour.
    EXPECT_TRUE(Near(Pixel(shot, 0, 0), wxColour(0, 200, 0)));
    // Middle, right end and left end body are the accent blue.
    const wxColour body = Pixel(shot, size.x / 2, 3);
    EXPECT_GT(body.Blue(), 200);
    // Columns 12 and width - 12 lie inside the 24-pixel ends. Matching them with the middle shows
    // that the three parts join in one colour.
    EXPECT_TRUE(Near(Pixel(shot, 12, 3), body, 30));
    EXPECT_TRUE(Near(Pixel(shot, size.x - 12, 3), body, 30));
}

TEST_F(WordButtonTest, ParentSliceIsRecutOnlyWhenTheRectangleChanges)
{
    wxImage parentImage(300, 100);
    // Each column carries its own number as its red value, modulo 256, so a painted pixel tells
    // which parent column it was cut from.
    for (int x = 0; x < 300; ++x)
        parentImage.SetRGB(wxRect(x, 0, 1, 100), x % 256, 50, 50);
    const wxBitmap parent(parentImage);
    SkWordButton *b = MakeWord(wxPoint(20, 30));
    b->SetParentBackground(parent);
    b->SetLabel("Start Scan", *wxNORMAL_FONT);
    Paint(b->GetSize(), [&](wxDC &dc) { b->Render(dc); });
    // The first paint cuts the slice and remembers the rectangle it was cut for.
    EXPECT_EQ(b->GetCachedRect(), b->GetRect());
    // A copied wxBitmap shares its data with the original, so IsSameAs can tell a reused slice
    // from one cut again without comparing pixels.
    const wxBitmap first = b->GetCachedSlice();
    ASSERT_TRUE(first.IsOk());
    EXPECT_EQ(first.GetSize(), b->GetSize());

    Paint(b->GetSize(), [&](wxDC &dc) { b->Render(dc); });
    EXPECT_TRUE(b->GetCachedSlice().IsSameAs(first));  // same place: reused

    // Moving changes only the position. The size stays the same, so a cache that compared sizes
    // alone would show the old background.
    b->Move(40, 30);
    const wxImage moved = Paint(b->GetSize(), [&](wxDC &dc) { b->Render(dc); });
    EXPECT_FALSE(b->GetCachedSlice().IsSameAs(first));
    EXPECT_EQ(b->GetCachedRect().x, 40);
    EXPECT_EQ(Pixel(moved, 0, 0), wxColour(40, 50, 50));  // the parent's column 40

    // Past the parent picture's right edge: the slice is cut short.
    b->Move(300 - 10, 30);
    const wxImage past = Paint(b->GetSize(), [&](wxDC &dc) { b->Render(dc); });
    EXPECT_EQ(b->GetCachedSlice().GetWidth(), 10);
    EXPECT_EQ(b->GetCachedSlice().GetHeight(), 40);
    // The right end's transparent corner lies past the slice: nothing is drawn there.
    EXPECT_EQ(Pixel(past, b->GetSize().x - 1, 0), wxColour(0, 255, 0));
    // The left corner still shows the parent: column 290 has the red value 290 - 256 = 34.
    EXPECT_EQ(Pixel(past, 0, 0), wxColour(290 % 256, 50, 50));
}

TEST_F(WordButtonTest, DisabledShowsGreyPictureAndTheNormalLabelColour)
{
    SkWordButton *b = MakeWord();
    // The background is far larger than the button, so the slice covers it entirely and no
    // backdrop colour disturbs the count.
    b->SetParentBackground(wxBitmap(skintest::SolidImage(600, 400, 255, 255, 255)));
    b->SetForegroundColour(wxColour(255, 0, 0));
    b->SetLabel("WWWWWW", wxFont(wxFontInfo(14).Bold()));
    const wxSize size = b->GetSize();
    // Counts only strongly red pixels. The limits leave out the pale edges where the letters blend
    // into the picture.
    auto redPixels = [](const wxImage &img) {
        int n = 0;
        for (int y = 0; y < img.GetHeight(); ++y)
            for (int x = 0; x < img.GetWidth(); ++x)
                if (img.GetRed(x, y) > 200 && img.GetGreen(x, y) < 80 && img.GetBlue(x, y) < 80)
                    ++n;
        return n;
    };
    const wxImage normal = Paint(size, [&](wxDC &dc) { b->Render(dc); });
    b->Disable();
    const wxImage disabled = Paint(size, [&](wxDC &dc) { b->Render(dc); });
    // Point (26, 3) is just right of the 24-pixel end and above the label, so it shows the picture
    // and never a letter.
    const wxColour n = Pixel(normal, 26, 3), d = Pixel(disabled, 26, 3);
    EXPECT_GT(n.Blue() - n.Red(), 100);  // accent blue
    unsigned char r = n.Red(), g = n.Green(), bl = n.Blue();
    // MakeDisabled changes the three values in place, so r, g and bl now hold the colour expected
    // at that point.
    wxColour::MakeDisabled(&r, &g, &bl, 100);  // the toolkit's disabled look at brightness 100
    EXPECT_TRUE(Near(d, wxColour(r, g, bl), 3));
    // The difference between blue and red must shrink to less than half: from 200 it has to fall
    // below 100.
    EXPECT_LT(std::abs(d.Blue() - d.Red()), std::abs(n.Blue() - n.Red()) / 2);
    EXPECT_GT(redPixels(disabled), 10);  // label still drawn in its colour
    // Letter edges blend with a different picture colour, so the counts may differ by a quarter
    // plus one: 400 red pixels allow a difference of 101.
    EXPECT_NEAR(redPixels(disabled), redPixels(normal), redPixels(normal) / 4 + 1);
}

TEST_F(WordButtonTest, StatePicturesFallBackToNormalWhenAbsent)
{
    auto *b = new SkWordButton;
    b->Create(frame, 3, wxPoint(0, 0));
    // The hover and pressed bitmaps are empty. A word button then shows its normal picture, where
    // SkBitmapButton draws a red outline.
    b->SetPictures(LoadSkinBitmap("image/base/big-normal.png"), 24, 8, wxBitmap(), wxBitmap());
    b->SetBackgroundColour(*wxWHITE);
    b->SetLabel("Go", *wxNORMAL_FONT);
    const wxImage normal = Paint(b->GetSize(), [&](wxDC &dc) { b->Render(dc); });
    for (ButtonState s : {ButtonCurrent, ButtonPressed}) {
        b->ForceState(s);
        const wxImage other = Paint(b->GetSize(), [&](wxDC &dc) { b->Render(dc); });
        // The state is added to the message, because a failure would not otherwise say which of
        // the two was painted.
        EXPECT_EQ(Pixel(other, 30, 5), Pixel(normal, 30, 5)) << s;
    }
}

TEST_F(WordButtonTest, BottomButtonCentresItsLabelUnderThePicture)
{
    auto *b = new SkBottomWordButton;
    b->Create(frame, 3, wxPoint(0, 0));
    b->SetPictures(LoadSkinBitmap("image/toolbar/help-normal.png"), 24, 8, wxBitmap(), wxBitmap());
    b->SetLabelGap(2);
    b->SetLabel("Hi", *wxNORMAL_FONT);
    const wxSize text = b->GetTextExtent("Hi");
    // The picture is 64x40 and wider than the text, so it sets the width. The height adds the gap
    // of 2, the text and 4 more: a text 16 pixels high gives 62.
    EXPECT_EQ(b->GetSize(), wxSize(64, 40 + 2 + text.y + 4));
    // A text 14 pixels wide starts at (64 - 14) / 2 = 25.
    EXPECT_EQ(b->GetLabelX(), (64 - text.x) / 2);
    EXPECT_EQ(b->GetLabelY(), 42);

    const wxString wide = "A label much wider than the picture";
    b->SetLabel(wide, *wxNORMAL_FONT);
    // Once the text is wider than the picture, it sets the width and starts at 0 instead of at a
    // negative offset.
    EXPECT_EQ(b->GetSize().x, b->GetTextExtent(wide).x);
    EXPECT_EQ(b->GetLabelX(), 0);
}

using CheckBoxTest = FrameTest;

TEST_F(CheckBoxTest, PressAndReleaseTogglesAndQueuesTheNewState)
{
    auto *box = new SkCheckBox;
    ASSERT_TRUE(box->Create(frame, 9, wxPoint(5, 5), wxSize(120, 20)));
    box->SetPictures(LoadSkinPicture("image/base/checkbox-off.png"), LoadSkinPicture("image/base/checkbox-on.png"));
    box->SetLabel("Check All");
    std::vector<int> toggles;
    // The event carries the new state as its integer, 1 for checked and 0 for unchecked.
    frame->Bind(EVT_CHECKBOX_TOGGLED, [&](wxCommandEvent &e) { toggles.push_back(e.GetInt()); });

    // As with the buttons, a release without a press before it must not toggle.
    SendMouse(box, wxEVT_LEFT_UP);  // not armed
    EXPECT_FALSE(box->IsChecked());
    SendMouse(box, wxEVT_LEFT_DOWN);
    SendMouse(box, wxEVT_LEFT_UP);
    EXPECT_TRUE(box->IsChecked());
    EXPECT_TRUE(toggles.empty());  // queued, not sent at once
    // The second press of a fast pair arrives as a double click and must arm the box like an
    // ordinary press.
    SendMouse(box, wxEVT_LEFT_DCLICK);
    SendMouse(box, wxEVT_LEFT_UP);
    EXPECT_FALSE(box->IsChecked());
    // Delivers the queued events. IsChecked already changed at each release, while the handler
    // hears of it only here.
    wxTheApp->ProcessPendingEvents();
    // The values 1 and 0 show that each event keeps the state of its own toggle; reading the box
    // at delivery would give 0 twice.
    EXPECT_EQ(toggles, (std::vector<int>{1, 0}));

    const wxImage shot = Paint(
        box->GetSize(), [&](wxDC &dc) { box->Render(dc); }, *wxWHITE);
    EXPECT_TRUE(Near(Pixel(shot, 9, 9), *wxWHITE, 20));  // unchecked: white box
    // Sets the state from code, so the checked picture can be painted without another click.
    box->SetValue(true);
    const wxImage on = Paint(
        box->GetSize(), [&](wxDC &dc) { box->Render(dc); }, *wxWHITE);
    EXPECT_GT(Pixel(on, 9, 15).Blue(), 200);
    EXPECT_LT(Pixel(on, 9, 15).Red(), 100);
}

}  // namespace

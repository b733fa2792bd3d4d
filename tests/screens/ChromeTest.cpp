// The window chrome and the frame's shape: menu contents, language events,
// the toolbar's lines and buttons, the rounded corners.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/region.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/dialog.h>

#include "AboutDialog.h"
#include "AboutDialogBase.h"
#include "Events.h"
#include "FaceDescription.h"
#include "MainFrameIDeviceBackup.h"
#include "PasswordDialog.h"
#include "ScreensFixture.h"
#include "SkBitmapButton.h"
#include "SkBottomWordButton.h"
#include "SkStaticBitmap.h"
#include "SkToolbar.h"
#include "SkWordButton.h"
#include "SkinPicture.h"
#include "TitleWindow.h"
#include "WebPage.h"
#include "WindowShape.h"

// Builds the title bar on a bare frame and checks three things in turn: the settings menu, the
// queued language event, and where the close and minimise buttons sit.
TEST(Chrome, SettingsMenuHoldsTheSevenLanguagesWithTheCurrentOneChecked)
{
    auto *frame = new wxFrame(nullptr, wxID_ANY, "chrome", wxDefaultPosition, wxSize(900, 100));
    auto *title = new TitleWindow;
    const wxBitmap background = LoadSkinBitmap("image/base/bg.png");
    ASSERT_TRUE(title->Create(CropPicture(background, 0, 0, background.GetWidth(), 32), frame, wxPoint(0, 0)));
    // Set before the menu is built, because the check mark expected below follows this value.
    title->currentLanguage = wxLANGUAGE_GERMAN;

    // The menu is never attached to a window, so the test owns it and the smart pointer deletes
    // it.
    std::unique_ptr<wxMenu> menu(title->BuildSettingsMenu());
    // The item ids are wxLanguage values, in menu order. That is why the check mark is compared
    // with wxLANGUAGE_GERMAN, and why a menu event carrying that id stands for choosing the
    // language.
    const int expectedIds[] = {130, 137, 373, 175, 301, 423, 428};
    const char *expectedTexts[] = {"中文简体", "中文繁体", "Deutsch", "English", "Français", "Italiano", "日本語"};
    ASSERT_EQ(menu->GetMenuItemCount(), 8u);  // help, languages, support, update, about, separators
    wxMenu *languages = menu->FindItemByPosition(1)->GetSubMenu();
    ASSERT_NE(languages, nullptr);
    ASSERT_EQ(languages->GetMenuItemCount(), 7u);
    for (int i = 0; i < 7; ++i) {
        wxMenuItem *item = languages->FindItemByPosition(i);
        EXPECT_EQ(item->GetId(), expectedIds[i]);
        // The literals are UTF-8 bytes, so they are converted explicitly instead of through the
        // current locale.
        EXPECT_EQ(item->GetItemLabelText(), wxString::FromUTF8(expectedTexts[i]));
        EXPECT_EQ(item->IsChecked(), expectedIds[i] == wxLANGUAGE_GERMAN);
    }
    EXPECT_EQ(menu->FindItemByPosition(0)->GetId(), 235);
    EXPECT_EQ(menu->FindItemByPosition(7)->GetId(), wxID_ABOUT);

    // Choosing a language (even the checked one) tells the top window.
    int received = -1;
    // The title bar reports to the application's top window, so the frame must hold that role
    // before the event is sent.
    wxTheApp->SetTopWindow(frame);
    frame->Bind(EVT_LANGUAGE_CHANGED, [&](wxCommandEvent &event) { received = event.GetInt(); });
    wxCommandEvent choose(wxEVT_MENU, wxLANGUAGE_GERMAN);
    title->GetEventHandler()->ProcessEvent(choose);
    // Handling the menu event only queues the notification, so the handler has not run yet; Pump()
    // below delivers it.
    EXPECT_EQ(received, -1) << "queued, not sent at once";
    Pump();
    EXPECT_EQ(received, wxLANGUAGE_GERMAN);
    EXPECT_EQ(title->currentLanguage, wxLANGUAGE_GERMAN);

    // The buttons sit at the parent's right end, 1 pixel apart.
    const int right = frame->GetSize().GetWidth();
    // wxRect::GetRight() is the last pixel inside the rectangle, so + 1 gives the first pixel
    // beyond it.
    const wxRect close = title->GetCloseButton()->GetRect();
    EXPECT_EQ(close.GetRight() + 1, right);
    // With the close button at x = 870, the minimise button's last pixel is 868 and pixel 869
    // stays empty between them.
    EXPECT_EQ(title->GetMinimizeButton()->GetRect().GetRight() + 2, close.x);
    // The application must not keep pointing at a frame that is about to go. Destroy() only
    // schedules a top-level window for deletion, and the idle pass then deletes it.
    wxTheApp->SetTopWindow(nullptr);
    frame->Destroy();
    wxTheApp->ProcessIdle();
}

// The maker's name is dropped together with the space after it, and only when the product name
// starts with it; "Restavio" alone stays whole.
TEST(Chrome, ToolbarSecondLineDropsALeadingMakerName)
{
    EXPECT_EQ(SkToolbar::ProductLine("Kelvarin", "Restavio"), "Restavio");
    EXPECT_EQ(SkToolbar::ProductLine("Kelvarin", "Kelvarin Restavio Pro"), "Restavio Pro");
    EXPECT_EQ(SkToolbar::ProductLine("", "Restavio"), "Restavio");
}

TEST(Chrome, ToolbarButtonsEndRightAlignedTwoPixelsFromTheEdge)
{
    auto *frame = new wxFrame(nullptr, wxID_ANY, "toolbar", wxDefaultPosition, wxSize(900, 200));
    const wxBitmap background = LoadSkinBitmap("image/base/bg.png");
    // The result is dereferenced unchecked, so the face description must contain this path. The
    // same rectangle gives both the crop and the position, which keeps the toolbar's picture
    // aligned with the background.
    const FaceRect at = *FindFaceRect("/face/toolwindow");
    auto *toolbar = new SkToolbar;
    ASSERT_TRUE(toolbar->Create(CropPicture(background, at.x, at.y, at.width, at.height), frame, wxPoint(at.x, at.y)));
    const wxRect home = toolbar->GetHomeButton()->GetRect();
    const wxRect help = toolbar->GetHelpButton()->GetRect();
    EXPECT_FALSE(home.Intersects(help));
    // GetRight() + 1 is the first pixel after the button and 2 is the margin: in a toolbar 200
    // wide, the last button pixel may be 197 at most. A wider margin passes too.
    EXPECT_LE(help.GetRight() + 1 + 2, toolbar->GetSize().GetWidth());
    frame->Destroy();
    wxTheApp->ProcessIdle();
}

// The points (10, 0) and (0, 10) lie on the edges but past the 5.4 pixel arc, so they must stay
// inside: only the corners are cut, not the whole border row.
TEST(Chrome, FrameShapeCutsTheFourCorners)
{
    const int w = 900;
    const int h = 640;
    const wxRegion shape = MainFrameIDeviceBackup::RoundedRegion(w, h, 5.4);
    for (const wxPoint &corner : {wxPoint(0, 0), wxPoint(w - 1, 0), wxPoint(0, h - 1), wxPoint(w - 1, h - 1)})
        EXPECT_EQ(shape.Contains(corner), wxOutRegion) << corner.x << "," << corner.y;
    for (const wxPoint &inside : {wxPoint(w / 2, h / 2), wxPoint(10, 0), wxPoint(0, 10), wxPoint(w - 1, h / 2)})
        EXPECT_EQ(shape.Contains(inside), wxInRegion) << inside.x << "," << inside.y;
}

// However the shape is worked out, it is exactly the mask of the whole drawn
// outline, so the cut corners are the ones the painter draws.
TEST(Chrome, WindowShapesAreTheMaskOfTheWholeDrawnOutline)
{
    struct Shape {
        int width, height;
        double radius;
    };
    // The sizes include odd ones and a radius of 8 on a height of 4, where the arcs are larger
    // than half the side.
    for (const Shape &s :
         {Shape{900, 640, 5.4}, Shape{400, 300, 8}, Shape{120, 90, 20}, Shape{21, 15, 5.4}, Shape{30, 4, 8}}) {
        wxBitmap mask(s.width, s.height);
        {
            // The inner block ends the device context's life, which releases the bitmap before the
            // region reads it.
            wxMemoryDC dc(mask);
            dc.SetBackground(*wxBLACK_BRUSH);
            dc.Clear();
            // The pen is white as well, so the outline's own pixels count as part of the shape.
            dc.SetPen(*wxWHITE_PEN);
            dc.SetBrush(*wxWHITE_BRUSH);
            dc.DrawRoundedRectangle(0, 0, s.width, s.height, s.radius);
        }
        wxRegion difference(mask, *wxBLACK, 0);
        // Guards against a blank mask, which would match an equally empty shape and prove nothing.
        ASSERT_FALSE(difference.IsEmpty());
        // Xor keeps the pixels that belong to just one of the two regions, so an empty result
        // means they are identical.
        difference.Xor(RoundedWindowRegion(s.width, s.height, s.radius));
        EXPECT_TRUE(difference.IsEmpty()) << s.width << "x" << s.height << " radius " << s.radius;
    }
}

TEST(Chrome, RightsLineNamesTheYearAndTheMaker)
{
    EXPECT_EQ(AboutDialogBase::RightsLine(2026, "Kelvarin"),
              wxString::FromUTF8("Copyright © 2026 Kelvarin. All rights reserved."));
}

// The dialogs drawn on the dialog picture: the logo below the caption band,
// the buttons in the theme's style centred in the button strip (no empty band
// under them), a close button and no minimise button.
TEST(Chrome, DialogsKeepTheirContentBetweenCaptionAndButtonStrip)
{
    constexpr int kCaptionBottom = 36;  // band and accent line of dialog_bg
    constexpr int kButtonStripTop = 236;
    auto *frame = new wxFrame(nullptr, wxID_ANY, "chrome", wxDefaultPosition, wxSize(900, 640));
    frame->Show();
    wxTheApp->SetTopWindow(frame);

    auto makeAbout = [&]() -> AboutDialogBase * {
        wxBitmap *picture = LoadSkinPicture("image/dialog/dialog_bg.png");
        auto *dialog = new AboutDialog;
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and cannot be
        // used in a lambda that returns a pointer.
        EXPECT_TRUE(dialog->Create(picture, frame, wxID_ANY, "About", wxDefaultPosition, picture->GetSize(),
                                   wxBORDER_NONE | wxFRAME_SHAPED));
        return dialog;
    };
    auto makePassword = [&]() -> AboutDialogBase * {
        auto *dialog = new PasswordDialog;
        EXPECT_TRUE(dialog->Create(frame, nullptr));
        return dialog;
    };
    // Each lambda has its own type; std::function gives both one type so that a single list can
    // hold them.
    for (auto make : {std::function<AboutDialogBase *()>(makeAbout), std::function<AboutDialogBase *()>(makePassword)}) {
        AboutDialogBase *dialog = make();
        const wxSize size = dialog->GetSize();
        SCOPED_TRACE(dialog->GetClassInfo()->GetClassName());

        int captionButtons = 0;
        std::vector<wxRect> strip;
        for (wxWindow *child : dialog->GetChildren()) {
            const wxRect r = child->GetRect();
            // Child rectangles are relative to the dialog, so they are compared with a rectangle
            // of its size at the origin.
            EXPECT_TRUE(wxRect(size).Contains(r)) << child->GetClassInfo()->GetClassName();
            if (dynamic_cast<SkBitmapButton *>(child)) {
                ++captionButtons;
                EXPECT_LE(r.GetBottom(), kCaptionBottom);
            } else if (dynamic_cast<SkWordButton *>(child)) {
                // Collected for the overlap check after the loop.
                strip.push_back(r);
                EXPECT_GE(r.y, kButtonStripTop);
                // Centred in the strip: as much room above as below.
                EXPECT_NEAR(r.y - kButtonStripTop, size.y - r.GetBottom() - 1, 1);
            } else {
                // Everything else sits clear of the caption band and the strip.
                EXPECT_GE(r.y, kCaptionBottom + 8) << child->GetClassInfo()->GetClassName();
                EXPECT_LE(r.GetBottom(), kButtonStripTop) << child->GetClassInfo()->GetClassName();
            }
        }
        EXPECT_EQ(captionButtons, 1) << "a close button, and no minimise button";
        EXPECT_EQ(dialog->FindWindow(3), nullptr);
        ASSERT_NE(dynamic_cast<SkWordButton *>(dialog->FindWindow(wxID_OK)), nullptr);
        // The OK button ends 20 pixels from the right edge: in a dialog 400 wide its last pixel is
        // 379, leaving 380 to 399 free.
        EXPECT_EQ(dialog->FindWindow(wxID_OK)->GetRect().GetRight(), size.x - 20 - 1);
        // Starting j at i + 1 compares each pair once and no button with itself.
        for (size_t i = 0; i < strip.size(); ++i)
            for (size_t j = i + 1; j < strip.size(); ++j)
                EXPECT_FALSE(strip[i].Intersects(strip[j]));
        dialog->Destroy();
    }
    frame->Destroy();
    wxTheApp->ProcessIdle();
}

// The theme's buttons take no focus: Escape and Enter act for them.
TEST(Chrome, EscapeAndEnterPressTheDialogsButtons)
{
    auto *frame = new wxFrame(nullptr, wxID_ANY, "chrome", wxDefaultPosition, wxSize(900, 640));
    auto *dialog = new PasswordDialog;
    ASSERT_TRUE(dialog->Create(frame, nullptr));
    std::vector<int> pressed;
    // The handler does not call Skip(), so a recorded press goes no further and the dialog can be
    // used for the next key.
    dialog->Bind(wxEVT_BUTTON, [&](wxCommandEvent &event) { pressed.push_back(event.GetId()); });
    const struct {
        int key;
        int id;
    } cases[] = {{WXK_ESCAPE, wxID_CANCEL}, {WXK_RETURN, wxID_OK}, {WXK_NUMPAD_ENTER, wxID_OK}};
    for (const auto &c : cases) {
        pressed.clear();
        // The key event is built by hand and handed straight to the dialog, so the test needs
        // neither keyboard focus nor a visible window. Processing is synchronous, and the result
        // can be read without Pump().
        wxKeyEvent key(wxEVT_CHAR_HOOK);
        key.m_keyCode = c.key;
        key.SetEventObject(dialog);
        dialog->ProcessWindowEvent(key);
        // Comparing the whole list also catches a key that presses a button twice.
        EXPECT_EQ(pressed, std::vector<int>{c.id}) << c.key;
    }
    // Other keys go on to the focused control.
    pressed.clear();
    wxKeyEvent letter(wxEVT_CHAR_HOOK);
    letter.m_keyCode = 'a';
    dialog->ProcessWindowEvent(letter);
    EXPECT_TRUE(pressed.empty());
    dialog->Destroy();
    frame->Destroy();
    wxTheApp->ProcessIdle();
}

// Regression: "Home" and "Help" did nothing at all where no browser starts.
TEST(Chrome, WithoutABrowserTheAddressIsShownToCopy)
{
    auto *frame = new wxFrame(nullptr, wxID_ANY, "chrome", wxDefaultPosition, wxSize(900, 640));
    frame->Show();
    // The address holds "&", which wxWidgets labels treat as a mnemonic mark, and an escaped
    // space; both must reach the field unchanged.
    const wxString address = "https://example.org/help?q=a&b=%20";
    std::unique_ptr<wxDialog> dialog(MakeNoBrowserDialog(frame, address));
    wxTextCtrl *field = nullptr;
    bool told = false;
    for (wxWindow *child : dialog->GetChildren()) {
        if (auto *text = dynamic_cast<wxTextCtrl *>(child))
            field = text;
        if (auto *label = dynamic_cast<wxStaticText *>(child))
            told = told || label->GetLabel().Contains("No web browser");
    }
    EXPECT_TRUE(told);
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->GetValue(), address) << "the address as it is, to copy";
    EXPECT_FALSE(field->IsEditable());
    long from = 0, to = 0;
    field->GetSelection(&from, &to);
    // Without a selection both ends are equal and the difference is 0, so only a selection of the
    // full length passes.
    EXPECT_EQ(to - from, long(address.length())) << "selected, ready to copy";
    // The dialog goes before its parent: a frame deletes its remaining children, and the smart
    // pointer would then delete the dialog a second time.
    dialog.reset();
    frame->Destroy();
}

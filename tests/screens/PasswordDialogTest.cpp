// The password dialog on an encrypted sample backup: a wrong password is
// said and asked again, the right one unlocks the backup on a worker thread
// while the dialog shows it is busy, Cancel leaves the backup locked.
#include <gtest/gtest.h>

#include <thread>

#include <wx/activityindicator.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/textctrl.h>

#include "BackupBuilder.h"
#include "DeviceContent.h"
#include "PasswordDialog.h"
#include "RecoveryService.h"
#include "ScreensFixture.h"
#include "Tasks.h"

namespace {

constexpr char kPassword[] = "dialog password";

// Presses a button of the dialog as a click would.
void Press(PasswordDialog &dialog, int id)
{
    wxCommandEvent click(wxEVT_BUTTON, id);
    click.SetEventObject(&dialog);
    dialog.ProcessWindowEvent(click);
}

// Delivers events until the worker has answered.
void WaitWhileBusy(PasswordDialog &dialog)
{
    while (dialog.state() == PasswordDialog::State::Busy) {
        Pump();
        std::this_thread::yield();
    }
}

class EncryptedDevice : public ::testing::Test {
protected:
    void SetUp() override
    {
        sample::BackupBuilder builder(folder.path() + "locked");
        builder.encryption.emplace();
        builder.encryption->password = kPassword;
        sample::AddDemoContent(builder);
        ASSERT_TRUE(builder.Write());
        testsupport::ScopedEnv env("RESTAVIO_BACKUP_ROOT", folder.path().c_str());
        SetRecoveryService(CreateDataRecoveryService());
        devices = LoadBackupList();
        ASSERT_EQ(devices.size(), 1u);
        ASSERT_EQ(devices[0]->encrypted, 1);
        frame = new wxFrame(nullptr, wxID_ANY, "test", wxDefaultPosition, wxSize(800, 600));
        frame->Show();
    }
    void TearDown() override
    {
        if (frame)
            frame->Destroy();
        Pump();
        BackupEntry *list = devices.empty() ? nullptr : devices.front()->entry;
        for (Device *device : devices)
            delete device;
        if (DataRecoveryService *service = GetRecoveryService()) {
            service->FreeBackupList(list);
            FreeiDeviceBackupService(service);
            SetRecoveryService(nullptr);
        }
    }
    int CallCount()
    {
        RecordList calls = GetRecoveryService()->ExtractKind(devices[0]->entry, KindCallHistory);
        const int n = calls ? int(plist_array_get_size(calls)) : 0;
        plist_free(calls);
        return n;
    }

    testsupport::TempFolder folder{"password-dialog"};
    std::vector<Device *> devices;
    wxFrame *frame = nullptr;
};

}  // namespace

TEST_F(EncryptedDevice, WrongPasswordIsSaidAndTheRightOneUnlocks)
{
    auto *dialog = new PasswordDialog;
    ASSERT_TRUE(dialog->Create(frame, devices[0]));
    dialog->Show();
    EXPECT_EQ(dialog->state(), PasswordDialog::State::Asking);
    EXPECT_TRUE(dialog->entry()->HasFlag(wxTE_PASSWORD));

    dialog->entry()->ChangeValue("not it");
    Press(*dialog, wxID_OK);
    EXPECT_EQ(dialog->state(), PasswordDialog::State::Busy);
    EXPECT_FALSE(dialog->entry()->IsEnabled());
    EXPECT_FALSE(dialog->FindWindow(wxID_OK)->IsEnabled());
    EXPECT_TRUE(dialog->FindWindow(wxID_CANCEL)->IsEnabled());  // ends the unlock
    Press(*dialog, wxID_OK);                                    // ignored while the worker runs
    EXPECT_TRUE(dialog->IsShown());
    WaitWhileBusy(*dialog);
    EXPECT_EQ(dialog->state(), PasswordDialog::State::WrongPassword);
    EXPECT_TRUE(dialog->entry()->IsEnabled());
    EXPECT_TRUE(dialog->IsShown());
    EXPECT_EQ(CallCount(), 0);

    dialog->entry()->ChangeValue(kPassword);
    Press(*dialog, wxID_OK);
    WaitWhileBusy(*dialog);
    EXPECT_EQ(dialog->state(), PasswordDialog::State::Asking);
    EXPECT_FALSE(dialog->IsShown());
    EXPECT_EQ(dialog->GetReturnCode(), wxID_OK);
    EXPECT_TRUE(dialog->entry()->GetValue().empty()) << "the password stays in the control";
    EXPECT_GT(CallCount(), 0);
    dialog->Destroy();
}

TEST_F(EncryptedDevice, AnUnlockThatCannotStartIsSaidAndCanBeTriedAgain)
{
    struct NoThread : PasswordDialog {
        bool threadFails = true;
        bool StartUnlock(UnlockRequest *request) override
        {
            if (!threadFails)
                return PasswordDialog::StartUnlock(request);
            delete request;
            return false;
        }
    };
    auto *dialog = new NoThread;
    ASSERT_TRUE(dialog->Create(frame, devices[0]));
    dialog->Show();
    dialog->entry()->ChangeValue(kPassword);
    Press(*dialog, wxID_OK);
    Pump();
    // Not the damaged-keys answer, and nothing left waiting.
    EXPECT_EQ(dialog->state(), PasswordDialog::State::NotStarted);
    EXPECT_TRUE(dialog->entry()->IsEnabled());
    EXPECT_TRUE(dialog->FindWindow(wxID_OK)->IsEnabled());
    EXPECT_TRUE(dialog->IsShown());
    EXPECT_EQ(CallCount(), 0);

    dialog->threadFails = false;
    Press(*dialog, wxID_OK);
    WaitWhileBusy(*dialog);
    EXPECT_EQ(dialog->GetReturnCode(), wxID_OK);
    EXPECT_GT(CallCount(), 0);
    dialog->Destroy();
}

TEST_F(EncryptedDevice, CancelLeavesTheBackupLocked)
{
    auto *dialog = new PasswordDialog;
    ASSERT_TRUE(dialog->Create(frame, devices[0]));
    dialog->Show();
    dialog->entry()->ChangeValue(kPassword);
    Press(*dialog, wxID_CANCEL);
    EXPECT_FALSE(dialog->IsShown());
    EXPECT_EQ(dialog->GetReturnCode(), wxID_CANCEL);
    EXPECT_EQ(CallCount(), 0);
    dialog->Destroy();
}

// Cancel while the worker runs asks it to end (the library then answers
// -2 within a fraction of a second) and closes the dialog with its answer,
// whatever that answer is.
TEST_F(EncryptedDevice, CancelWhileBusyEndsTheUnlock)
{
    struct Counting : PasswordDialog {
        int cancels = 0;
        void CancelUnlock() override
        {
            ++cancels;
            PasswordDialog::CancelUnlock();
        }
    };
    auto *dialog = new Counting;
    ASSERT_TRUE(dialog->Create(frame, devices[0]));
    dialog->Show();
    dialog->entry()->ChangeValue(kPassword);
    Press(*dialog, wxID_OK);
    ASSERT_EQ(dialog->state(), PasswordDialog::State::Busy);
    Press(*dialog, wxID_CANCEL);
    Press(*dialog, wxID_CANCEL);  // asked once only
    EXPECT_FALSE(dialog->FindWindow(wxID_CANCEL)->IsEnabled());
    WaitWhileBusy(*dialog);
    EXPECT_EQ(dialog->cancels, 1);
    EXPECT_FALSE(dialog->IsShown());
    EXPECT_EQ(dialog->GetReturnCode(), wxID_CANCEL);
    dialog->Destroy();
}

// Long texts wrap within the dialog, at spaces when there are any and
// anywhere in texts without them (Chinese, Japanese).
TEST(PasswordDialogLook, ThePromptSitsOnPlainWhite)
{
    struct Painted : PasswordDialog {
        using PasswordDialog::PaintBackground;
    };
    auto *frame = new wxFrame(nullptr, wxID_ANY, "test", wxDefaultPosition, wxSize(800, 600));
    frame->Show();
    auto *dialog = new Painted;
    ASSERT_TRUE(dialog->Create(frame, nullptr));
    const wxSize size = dialog->GetSize();
    wxBitmap canvas(size);
    {
        wxMemoryDC dc(canvas);
        dialog->PaintBackground(dc);
    }
    // Between the caption's accent line (to 36) and the button strip (from
    // 236), inside the 1-pixel frame.
    const wxImage image = canvas.ConvertToImage();
    int tinted = 0;
    for (int y = 36; y < 236; ++y)
        for (int x = 1; x < size.x - 1; ++x)
            tinted += image.GetRed(x, y) != 255 || image.GetGreen(x, y) != 255 || image.GetBlue(x, y) != 255;
    EXPECT_EQ(tinted, 0);
    dialog->Destroy();
    frame->Destroy();
    Pump();
}

TEST(PasswordDialogText, WrapsAtSpacesOrAnywhere)
{
    wxBitmap canvas(10, 10);
    wxMemoryDC dc(canvas);
    dc.SetFont(*wxNORMAL_FONT);
    const int width = dc.GetTextExtent("wwwwwwwwwwwwwwwwwwww").GetWidth();
    for (const wxString &text :
         {wxString("one two three four five six seven eight nine ten eleven twelve"),
          wxString::FromUTF8("此备份受密码保护。请输入在电脑上为其设置的备份密码。此备份受密码保护。")}) {
        const wxArrayString lines = PasswordDialog::WrapText(dc, text, width);
        EXPECT_GT(lines.size(), 1u);
        wxString joined;
        for (const wxString &line : lines) {
            EXPECT_LE(dc.GetTextExtent(line).GetWidth(), width) << line;
            joined += line;
        }
        wxString squeezed = text;
        squeezed.Replace(" ", "");
        joined.Replace(" ", "");
        EXPECT_EQ(joined, squeezed);
    }
}

TEST(PasswordDialogText, JapaneseLinesKeepTheirMarksWhereTheyBelong)
{
    wxBitmap canvas(10, 10);
    wxMemoryDC dc(canvas);
    dc.SetFont(*wxNORMAL_FONT);
    const wxString text = wxString::FromUTF8(
        "このバックアップはパスワードで保護されています。コンピュータで「ミュージック」に設定したパスワードを入力してください。");
    // Every width from four characters up: wherever the break falls, no line
    // starts with a stop, a prolonged sound mark or a small kana, and none
    // ends with an opening bracket.
    for (int width = 60; width <= 300; width += 3) {
        const wxArrayString lines = PasswordDialog::WrapText(dc, text, width);
        wxString joined;
        for (size_t i = 0; i < lines.size(); ++i) {
            joined += lines[i];
            if (i > 0) {
                EXPECT_EQ(wxString::FromUTF8("。ーュッャ」").Find(lines[i][0]), wxNOT_FOUND) << width << ": " << lines[i];
            }
            EXPECT_NE(lines[i].Last(), wxUniChar(0x300C)) << width << ": " << lines[i];
        }
        EXPECT_EQ(joined, text) << width;
    }
}

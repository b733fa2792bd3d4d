// The backup list screen: fills its table once, when it first goes idle, and
// hands the chosen backup to the recovery screen.
#include "SkRecoveryListWindow.h"

#include "PasswordDialog.h"

#include <wx/dcclient.h>
#include <wx/msgdlg.h>
#include <wx/settings.h>

#include "BigButton.h"
#include "FaceValues.h"
#include "ItemModel.h"
#include "LvGrid.h"
#include "Paths.h"
#include "SkPdfItemGridCellRenderer.h"
#include "SkWordButton.h"
#include "SkinPicture.h"
#include "Tasks.h"

wxIMPLEMENT_DYNAMIC_CLASS(SkRecoveryListWindow, wxControl);

namespace {
enum { kScanButtonId = 0 };
}

wxBEGIN_EVENT_TABLE(SkRecoveryListWindow, wxControl) EVT_PAINT(SkRecoveryListWindow::OnPaint)
    EVT_BUTTON(kScanButtonId, SkRecoveryListWindow::OnStartScan) wxEND_EVENT_TABLE()

        SkRecoveryListWindow::~SkRecoveryListWindow()
{
    delete background_;
}

bool SkRecoveryListWindow::Create(wxBitmap *background, wxWindow *parent, const wxPoint &pos, const wxSize &size)
{
    background_ = background;
    if (!wxControl::Create(parent, 0, pos, size, wxBORDER_NONE, wxDefaultValidator, wxControlNameStr))
        return false;
    SetBackgroundStyle(wxBG_STYLE_PAINT);

    const FaceRect d1 = FaceAt("/face/listwindow/description1");
    const FaceRect d2 = FaceAt("/face/listwindow/description2");
    description1_ = wxPoint(d1.x, d1.y);
    description2_ = wxPoint(d2.x, d2.y);
    description1Size_ = FaceFontSize("/face/listwindow/description1/font");
    description2Size_ = FaceFontSize("/face/listwindow/description2/font");

    const FaceRect g = FaceAt("/face/listwindow/grid");
    grid_ = new LvGrid(this, wxID_ANY, wxPoint(g.x, g.y), wxSize(g.width, g.height), wxWANTS_CHARS, wxGridNameStr);
    grid_->CreateGrid(0, 0, wxGrid::wxGridSelectCells);
    grid_->SetColLabelSize(12);
    grid_->SetRowLabelSize(0);
    grid_->SetDefaultRowSize(36);
    grid_->SetLabelFont(ArialFont(FaceFontSize("/face/listwindow/grid-label")));
    grid_->SetSelectionMode(wxGrid::wxGridSelectRows);
    grid_->UseFixedLayout();
    const int widths[] = {290, 170, 138};
    for (int width : widths) {
        grid_->AppendCols(1);
        const int col = grid_->GetNumberCols() - 1;
        grid_->ShowCol(col);
        grid_->SetColLabelValue(col, wxEmptyString);
        grid_->SetColSize(col, width);
        grid_->SetColLabelAlignment(wxALIGN_CENTRE, wxALIGN_CENTRE);
    }

    const FaceRect scan = FaceAt("/face/listwindow/scan-button");
    scanButton_ = new SkWordButton;
    scanButton_->Create(this, kScanButtonId, wxPoint(scan.x, scan.y));
    scanButton_->Bind(wxEVT_SIZE, &SkRecoveryListWindow::OnScanButtonSize, this);
    DressBigButton(*scanButton_, *background_);

    listFilled_ = false;
    Bind(wxEVT_IDLE, &SkRecoveryListWindow::OnFirstIdle, this);

    ApplyLanguage();
    return true;
}

void SkRecoveryListWindow::ApplyLanguage()
{
    grid_->SetColLabelValue(0, _("Device Name"));
    grid_->SetColLabelValue(1, _("Backup Date"));
    grid_->SetColLabelValue(2, _("Serial Number"));

    wxFont font = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT).Bold();
    font.SetPointSize(FaceFontSize("/face/base-button/big-button-crop/font"));
    scanButton_->SetLabel(_("Start Scan"), font);
}

void SkRecoveryListWindow::OnNotify(PtnSubject *, intptr_t)
{
    Show();
}

void SkRecoveryListWindow::OnScanButtonSize(wxSizeEvent &event)
{
    const wxPoint at = scanButton_->GetPosition();
    scanButton_->Move(GetClientSize().GetWidth() - scanButton_->GetSize().GetWidth() - 10, at.y);
    event.Skip();
}

void SkRecoveryListWindow::OnFirstIdle(wxIdleEvent &event)
{
    event.Skip();
    if (listFilled_)
        return;
    Unbind(wxEVT_IDLE, &SkRecoveryListWindow::OnFirstIdle, this);
    FillList();
}

void SkRecoveryListWindow::FillList()
{
    listFilled_ = true;
    devices_ = LoadBackupList();
    for (Device *device : devices_) {
        const int row = grid_->GetNumberRows();
        grid_->InsertRows(row, 1);

        grid_->SetCellAlignment(row, 0, wxALIGN_LEFT, wxALIGN_CENTRE);
        grid_->SetReadOnly(row, 0);
        auto *renderer = new SkPdfItemGridCellRenderer;
        renderer->iconKind = device->encrypted ? 1 : 0;
        renderer->label = device->name;
        grid_->SetCellRenderer(row, 0, renderer);

        grid_->SetCellAlignment(row, 1, wxALIGN_LEFT, wxALIGN_CENTRE);
        grid_->SetReadOnly(row, 1);
        grid_->SetCellValue(row, 1, device->backupDate);

        grid_->SetCellAlignment(row, 2, wxALIGN_LEFT, wxALIGN_CENTRE);
        grid_->SetReadOnly(row, 2);
        grid_->SetCellValue(row, 2, device->serialNumber);
    }
}

void SkRecoveryListWindow::OnPaint(wxPaintEvent &)
{
    wxPaintDC dc(this);
    if (background_ && background_->IsOk())
        dc.DrawBitmap(*background_, 0, 0);
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);

    wxFont font = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    font.SetPointSize(description1Size_);
    dc.SetFont(font);
    dc.DrawText(_("Select an iTunes backup file of your iOS device below to scan."), description1_);

    dc.SetFont(ArialFont(description2Size_));
    dc.DrawText(_("If your iOS device is not listed here, it may be because iTunes has not made backup for the device."),
                description2_);
}

void SkRecoveryListWindow::OnStartScan(wxCommandEvent &)
{
    const wxArrayInt rows = grid_->GetSelectedRowsAll();
    if (rows.empty())
        return;
    const int row = rows[0];
    // A selection can only name rows that exist, but the list and the grid
    // are separate containers: never index past the list.
    if (row < 0 || static_cast<size_t>(row) >= devices_.size())
        return;
    Device *device = devices_[row];
    // An encrypted backup is scanned once its password has unlocked it;
    // giving up leaves it refused as before.
    if (device->encrypted && !device->unlocked) {
        if (PasswordDialog::AskAndUnlock(wxGetTopLevelParent(this), device) != wxID_OK) {
            wxMessageBox(
                _("This is a password protected backup file.Please decrypt it first in itunes before extracting data."),
                GetProductName(), wxOK | wxCENTRE);
            return;
        }
        device->unlocked = true;
    }
    Hide();
    Notify(reinterpret_cast<intptr_t>(device));
}

// The backup list screen: reads the list on a worker from the moment it is
// made and shows that it is looking meanwhile, lists the backups of the
// program's root and of the folders the user added, and hands the chosen
// backup to the recovery screen.
#include "SkRecoveryListWindow.h"

#include "PasswordDialog.h"

#include <wx/activityindicator.h>
#include <wx/dcclient.h>
#include <wx/dirdlg.h>
#include <wx/msgdlg.h>
#include <wx/settings.h>
#include <wx/utils.h>

#include <algorithm>

#include "BackupFolders.h"
#include "BigButton.h"
#include "DeviceBackup.h"
#include "TranslatedText.h"
#include "DeviceBackupDialog.h"
#include "Events.h"
#include "FaceValues.h"
#include "ItemModel.h"
#include "LvGrid.h"
#include "Paths.h"
#include "SkPdfItemGridCellRenderer.h"
#include "SkWordButton.h"
#include "SkinPicture.h"

wxIMPLEMENT_DYNAMIC_CLASS(SkRecoveryListWindow, wxControl);

namespace {
enum { kScanButtonId = 0, kAddButtonId = 1, kBackupButtonId = 2 };

// The grid's columns: rows of one device differ by date, version and size.
enum { kNameCol, kDateCol, kVersionCol, kSizeCol, kSerialCol, kColumns };

constexpr int kSpinnerDelayMs = 300;
// Between the big buttons and from the screen's right edge.
constexpr int kButtonGap = 10;
// The buttons' labels shrink no further than this to share their line.
constexpr int kSmallestButtonFont = 7;

// Text colours on the card: plain and secondary.
wxColour PrimaryText()
{
    return FaceColourAt("/face/listwindow/text-colour");
}

wxColour SecondaryText()
{
    return FaceColourAt("/face/listwindow/secondary-colour");
}

// Breaks a text into lines no wider than `width` at its blanks; a word wider
// than a line (Japanese and Chinese put no blanks between words) is broken
// between its characters.
std::vector<wxString> WrapLines(wxDC &dc, const wxString &text, int width)
{
    std::vector<wxString> lines;
    wxString line;
    auto fits = [&](const wxString &candidate) { return dc.GetTextExtent(candidate).GetWidth() <= width; };
    for (const wxString &word : wxSplit(text, ' ', '\0')) {
        const wxString longer = line.empty() ? word : line + " " + word;
        if (fits(longer)) {
            line = longer;
            continue;
        }
        if (!line.empty() && fits(word)) {
            lines.push_back(line);
            line = word;
            continue;
        }
        line = line.empty() ? wxString() : line + " ";
        for (wxString::const_iterator c = word.begin(); c != word.end(); ++c) {
            if (!line.empty() && !fits(line + *c)) {
                lines.push_back(line);
                line.clear();
            }
            line += *c;
        }
    }
    if (!line.empty())
        lines.push_back(line);
    return lines;
}

wxFont GuiFont(int pointSize, bool bold = false)
{
    wxFont font = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    font.SetPointSize(pointSize);
    return bold ? font.Bold() : font;
}

}  // namespace

// clang-format off
wxBEGIN_EVENT_TABLE(SkRecoveryListWindow, wxControl)
    EVT_PAINT(SkRecoveryListWindow::OnPaint)
    EVT_BUTTON(kScanButtonId, SkRecoveryListWindow::OnStartScan)
    EVT_BUTTON(kAddButtonId, SkRecoveryListWindow::OnAddFolder)
    EVT_BUTTON(kBackupButtonId, SkRecoveryListWindow::OnMakeBackup)
wxEND_EVENT_TABLE()
// clang-format on

SkRecoveryListWindow::SkRecoveryListWindow() : store_(std::make_shared<BackupStore>()) {}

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
    gridRect_ = wxRect(g.x, g.y, g.width, g.height);
    grid_ = new LvGrid(this, wxID_ANY, wxPoint(g.x, g.y), wxSize(g.width, g.height), wxWANTS_CHARS, wxGridNameStr);
    grid_->CreateGrid(0, 0, wxGrid::wxGridSelectCells);
    grid_->SetColLabelSize(12);
    grid_->SetRowLabelSize(0);
    grid_->SetDefaultRowSize(36);
    // Headers as large as the rows they name.
    grid_->SetLabelFont(
        ArialFont(std::max(FaceFontSize("/face/listwindow/grid-label"), grid_->GetDefaultCellFont().GetPointSize())));
    grid_->SetSelectionMode(wxGrid::wxGridSelectRows);
    grid_->UseFixedLayout();
    const int widths[kColumns] = {190, 142, 66, 82, 118};
    for (int width : widths) {
        grid_->AppendCols(1);
        const int col = grid_->GetNumberCols() - 1;
        grid_->ShowCol(col);
        grid_->SetColLabelValue(col, wxEmptyString);
        grid_->SetColSize(col, width);
        grid_->SetColLabelAlignment(wxALIGN_CENTRE, wxALIGN_CENTRE);
    }
    grid_->Bind(wxEVT_KEY_DOWN, &SkRecoveryListWindow::OnGridKey, this);
    grid_->Bind(wxEVT_GRID_CELL_LEFT_DCLICK, &SkRecoveryListWindow::OnGridDoubleClick, this);
    grid_->GetGridWindow()->Bind(wxEVT_MOTION, &SkRecoveryListWindow::OnGridMotion, this);

    const FaceRect scan = FaceAt("/face/listwindow/scan-button");
    scanButton_ = new SkWordButton;
    scanButton_->Create(this, kScanButtonId, wxPoint(scan.x, scan.y));
    scanButton_->Bind(wxEVT_SIZE, &SkRecoveryListWindow::OnButtonSize, this);
    DressBigButton(*scanButton_, *background_);

    // The second big button sits where the grid starts, on the scan button's line.
    addButton_ = new SkWordButton;
    addButton_->Create(this, kAddButtonId, wxPoint(g.x, scan.y));
    addButton_->Bind(wxEVT_SIZE, &SkRecoveryListWindow::OnButtonSize, this);
    DressBigButton(*addButton_, *background_);

    // "Make a backup…" follows "Add backup folder…" on the same line.
    backupButton_ = new SkWordButton;
    backupButton_->Create(this, kBackupButtonId, wxPoint(g.x, scan.y));
    backupButton_->Bind(wxEVT_SIZE, &SkRecoveryListWindow::OnButtonSize, this);
    DressBigButton(*backupButton_, *background_);

    spinner_ = new wxActivityIndicator(this, wxID_ANY);
    spinner_->Hide();
    spinnerDue_.SetOwner(this);
    Bind(
        wxEVT_TIMER, [this](wxTimerEvent &) { ShowSpinnerIfStillLooking(); }, spinnerDue_.GetId());

    Bind(wxEVT_THREAD, &SkRecoveryListWindow::OnListed, this, TASK_LIST_DONE);
    ApplyLanguage();
    // The worker lists while the window is still being mapped and drawn.
    FillList();
    return true;
}

void SkRecoveryListWindow::LayOut(wxBitmap *background, const wxRect &rect, const FaceStretch &stretch)
{
    delete background_;
    background_ = background;
    SetSize(rect);
    gridRect_ = stretch.Place(FaceAt("/face/listwindow/grid"));
    grid_->SetSize(gridRect_);
    // The device's name takes what the window gained.
    int others = 0;
    for (int col = 1; col < grid_->GetNumberCols(); ++col)
        others += grid_->GetColSize(col);
    if (grid_->GetNumberCols() > 0)
        grid_->SetColSize(0, std::max(grid_->GetColSize(0), gridRect_.width - others - 2));
    const int buttonsY = stretch.Place(FaceAt("/face/listwindow/scan-button")).y;
    scanButton_->Move(scanButton_->GetPosition().x, buttonsY);
    addButton_->Move(addButton_->GetPosition().x, buttonsY);
    scanButton_->SetParentBackground(*background_);
    scanButton_->Refresh(false);
    addButton_->SetParentBackground(*background_);
    addButton_->Refresh(false);
    backupButton_->Move(backupButton_->GetPosition().x, buttonsY);
    backupButton_->SetParentBackground(*background_);
    backupButton_->Refresh(false);
    FitButtons();
    PlaceButtons();
    Refresh(false);
}

void SkRecoveryListWindow::FitButtons()
{
    // The three buttons share the line under the grid in every language: a
    // translation too long for it gets a smaller font rather than overlapping.
    const int room = GetClientSize().GetWidth() - kButtonGap - gridRect_.x;
    for (int size = FaceFontSize("/face/base-button/big-button-crop/font");; --size) {
        wxFont font = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT).Bold();
        font.SetPointSize(size);
        scanButton_->SetLabel(_("Start Scan"), font);
        addButton_->SetLabel(Translated(wxTRANSLATE("Add backup folder…")), font);
        backupButton_->SetLabel(Translated(wxTRANSLATE("Make a backup…")), font);
        const int needed = scanButton_->GetSize().GetWidth() + addButton_->GetSize().GetWidth() +
            backupButton_->GetSize().GetWidth() + 2 * kButtonGap;
        if (needed <= room || size <= kSmallestButtonFont)
            return;
    }
}

void SkRecoveryListWindow::ApplyLanguage()
{
    grid_->SetColLabelValue(kNameCol, _("Device Name"));
    grid_->SetColLabelValue(kDateCol, _("Backup Date"));
    // TRANSLATORS: the column of the device's system version ("17.4.1").
    grid_->SetColLabelValue(kVersionCol, Translated(wxTRANSLATE("Version")));
    grid_->SetColLabelValue(kSizeCol, _("Size"));
    grid_->SetColLabelValue(kSerialCol, _("Serial Number"));

    FitButtons();

    // Rows that name a missing folder carry translated text.
    const std::vector<std::string> missing = GetMissingFolders();
    for (size_t i = 0; i < missing.size(); ++i) {
        const int row = int(devices_.size() + i);
        if (row < grid_->GetNumberRows())
            grid_->SetCellValue(row, kNameCol, wxString::Format(_("Folder not found: %s"), FolderText(missing[i])));
    }
    PlaceButtons();
    Refresh();
}

void SkRecoveryListWindow::OnNotify(PtnSubject *, intptr_t)
{
    Show();
    FillList();
}

std::vector<std::string> SkRecoveryListWindow::GetMissingFolders() const
{
    std::vector<std::string> missing;
    for (const SearchedFolder &folder : searched_)
        if (folder.missing && !folder.isDefault)
            missing.push_back(folder.path);
    return missing;
}

void SkRecoveryListWindow::OnButtonSize(wxSizeEvent &event)
{
    PlaceButtons();
    event.Skip();
}

void SkRecoveryListWindow::PlaceButtons()
{
    if (!scanButton_ || !addButton_ || !backupButton_)
        return;
    const int width = GetClientSize().GetWidth();
    const int y = scanButton_->GetPosition().y;
    scanButton_->Move(width - scanButton_->GetSize().GetWidth() - kButtonGap, y);
    if (state_ == State::Empty) {
        // With nothing listed the way on is adding a folder: the button
        // stands under the text that says so.
        wxClientDC dc(this);
        const int top = DrawEmpty(dc, false);
        const int both = addButton_->GetSize().GetWidth() + kButtonGap + backupButton_->GetSize().GetWidth();
        addButton_->Move(gridRect_.x + (gridRect_.width - both) / 2, top);
    } else {
        addButton_->Move(gridRect_.x, y);
    }
    backupButton_->Move(addButton_->GetPosition().x + addButton_->GetSize().GetWidth() + kButtonGap,
                        addButton_->GetPosition().y);
    if (spinner_) {
        const wxSize s = spinner_->GetBestSize();
        spinner_->SetSize(gridRect_.x + (gridRect_.width - s.GetWidth()) / 2, gridRect_.y + gridRect_.height / 2 - 40,
                          s.GetWidth(), s.GetHeight());
    }
}

void SkRecoveryListWindow::FillList()
{
    if (busy_) {
        listAgain_ = true;
        return;
    }
    busy_ = true;
    SetState(State::Busy);
    auto *request = new ListingRequest;
    request->sink = GetEventHandler();
    request->chosen = ReadBackupFolders(foldersFile_);
    for (const std::string &folder : sessionFolders_)
        request->chosen.push_back(folder);
    request->known = store_->Known(devices_);
    StartListing(request);
}

void SkRecoveryListWindow::StartListing(ListingRequest *request)
{
    StartListingTask(request);
}

void SkRecoveryListWindow::OnListed(wxThreadEvent &event)
{
    auto *sk = dynamic_cast<SkThreadEvent *>(&event);
    std::unique_ptr<BackupListing> listing(sk ? static_cast<BackupListing *>(sk->payload) : nullptr);
    busy_ = false;
    if (listing)
        ShowListing(std::move(listing));
    if (listAgain_) {
        listAgain_ = false;
        FillList();
        return;
    }
    if (!addedFolder_.empty()) {
        const std::string added = addedFolder_;
        addedFolder_.clear();
        for (const SearchedFolder &folder : searched_) {
            if (folder.path != added || folder.backups > 0)
                continue;
            // A folder without a backup (or one gone before it was read) is
            // not kept: it would only add a place to search on every start.
            ForgetBackupFolder(added, foldersFile_);
            sessionFolders_.erase(std::remove(sessionFolders_.begin(), sessionFolders_.end(), added),
                                  sessionFolders_.end());
            Tell(wxString::Format(
                Translated(wxTRANSLATE("No backup was found in “%s”.\n\nChoose a folder that a backup tool made (it "
                                       "holds the files Info.plist and Manifest.plist), or the folder that holds such "
                                       "folders.")),
                FolderText(added)));
            FillList();
            return;
        }
    }
}

void SkRecoveryListWindow::ShowListing(std::unique_ptr<BackupListing> listing)
{
    devices_ = store_->Adopt(*listing);
    searched_ = listing->searched;

    grid_->ClearSelection();
    if (grid_->GetNumberRows() > 0)
        grid_->DeleteRows(0, grid_->GetNumberRows());
    for (Device *device : devices_) {
        const int row = grid_->GetNumberRows();
        grid_->InsertRows(row, 1);

        for (int col = 0; col < kColumns; ++col) {
            grid_->SetCellAlignment(row, col, col == kSizeCol ? wxALIGN_RIGHT : wxALIGN_LEFT, wxALIGN_CENTRE);
            grid_->SetReadOnly(row, col);
        }
        auto *renderer = new SkPdfItemGridCellRenderer;
        // Only an encrypted backup carries a picture: the padlock.
        renderer->iconKind = device->encrypted ? 1 : 2;
        renderer->label = device->name;
        grid_->SetCellRenderer(row, kNameCol, renderer);
        grid_->SetCellValue(row, kDateCol, device->backupDate);
        grid_->SetCellValue(row, kVersionCol, device->productVersion);
        grid_->SetCellValue(row, kSizeCol, SizeText(device->sizeOnDisk));
        grid_->SetCellValue(row, kSerialCol, device->serialNumber);
    }
    // A folder the user added that is gone keeps a row saying so, over the
    // whole width, after the backups.
    for (const std::string &folder : GetMissingFolders()) {
        const int row = grid_->GetNumberRows();
        grid_->InsertRows(row, 1);
        grid_->SetCellSize(row, kNameCol, 1, kColumns);
        grid_->SetCellAlignment(row, kNameCol, wxALIGN_LEFT, wxALIGN_CENTRE);
        grid_->SetReadOnly(row, kNameCol);
        grid_->SetCellTextColour(row, kNameCol, SecondaryText());
        grid_->SetCellValue(row, kNameCol, wxString::Format(_("Folder not found: %s"), FolderText(folder)));
    }
    SetState(devices_.empty() ? State::Empty : State::Listed);
    if (grid_->GetNumberRows() > 0) {
        // The first row starts selected, so that Enter or "Start Scan" go on.
        grid_->SetGridCursor(0, 0);
        grid_->SelectRow(0);
        if (IsShownOnScreen())
            grid_->SetFocus();
    }
}

void SkRecoveryListWindow::SetState(State state)
{
    state_ = state;
    const bool listed = state == State::Listed;
    grid_->Show(listed);
    scanButton_->Show(state != State::Empty);
    scanButton_->Enable(listed);
    addButton_->Enable(state != State::Busy);
    backupButton_->Enable(state != State::Busy);
    if (state == State::Busy) {
        // A listing mostly ends within milliseconds, and the card already
        // says it is looking: the spinner (and the icon theme it loads, a
        // noticeable part of the start) comes only when it takes longer.
        if (!spinner_->IsShown() && !spinnerDue_.IsRunning())
            spinnerDue_.StartOnce(kSpinnerDelayMs);
    } else {
        spinnerDue_.Stop();
        spinner_->Stop();
        spinner_->Hide();
    }
    PlaceButtons();
    Refresh();
}

void SkRecoveryListWindow::ShowSpinnerIfStillLooking()
{
    if (state_ != State::Busy)
        return;
    spinner_->Show();
    spinner_->Start();
}

void SkRecoveryListWindow::DrawCard(wxDC &dc)
{
    dc.SetPen(wxPen(FaceColourAt("/face/listwindow/border-colour")));
    dc.SetBrush(*wxWHITE_BRUSH);
    dc.DrawRoundedRectangle(gridRect_, 6);
}

int SkRecoveryListWindow::DrawEmpty(wxDC &dc, bool draw)
{
    const int left = gridRect_.x + 30;
    const int width = gridRect_.width - 60;
    int y = gridRect_.y + 28;
    auto line = [&](const wxString &text, const wxColour &colour, bool centre) {
        const wxSize size = dc.GetTextExtent(text);
        if (draw) {
            dc.SetTextForeground(colour);
            dc.DrawText(text, centre ? gridRect_.x + (gridRect_.width - size.GetWidth()) / 2 : left, y);
        }
        y += size.GetHeight() + 4;
    };

    dc.SetFont(GuiFont(12, true));
    for (const wxString &text : WrapLines(dc, _("No backup was found."), width))
        line(text, PrimaryText(), true);
    y += 10;
    dc.SetFont(GuiFont(9));
    for (const wxString &text : WrapLines(dc, _("Folders searched:"), width))
        line(text, SecondaryText(), false);
    // Many remembered folders must not push the button off the card.
    const size_t shown = std::min<size_t>(searched_.size(), 5);
    for (size_t i = 0; i < shown; ++i) {
        const SearchedFolder &folder = searched_[i];
        wxString text = FolderText(folder.path);
        if (text.empty())
            text = _("(no folder could be named)");
        else if (folder.missing)
            text = wxString::Format(_("%s (folder not found)"), text);
        line(wxControl::Ellipsize(text, dc, wxELLIPSIZE_MIDDLE, width - 16), PrimaryText(), false);
    }
    if (searched_.size() > shown) {
        const int more = int(searched_.size() - shown);
        line(wxString::Format(wxPLURAL("and %d more folder", "and %d more folders", more), more), SecondaryText(), false);
    }
    y += 10;
    for (const wxString &text :
         WrapLines(dc,
                   _("Choose the folder that holds your device backups, or one backup folder itself. The list "
                     "remembers it."),
                   width))
        line(text, PrimaryText(), false);
    y += 6;
    for (const wxString &text :
         WrapLines(dc,
                   wxString::Format(Translated(wxTRANSLATE("Or make a backup of a connected device with “Make a "
                                                           "backup…” (it needs the Debian package %s).")),
                                    kDeviceToolsPackage),
                   width))
        line(text, PrimaryText(), false);
    return y + 12;
}

void SkRecoveryListWindow::OnPaint(wxPaintEvent &)
{
    wxPaintDC dc(this);
    if (background_ && background_->IsOk())
        dc.DrawBitmap(*background_, 0, 0);
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);

    dc.SetFont(GuiFont(description1Size_));
    dc.DrawText(_("Select a backup of your device below to scan."), description1_);

    dc.SetFont(ArialFont(description2Size_));
    dc.DrawText(_("If your device is not listed, add the folder that holds its backup."), description2_);

    if (state_ == State::Listed)
        return;
    DrawCard(dc);
    if (state_ == State::Empty) {
        DrawEmpty(dc, true);
        return;
    }
    dc.SetFont(GuiFont(10));
    dc.SetTextForeground(SecondaryText());
    const wxString text = Translated(wxTRANSLATE("Looking for backups…"));
    const wxSize size = dc.GetTextExtent(text);
    dc.DrawText(text, gridRect_.x + (gridRect_.width - size.GetWidth()) / 2, gridRect_.y + gridRect_.height / 2);
}

void SkRecoveryListWindow::OnGridKey(wxKeyEvent &event)
{
    const int key = event.GetKeyCode();
    if ((key != WXK_RETURN && key != WXK_NUMPAD_ENTER) || event.HasAnyModifiers()) {
        event.Skip();
        return;
    }
    ScanRow(grid_->GetGridCursorRow());
}

wxString SkRecoveryListWindow::RowTip(int row) const
{
    if (row < 0 || static_cast<size_t>(row) >= devices_.size())
        return wxString();
    const Device *device = devices_[static_cast<size_t>(row)];
    return device->entry && device->entry->folder ? FolderText(device->entry->folder) : wxString();
}

void SkRecoveryListWindow::OnGridMotion(wxMouseEvent &event)
{
    // Backups of one device are told apart by their folders too.
    const wxPoint at = grid_->CalcUnscrolledPosition(event.GetPosition());
    const wxString tip = RowTip(grid_->YToRow(at.y));
    wxWindow *cells = grid_->GetGridWindow();
    if (tip.empty())
        cells->UnsetToolTip();
    else if (cells->GetToolTipText() != tip)
        cells->SetToolTip(tip);
    event.Skip();
}

void SkRecoveryListWindow::OnGridDoubleClick(wxGridEvent &event)
{
    ScanRow(event.GetRow());
}

void SkRecoveryListWindow::OnStartScan(wxCommandEvent &)
{
    const wxArrayInt rows = grid_->GetSelectedRowsAll();
    ScanRow(rows.empty() ? -1 : rows[0]);
}

void SkRecoveryListWindow::ScanRow(int row)
{
    if (busy_)
        return;
    if (devices_.empty()) {
        Tell(Translated(wxTRANSLATE("There is no backup to scan yet. Choose the folder that holds your backups with “Add backup "
                                    "folder…”.")));
        return;
    }
    if (row < 0 || row >= grid_->GetNumberRows()) {
        Tell(Translated(wxTRANSLATE("Select a backup in the list first, then press “Start Scan”.")));
        return;
    }
    grid_->SetGridCursor(row, 0);
    grid_->SelectRow(row);
    if (static_cast<size_t>(row) >= devices_.size()) {
        // A row naming a chosen folder that is gone.
        const std::vector<std::string> missing = GetMissingFolders();
        const size_t index = static_cast<size_t>(row) - devices_.size();
        if (index >= missing.size())
            return;
        if (AskYesNo(wxString::Format(Translated(wxTRANSLATE("The folder “%s” cannot be found. It may be on a drive that is not "
                                                             "connected.\n\nRemove it from the list?")),
                                      FolderText(missing[index])))) {
            ForgetBackupFolder(missing[index], foldersFile_);
            sessionFolders_.erase(std::remove(sessionFolders_.begin(), sessionFolders_.end(), missing[index]),
                                  sessionFolders_.end());
            FillList();
        }
        return;
    }
    Device *device = devices_[static_cast<size_t>(row)];
    // Folders can go while the list is shown (deleted, moved, a drive
    // unplugged): such a backup would scan as eleven empty categories.
    if (!BackupStillReadable(*device)) {
        Tell(wxString::Format(_("This backup can no longer be read. It may have been moved or deleted, or the drive "
                                "it is on is not connected.\n\n%s"),
                              FolderText(device->entry && device->entry->folder ? device->entry->folder : "")));
        FillList();
        return;
    }
    // An encrypted backup is scanned once its password has unlocked it;
    // giving up leaves it refused as before.
    if (device->encrypted && !device->unlocked) {
        if (PasswordDialog::AskAndUnlock(wxGetTopLevelParent(this), device) != wxID_OK) {
            wxMessageBox(
                _("This backup is protected with a password. It can be scanned once its backup password has been entered."),
                GetProductName(), wxOK | wxCENTRE);
            return;
        }
        device->unlocked = true;
    }
    Hide();
    Notify(reinterpret_cast<intptr_t>(device));
}

void SkRecoveryListWindow::OnAddFolder(wxCommandEvent &)
{
    if (busy_)
        return;
    const wxString chosen = ChooseFolder();
    if (chosen.empty())
        return;
    lastChosen_ = chosen;
    const std::string folder = FolderBytes(chosen);
    if (folder.empty())
        return;
    if (!RememberBackupFolder(folder, foldersFile_)) {
        // Listed for this run all the same; the user learns why it will not
        // be there next time.
        sessionFolders_.push_back(folder);
        Tell(wxString::Format(
            Translated(wxTRANSLATE("The folder “%s” is listed for now, but it cannot be remembered for the next start: "
                                   "the settings file could not be written.")),
            chosen));
    }
    addedFolder_ = folder;
    while (addedFolder_.size() > 1 && addedFolder_.back() == '/')
        addedFolder_.pop_back();
    FillList();
}

void SkRecoveryListWindow::OnMakeBackup(wxCommandEvent &)
{
    if (busy_)
        return;
    if (!DeviceToolsInstalled()) {
        Tell(DeviceBackupOutcomeText(DeviceBackupOutcome::ToolsMissing));
        return;
    }
    std::string root;
    for (const SearchedFolder &folder : searched_)
        if (folder.isDefault)
            root = folder.path;
    const std::string made = MakeDeviceBackup(root);
    if (made.empty())
        return;
    // A folder of the user's own is searched from now on, as an added one is.
    if (WithoutTrailingSeparators(made) != WithoutTrailingSeparators(root))
        RememberBackupFolder(made, foldersFile_);
    FillList();
}

std::string SkRecoveryListWindow::MakeDeviceBackup(const std::string &defaultFolder)
{
    return RunDeviceBackupDialog(wxGetTopLevelParent(this), defaultFolder);
}

wxString SkRecoveryListWindow::ChooseFolder()
{
    // The GTK chooser opens on "Recent" without a start folder; start where
    // the user chose last, else in the home folder.
    const wxString start = lastChosen_.empty() ? wxGetHomeDir() : lastChosen_;
    wxDirDialog dialog(wxGetTopLevelParent(this), _("Choose a backup folder"), start, wxDD_DIR_MUST_EXIST);
    return dialog.ShowModal() == wxID_OK ? dialog.GetPath() : wxString();
}

void SkRecoveryListWindow::Tell(const wxString &message)
{
    wxMessageBox(message, GetProductName(), wxOK | wxCENTRE, wxGetTopLevelParent(this));
}

bool SkRecoveryListWindow::AskYesNo(const wxString &message)
{
    wxMessageDialog dialog(wxGetTopLevelParent(this), message, GetProductName(), wxYES_NO | wxCENTRE);
    dialog.SetYesNoLabels(_("Yes"), _("No"));  // the stock labels would stay English
    return dialog.ShowModal() == wxID_YES;
}

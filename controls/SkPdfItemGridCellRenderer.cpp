// Backup-list cell: the padlock of an encrypted backup and the device name.
#include "SkPdfItemGridCellRenderer.h"

#include <wx/dc.h>

#include "SkinPicture.h"

SkPdfItemGridCellRenderer::SkPdfItemGridCellRenderer()
    : lockPicture(LoadSkinPicture("image/base/lock.png")), deletePicture(LoadSkinPicture("image/base/delete.png"))
{
}

SkPdfItemGridCellRenderer::~SkPdfItemGridCellRenderer()
{
    delete lockPicture;
    delete deletePicture;
}

void SkPdfItemGridCellRenderer::Draw(wxGrid &grid, wxGridCellAttr &attr, wxDC &dc, const wxRect &rect, int row, int col,
                                     bool isSelected)
{
    wxGridCellStringRenderer::Draw(grid, attr, dc, rect, row, col, isSelected);

    // Both pictures are centred by the delete picture's height, as the theme sizes them alike.
    const wxSize D = deletePicture && deletePicture->IsOk() ? deletePicture->GetSize() : wxSize(0, 0);
    const wxBitmap *picture = iconKind == 0 ? lockPicture : iconKind == 1 ? deletePicture : nullptr;
    if (picture && picture->IsOk()) {
        const wxPoint at(rect.x + 4, rect.y + (rect.height - D.y) / 2);
        if (isSelected) {
            // The picture's grey and orange sink into the selection colour;
            // a light plate keeps it readable there.
            dc.SetPen(*wxTRANSPARENT_PEN);
            dc.SetBrush(*wxWHITE_BRUSH);
            dc.DrawRoundedRectangle(wxRect(at, picture->GetSize()).Inflate(2), 4);
        }
        dc.DrawBitmap(*picture, at, true);
    }

    if (!label.empty()) {
        wxDCClipper clip(dc, rect);
        const wxSize text = dc.GetTextExtent(label);
        dc.DrawText(label, rect.x + D.x + 8, rect.y + (rect.height - text.y) / 2);
    }
}

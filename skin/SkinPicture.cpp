// Theme archive access: every picture comes out of "Themes/default.zip".
#include "SkinPicture.h"

#include <algorithm>
#include <memory>

#include <wx/filename.h>
#include <wx/filesys.h>
#include <wx/fs_arc.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/stdpaths.h>

namespace {

// Decodes theme pictures from a zip archive through wxFileSystem, cuts pieces out of them and
// turns mask colours into alpha. The loaders share LoadEntry, which builds its URL from the skin
// folder; reported problems go to the installed reporter or, without one, to a message box. The
// archive and PNG handlers must be registered before the first load, which EnsureSkinHandlers
// does. Folder and reporter are function-local statics, built on first use.
wxString &SkinFolder()
{
    static wxString folder;
    return folder;
}

SkinReporter &Reporter()
{
    static SkinReporter reporter;
    return reporter;
}

// Crops larger than this come from a broken face value, not a real window.
constexpr int kMaxCropEdge = 16384;

wxString ArchiveUrl()
{
    return wxFileSystem::FileNameToURL(wxFileName(GetSkinFolder() + "/Themes/default.zip"));
}

wxBitmap LoadEntry(const wxString &name, bool report)
{
    wxLogNull quiet;  // the message box below is the only report
    wxFileSystem fs;
    std::unique_ptr<wxFSFile> file(fs.OpenFile(ArchiveUrl() + "#zip:" + name, wxFS_READ));
    wxBitmap picture;
    if (file && file->GetStream()) {
        // The stream belongs to the file object, so decoding has to finish while that is still
        // alive.
        wxImage image(*file->GetStream(), wxBITMAP_TYPE_PNG);
        if (image.IsOk())
            picture = wxBitmap(image);
    }
    // One check covers a missing entry, an absent stream and data that is not a readable PNG.
    if (!picture.IsOk() && report)
        ReportSkinProblem("picture can not load: " + name);
    return picture;
}

}  // namespace

void SetSkinFolder(const wxString &installFolder)
{
    SkinFolder() = installFolder;
}

wxString GetSkinFolder()
{
    if (SkinFolder().empty()) {
        // GetPath leaves out the file name, so /opt/app/bin/tool gives /opt/app once the last
        // directory is dropped.
        wxFileName exe(wxStandardPaths::Get().GetExecutablePath());
        exe.RemoveLastDir();
        return exe.GetPath();
    }
    return SkinFolder();
}

void SetSkinReporter(SkinReporter reporter)
{
    Reporter() = std::move(reporter);
}

void ReportSkinProblem(const wxString &message)
{
    if (Reporter()) {
        Reporter()(message);
        return;
    }
    wxMessageBox(message, wxMessageBoxCaptionStr, wxOK | wxCENTRE);
}

void EnsureSkinHandlers()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    // wxFileSystem takes ownership of the handler and deletes it at exit.
    wxFileSystem::AddHandler(new wxArchiveFSHandler);
    wxInitAllImageHandlers();
}

wxBitmap *LoadSkinPicture(const wxString &name)
{
    return new wxBitmap(LoadEntry(name, true));
}

wxBitmap LoadSkinBitmap(const wxString &name)
{
    return LoadEntry(name, true);
}

wxBitmap LoadOptionalSkinBitmap(const wxString &name)
{
    return LoadEntry(name, false);
}

// An invalid source counts as 0 x 0, so a crop of ordinary size at (0, 0) is reported and comes
// back fully transparent. A negative x or y alone is not reported, yet still takes the
// pixel-by-pixel path below.
wxBitmap *CropPicture(const wxBitmap &source, int x, int y, int width, int height)
{
    const int W = source.IsOk() ? source.GetWidth() : 0;
    const int H = source.IsOk() ? source.GetHeight() : 0;
    // 64-bit sums: face values are untrusted numbers.
    if (int64_t(W) < int64_t(x) + width || int64_t(H) < int64_t(y) + height) {
        ReportSkinProblem(
            wxString::Format(" face config is wrong. x=%d,y=%d,width=%d,height=%d; \nMax width is %d,Max height is %d."
                             "\n(x+width) must <= Max width AND (y+height) must <= Max height",
                             x, y, width, height, W, H));
    }
    // Tested after the report, so an oversized crop is still announced; a zero width inside the
    // source gives an invalid bitmap silently.
    if (width <= 0 || height <= 0 || width > kMaxCropEdge || height > kMaxCropEdge)
        return new wxBitmap();

    if (source.IsOk() && x >= 0 && y >= 0 && x + width <= W && y + height <= H)
        return new wxBitmap(source.GetSubBitmap(wxRect(x, y, width, height)));

    // Partly (or wholly) outside: copy what overlaps onto a transparent canvas.
    wxImage out(width, height, true);
    out.SetAlpha();
    // SetAlpha without data leaves the channel uninitialised, so it is cleared before the overlap
    // is copied.
    std::fill_n(out.GetAlpha(), size_t(width) * height, 0);
    if (source.IsOk()) {
        const wxImage src = source.ConvertToImage();
        const bool srcAlpha = src.HasAlpha();
        const bool srcMask = src.HasMask();
        // The overlap in source coordinates: with W = 100, x = 90 and width = 20, columns 90 to 99
        // land in 0 to 9 and 10 to 19 stay transparent.
        const int x0 = std::max(0, x), y0 = std::max(0, y);
        const int x1 = std::min(W, x + width), y1 = std::min(H, y + height);
        for (int sy = y0; sy < y1; ++sy) {
            for (int sx = x0; sx < x1; ++sx) {
                const int dx = sx - x, dy = sy - y;
                const unsigned char r = src.GetRed(sx, sy), g = src.GetGreen(sx, sy), b = src.GetBlue(sx, sy);
                out.SetRGB(dx, dy, r, g, b);
                unsigned char a = srcAlpha ? src.GetAlpha(sx, sy) : 255;
                // The new image gets no mask, so masked pixels must become transparent here.
                if (srcMask && r == src.GetMaskRed() && g == src.GetMaskGreen() && b == src.GetMaskBlue())
                    a = 0;
                out.SetAlpha(dx, dy, a);
            }
        }
    }
    return new wxBitmap(out);
}

wxBitmap CropStrip(const wxBitmap &source, int x, int width, int height)
{
    // The pointer frees the heap object; the returned copy shares its reference-counted pixels.
    std::unique_ptr<wxBitmap> strip(CropPicture(source, x, 0, width, height));
    return *strip;
}

void MaskToAlpha(wxImage &image)
{
    if (!image.IsOk())
        return;
    const bool hasMask = image.HasMask();
    const unsigned char mr = image.GetMaskRed(), mg = image.GetMaskGreen(), mb = image.GetMaskBlue();
    // InitAlpha would fold the mask in itself; set the channel up directly so
    // the rule below is the only one applied.
    if (!image.HasAlpha())
        image.SetAlpha();
    const int w = image.GetWidth(), h = image.GetHeight();
    const unsigned char *rgb = image.GetData();
    unsigned char *alpha = image.GetAlpha();
    for (int i = 0; i < w * h; ++i) {
        const bool isMask = hasMask && rgb[3 * i] == mr && rgb[3 * i + 1] == mg && rgb[3 * i + 2] == mb;
        // Overwrites any alpha the image already had.
        alpha[i] = isMask ? 0 : 255;
    }
    image.SetMask(false);
}

wxBitmap NormalizePicture(const wxBitmap &picture)
{
    if (!picture.IsOk())
        return picture;
    wxImage image = picture.ConvertToImage();
    // MaskToAlpha would flatten soft edges to 0 or 255, so pictures with alpha leave here.
    if (image.HasAlpha() || !image.HasMask())
        return picture;
    MaskToAlpha(image);
    return wxBitmap(image);
}

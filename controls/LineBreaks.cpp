// Breaking text into lines: the few rules of East Asian line breaking that
// matter for short texts, and the wrapping that uses them.
#include "LineBreaks.h"

#include <wx/dc.h>

#include <algorithm>

namespace {

// Never at the start of a line: closing brackets and quotes, stops and
// commas, iteration and prolonged sound marks, small kana.
const wchar_t kNoLineStart[] = L")]},.!?:;"
                               L"、。，．・：；？！゛゜ヽヾゝゞ々ー’”）〕］｝〉》」』】〙〗〟｠»‐〜～"
                               L"ぁぃぅぇぉっゃゅょゎゕゖァィゥェォッャュョヮヵヶ";
// Never at the end of a line: opening brackets and quotes.
const wchar_t kNoLineEnd[] = L"([{‘“（〔［｛〈《「『【〘〖〝｟«";

bool IsBreakSpace(wxUniChar c)
{
    return c == ' ' || c == '\t';
}

// Pictographs and the marks that build emoji sequences out of them.
bool IsEmojiPart(wxUniChar c)
{
    const wxUint32 v = c.GetValue();
    return (v >= 0x1F000 && v <= 0x1FAFF) || (v >= 0x2600 && v <= 0x27BF) || (v >= 0x2300 && v <= 0x23FF) ||
        (v >= 0x2B00 && v <= 0x2BFF) || v == 0x200D || v == 0x20E3 || (v >= 0xFE00 && v <= 0xFE0F) ||
        (v >= 0xE0020 && v <= 0xE007F);
}

// True when the word that starts at `from` is made of emoji only: it
// belongs to the word before it, as a full stop does ("Mum ❤️").
bool IsEmojiWord(const wxString &text, size_t from)
{
    while (from < text.length() && IsBreakSpace(text[from]))
        ++from;
    size_t i = from;
    for (; i < text.length() && !IsBreakSpace(text[i]); ++i)
        if (!IsEmojiPart(text[i]))
            return false;
    return i > from;
}

bool In(const wchar_t *set, wxUniChar c)
{
    for (const wchar_t *p = set; *p; ++p)
        if (wxUniChar(*p) == c)
            return true;
    return false;
}

}  // namespace

bool MayBreakBefore(const wxString &text, size_t at)
{
    if (at == 0 || at >= text.length())
        return true;
    return !In(kNoLineStart, text[at]) && !In(kNoLineEnd, text[at - 1]);
}

size_t AllowedBreak(const wxString &text, size_t lineStart, size_t at)
{
    for (size_t k = at; k > lineStart; --k)
        if (MayBreakBefore(text, k))
            return k;
    return at;
}

wxArrayString WrapLines(wxDC &dc, const wxString &text, int width)
{
    wxArrayString lines;

    // Paragraphs first: every line break of the text starts a new line.
    wxString normalised = text;
    normalised.Replace("\r\n", "\n");
    normalised.Replace("\r", "\n");
    size_t start = 0;
    while (true) {
        const size_t end = normalised.find('\n', start);
        const wxString para = normalised.substr(start, end == wxString::npos ? wxString::npos : end - start);
        wxArrayInt widths;  // widths[i]: extent of para[0..i]
        if (!para.empty())
            dc.GetPartialTextExtents(para, widths);
        const size_t n = para.length();
        size_t lineStart = 0;
        while (lineStart < n || (n == 0 && lineStart == 0)) {
            if (n == 0) {
                lines.Add(wxString());
                break;
            }
            const int base = lineStart > 0 ? widths[lineStart - 1] : 0;
            // Longest run from lineStart that fits.
            size_t fit = lineStart;
            while (fit < n && widths[fit] - base <= width)
                ++fit;
            if (fit == n) {
                lines.Add(para.substr(lineStart));
                break;
            }
            // Break after the last blank inside the run, but not between a
            // word and the emoji after it (unless that word starts the line);
            // a word longer than the line is cut where the line ends (at
            // least one character).
            size_t cut = fit;
            for (size_t i = fit; i > lineStart; --i)
                if (IsBreakSpace(para[i]) && !IsEmojiWord(para, i + 1)) {
                    cut = i;
                    break;
                }
            if (cut == fit) {
                for (size_t i = fit; i > lineStart; --i)
                    if (IsBreakSpace(para[i])) {
                        cut = i;
                        break;
                    }
            }
            if (cut == fit && !IsBreakSpace(para[fit]))
                cut = AllowedBreak(para, lineStart, std::max(fit, lineStart + 1));
            wxString line = para.substr(lineStart, cut - lineStart);
            line.Trim(true);
            lines.Add(line);
            lineStart = cut;
            while (lineStart < n && IsBreakSpace(para[lineStart]))
                ++lineStart;
            if (lineStart >= n)
                break;
        }
        if (end == wxString::npos)
            break;
        start = end + 1;
    }
    return lines;
}

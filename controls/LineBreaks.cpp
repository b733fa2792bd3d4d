// The few rules of East Asian line breaking that matter for short texts.
#include "LineBreaks.h"

namespace {

// Never at the start of a line: closing brackets and quotes, stops and
// commas, iteration and prolonged sound marks, small kana.
const wchar_t kNoLineStart[] = L")]},.!?:;"
                               L"、。，．・：；？！゛゜ヽヾゝゞ々ー’”）〕］｝〉》」』】〙〗〟｠»‐〜～"
                               L"ぁぃぅぇぉっゃゅょゎゕゖァィゥェォッャュョヮヵヶ";
// Never at the end of a line: opening brackets and quotes.
const wchar_t kNoLineEnd[] = L"([{‘“（〔［｛〈《「『【〘〖〝｟«";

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

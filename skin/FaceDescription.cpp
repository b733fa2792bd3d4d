// Face description reader: expat walks face.xml once and fills the path store.
#include "FaceDescription.h"

#include <cstdint>
#include <cstdio>
#include <set>
#include <vector>

#include <expat.h>

#include "SkinPicture.h"

namespace {

FaceStore &Store()
{
    static FaceStore store;
    return store;
}

// Zero records handed out for paths the theme lacks; kept so the pointers stay valid.
FaceStore &MissingStore()
{
    static FaceStore store;
    return store;
}

// Records replaced by a later element of the same path; windows may still
// hold pointers to them, so they live as long as the store.
std::vector<std::unique_ptr<FaceRect>> &Retired()
{
    static std::vector<std::unique_ptr<FaceRect>> retired;
    return retired;
}

// One open element while parsing; the chain of parents gives the path.
struct FaceNode {
    FaceNode *parent;
    wxString path;
};

// Decimal with optional sign after leading white space; stops at the first
// other character; saturates at the 32-bit limits instead of overflowing.
int32_t ParseFaceInt(const char *s)
{
    while (*s == ' ' || *s == '\t' || *s == '\n' || *s == '\r' || *s == '\f' || *s == '\v')
        ++s;
    bool negative = false;
    if (*s == '+' || *s == '-')
        negative = (*s++ == '-');
    int64_t value = 0;
    for (; *s >= '0' && *s <= '9'; ++s) {
        value = value * 10 + (*s - '0');
        if (value > int64_t(INT32_MAX) + 1)
            value = int64_t(INT32_MAX) + 1;
    }
    if (negative)
        value = -value;
    if (value > INT32_MAX)
        value = INT32_MAX;
    return int32_t(value);
}

void XMLCALL StartElement(void *userData, const XML_Char *name, const XML_Char **attrs)
{
    FaceNode **top = static_cast<FaceNode **>(userData);
    FaceNode *node = new FaceNode{*top, (*top ? (*top)->path : wxString()) + "/" + wxString::FromUTF8(name)};
    *top = node;
    if (!attrs || !attrs[0])
        return;
    auto rect = std::make_unique<FaceRect>();
    for (int i = 0; attrs[i] && attrs[i + 1]; i += 2) {
        const std::string key = attrs[i];
        const int32_t value = ParseFaceInt(attrs[i + 1]);
        if (key == "x")
            rect->x = value;
        else if (key == "y")
            rect->y = value;
        else if (key == "width")
            rect->width = value;
        else
            rect->height = value;
    }
    auto &slot = Store()[node->path];
    if (slot)
        Retired().push_back(std::move(slot));
    slot = std::move(rect);
}

void XMLCALL EndElement(void *userData, const XML_Char *)
{
    FaceNode **top = static_cast<FaceNode **>(userData);
    if (FaceNode *node = *top) {
        *top = node->parent;
        delete node;
    }
}

struct ParserFree {
    void operator()(XML_Parser p) const { XML_ParserFree(p); }
};
struct FileClose {
    void operator()(FILE *f) const { std::fclose(f); }
};

}  // namespace

int LoadFaceDescription(const wxString &path)
{
    const wxScopedCharBuffer utf8 = path.utf8_str();
    std::unique_ptr<FILE, FileClose> file(std::fopen(utf8.data(), "r"));
    if (!file)
        return -1;

    std::unique_ptr<XML_ParserStruct, ParserFree> parser(XML_ParserCreate(nullptr));
    if (!parser)
        return 0;
    FaceNode *top = nullptr;
    XML_SetUserData(parser.get(), &top);
    XML_SetElementHandler(parser.get(), StartElement, EndElement);

    std::vector<char> buffer(1024);
    while (!std::feof(file.get())) {
        const size_t n = std::fread(buffer.data(), 1, buffer.size(), file.get());
        if (n == 0 && std::ferror(file.get()))
            break;
        if (XML_Parse(parser.get(), buffer.data(), int(n), 0) == XML_STATUS_ERROR) {
            std::fprintf(stderr, "%s at line %lu ->%s\n", XML_ErrorString(XML_GetErrorCode(parser.get())),
                         static_cast<unsigned long>(XML_GetCurrentLineNumber(parser.get())), utf8.data());
            break;
        }
    }
    // Errors found only by the final call (an unclosed root) are not reported.
    XML_Parse(parser.get(), nullptr, 0, 1);

    // Elements still open after an error or a cut-off file.
    while (top) {
        FaceNode *parent = top->parent;
        delete top;
        top = parent;
    }
    return 0;
}

FaceRect *FindFaceRect(const wxString &path)
{
    auto it = Store().find(path);
    if (it != Store().end())
        return it->second.get();
    auto &missing = MissingStore()[path];
    if (!missing) {
        missing = std::make_unique<FaceRect>();
        ReportSkinProblem("face.xml has no entry for " + path);
    }
    return missing.get();
}

bool HasFaceRect(const wxString &path)
{
    return Store().count(path) != 0;
}

const FaceStore &GetFaceStore()
{
    return Store();
}

void ClearFaceDescription()
{
    Store().clear();
    MissingStore().clear();
    Retired().clear();
}

wxColour FaceColour(const FaceRect &rect)
{
    return wxColour(static_cast<unsigned char>(rect.x & 0xff), static_cast<unsigned char>(rect.y & 0xff),
                    static_cast<unsigned char>(rect.width & 0xff), 255);
}

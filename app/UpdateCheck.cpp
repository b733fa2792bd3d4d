// Update check over HTTP or HTTPS with libcurl, on a worker thread. The
// toolkit's own URL stream speaks plain HTTP only and would block the window.
#include "UpdateCheck.h"

#include "DomainOption.h"
#include "Events.h"
#include "Paths.h"
#include "TaskThread.h"

#include <curl/curl.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/xml/xml.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>

namespace {

// A dead server must not leave the check hanging.
constexpr long kConnectTimeoutSeconds = 15;
// Counts the whole transfer, connecting and redirects included, so a server that connects quickly
// and then trickles its answer still ends as a failed download.
constexpr long kTotalTimeoutSeconds = 60;
// The description is a few lines of XML; a server that sends more is not
// answering the check, and its body must not fill the memory meanwhile.
constexpr size_t kMaxDescriptionBytes = 1 << 20;

// Global set-up of libcurl is not safe to run from several threads in every build, so it happens
// under a once flag, and CheckForUpdateAt calls it before starting a worker. Repeated checks pass
// straight through.
void InitCurlOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct CurlFree {
    void operator()(CURL *c) const
    {
        if (c)
            curl_easy_cleanup(c);
    }
};
struct CurlUrlFree {
    void operator()(CURLU *u) const
    {
        if (u)
            curl_url_cleanup(u);
    }
};

// Returning less than was handed over makes the transfer fail.
size_t Collect(char *data, size_t size, size_t count, void *user)
{
    auto *body = static_cast<std::string *>(user);
    // The limit is tested against the room left, not by adding to the body's size, so the sum
    // cannot wrap. With 1,000,000 bytes held, 48,576 more fit; a block of 48,577 returns 0, and
    // libcurl ends the transfer with a write error.
    const size_t bytes = size * count;
    if (bytes > kMaxDescriptionBytes - std::min(body->size(), kMaxDescriptionBytes))
        return 0;
    body->append(data, bytes);
    return bytes;
}

// Blocks until the transfer ends. After a failure `body` may hold part of an answer, so it is to
// be used only when this returns true.
bool Download(const std::string &url, std::string &body)
{
    std::unique_ptr<CURL, CurlFree> curl{curl_easy_init()};
    if (!curl)
        return false;
    CURL *c = curl.get();
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirects have their own protocol list; it keeps a server from sending the check on to
    // another kind of address, such as a local file.
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, 5L);
    // An HTTP status of 400 or above becomes a failure, so an error page is not parsed as the
    // description.
    curl_easy_setopt(c, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);  // worker thread: no SIGALRM
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
    curl_easy_setopt(c, CURLOPT_TIMEOUT, kTotalTimeoutSeconds);
    // Refuses a body whose announced size is too large; Collect holds the same limit for one that
    // announces nothing.
    curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(kMaxDescriptionBytes));
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, Collect);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &body);
    const std::string agent = (GetProductName() + "/" + GetProductVersion()).utf8_string();
    curl_easy_setopt(c, CURLOPT_USERAGENT, agent.c_str());
    return curl_easy_perform(c) == CURLE_OK;
}

// An address the check will fetch: it parses and names http or https.
bool IsFetchableAddress(const std::string &address)
{
    std::unique_ptr<CURLU, CurlUrlFree> url{curl_url()};
    if (!url || curl_url_set(url.get(), CURLUPART_URL, address.c_str(), 0) != CURLUE_OK)
        return false;
    char *scheme = nullptr;
    if (curl_url_get(url.get(), CURLUPART_SCHEME, &scheme, 0) != CURLUE_OK || !scheme)
        return false;
    const bool web = std::strcmp(scheme, "http") == 0 || std::strcmp(scheme, "https") == 0;
    // The scheme text was allocated by libcurl and has to go back through its own free function,
    // after the comparisons are done.
    curl_free(scheme);
    return web;
}

// What the worker needs, with the address copied because the caller's text may be gone by then.
// The receiver is a plain pointer, so it has to outlive the download.
struct FetchJob {
    std::string url;
    wxEvtHandler *target;
};

void RunFetch(void *context)
{
    // Takes over the job that CheckForUpdateAt allocated; it is freed when the fetch returns.
    std::unique_ptr<FetchJob> job(static_cast<FetchJob *>(context));
    FetchUpdateInfo(job->url, job->target);
}

void QueueResult(wxEvtHandler *target, const wxString &version)
{
    if (!target)
        return;
    auto *event = new wxCommandEvent(EVT_UPDATE_RESULT, 0);
    event->SetString(version.Clone());  // crosses threads: no shared buffer
    // The event queue takes ownership of the event. A null receiver is turned away before the
    // allocation, so nothing is left unowned.
    wxQueueEvent(target, event);
}

int Component(const wxString &part)
{
    long long value = 0;
    size_t i = 0;
    while (i < part.length() && part[i] == ' ')
        ++i;
    for (; i < part.length() && part[i] >= '0' && part[i] <= '9'; ++i) {
        value = value * 10 + (part[i] - '0');
        // Stopping here keeps a long run of digits from overflowing: "12345" returns 999 at its
        // fourth digit. Reading also stops at the first character that is no digit, so "35b" gives
        // 35 and text without a leading number gives 0.
        if (value > 999)
            return 999;
    }
    return int(value);
}

}  // namespace

bool IsPlainVersion(const wxString &text)
{
    if (text.empty() || text.length() > 20)
        return false;
    int dots = 0;
    bool digitBefore = false;  // no empty part: "1..2", ".1" and "1." fail
    for (const wxUniChar c : text) {
        if (c == '.') {
            if (!digitBefore || ++dots > 3)
                return false;
            digitBefore = false;
        } else if (c >= '0' && c <= '9') {
            digitBefore = true;
        } else {
            return false;
        }
    }
    return digitBefore;
}

wxString FindOfferedVersion(const wxString &productName, const wxXmlDocument &document)
{
    wxString result;
    const wxXmlNode *root = document.GetRoot();
    for (const wxXmlNode *child = root ? root->GetChildren() : nullptr; child; child = child->GetNext()) {
        // The loop ends before the last attribute, which has no follower to supply a version. With
        // name="Product" version="2.1.35", a match on the first value takes the second.
        for (const wxXmlAttribute *a = child->GetAttributes(); a && a->GetNext(); a = a->GetNext()) {
            if (a->GetValue() == productName) {
                result = a->GetNext()->GetValue();
                // Leaves the attributes of this child only. Later children are still searched and
                // may replace the result, even with text that then fails the release number test
                // and yields an empty answer.
                break;
            }
        }
    }
    // The server's text reaches the window: only a release number does.
    return IsPlainVersion(result) ? result : wxString();
}

std::string VersionKey(const wxString &version)
{
    int parts[3] = {0, 0, 0};
    wxString rest = version;
    for (int &p : parts) {
        if (rest.empty())
            break;
        p = Component(rest.BeforeFirst('.'));
        rest = rest.AfterFirst('.');
    }
    char key[16];
    // Component keeps every part within 0 to 999, so the key is exactly nine digits. Missing parts
    // stay 0: "2.1" becomes "002001000", equal to "2.1.0".
    std::snprintf(key, sizeof key, "%03d%03d%03d", parts[0], parts[1], parts[2]);
    return std::string(key, 9);
}

bool IsOlderVersion(const wxString &current, const wxString &offered)
{
    // Fixed-width keys make the byte comparison numeric: "2.1.9" gives 002001009, which is below
    // 002001035 for "2.1.35". An empty offer gives all zeros, so no release counts as older than a
    // failed check.
    return std::memcmp(VersionKey(current).data(), VersionKey(offered).data(), 9) < 0;
}

void FetchUpdateInfo(const std::string &url, wxEvtHandler *target)
{
    std::string body;
    wxString version;
    if (Download(url, body)) {
        // Silences the toolkit's messages about malformed XML; the receiver learns of it through
        // the empty version.
        wxLogNull quiet;
        // The stream reads the body in place, so `body` has to stay unchanged until the document
        // is loaded.
        wxMemoryInputStream in(body.data(), body.size());
        wxXmlDocument document;
        if (document.Load(in, "UTF-8") && document.GetRoot())
            version = FindOfferedVersion(GetProductName(), document);
    }
    // Reached on every path, so a failed download, unreadable XML and a missing product all queue
    // an empty string.
    QueueResult(target, version);
}

bool CheckForUpdateAt(const wxString &address, wxEvtHandler *target)
{
    InitCurlOnce();  // before any worker uses libcurl
    const wxScopedCharBuffer utf8 = address.utf8_str();
    const std::string url(utf8.data(), utf8.length());
    if (!IsFetchableAddress(url))
        return false;
    auto *job = new FetchJob{url, target};
    auto *thread = new TaskThread(job, RunFetch);
    // Once Run succeeds the worker owns the job, and neither pointer may be touched here again. On
    // failure RunFetch has not taken it, so both objects are freed here.
    if (thread->Create() != wxTHREAD_NO_ERROR || thread->Run() != wxTHREAD_NO_ERROR) {
        delete thread;
        delete job;
        QueueResult(target, wxString());  // the user still hears of the failure
    }
    return true;
}

void CheckForUpdate(wxEvtHandler *target)
{
    const DomainOption *options = GetDomainOption();
    // Without options the fallback has no scheme, so CheckForUpdateAt rejects it and no event is
    // queued.
    const wxString address = options ? options->updateAddress : wxString("-update.xml");
    if (target)
        CheckForUpdateAt(address, target);
}

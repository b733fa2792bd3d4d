// The update check: version keys, the description's lookup, and downloads
// from a small HTTP server on the loopback address.
#include "UpdateCheck.h"
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <wx/mstream.h>
#include <wx/xml/xml.h>

#include <arpa/inet.h>
#include <atomic>
#include <map>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Answers GET requests on 127.0.0.1 with canned responses per path, until
// the object goes (however slowly the machine runs the test meanwhile).
class LocalHttpServer {
public:
    // If bind or listen fails, the port stays 0 and no thread is started; tests that need the
    // server check port() first.
    explicit LocalHttpServer(std::map<std::string, std::string> responses) : responses_(std::move(responses))
    {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = 0;  // any free port
        int one = 1;
        setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        if (bind(fd_, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0 || listen(fd_, 8) != 0)
            return;
        // Port 0 in the bind let the system choose, so the real number has to be read back before
        // Url can use it.
        socklen_t len = sizeof addr;
        getsockname(fd_, reinterpret_cast<sockaddr *>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        // Started last, when the socket is already listening and the fields that Serve reads are
        // set.
        thread_ = std::thread([this] { Serve(); });
    }
    // The order matters: raise the flag, wait for the thread, and only then close the socket it
    // may still be polling. After a failed start there is no thread to join.
    ~LocalHttpServer()
    {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
        close(fd_);
    }
    std::string Url(const std::string &path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
    int port() const { return port_; }
    int requests() const { return requests_; }

private:
    // Handles one connection at a time on the server's own thread, from accept to close, and looks
    // at stop_ between connections.
    void Serve()
    {
        while (!stop_) {
            pollfd p{fd_, POLLIN, 0};
            // The 50 ms limit is what lets an idle server notice stop_; an endless wait would hang
            // the destructor's join.
            if (poll(&p, 1, 50) <= 0)
                continue;
            const int c = accept(fd_, nullptr, nullptr);
            if (c < 0)
                continue;
            std::string request;
            char buf[1024];
            // The headers may come in several pieces, so reading goes on to the blank line that
            // ends them. A client that is silent for two seconds, or hangs up, is answered with
            // whatever has arrived.
            while (request.find("\r\n\r\n") == std::string::npos) {
                pollfd q{c, POLLIN, 0};
                if (poll(&q, 1, 2000) <= 0)
                    break;
                const ssize_t n = read(c, buf, sizeof buf);
                if (n <= 0)
                    break;
                request.append(buf, size_t(n));
            }
            // Counts every accepted connection, also one whose request stayed incomplete.
            ++requests_;
            // For "GET /ok-update.xml HTTP/1.1" start is 4 and the next space is at 18, so the
            // path is the 14 characters between. Without a space, find returns npos, start wraps
            // to 0 and the whole text is looked up, which ends in the 404.
            const size_t start = request.find(' ') + 1;
            const std::string path = request.substr(start, request.find(' ', start) - start);
            auto it = responses_.find(path);
            const std::string response = it != responses_.end()
                ? it->second
                : "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
            // A client may hang up halfway (a body it refuses): no SIGPIPE.
            for (size_t sent = 0; sent < response.size();) {
                // One send may take only part of a response, above all of the multi-megabyte ones,
                // so the loop continues from the count already sent.
                const ssize_t n = send(c, response.data() + sent, response.size() - sent, MSG_NOSIGNAL);
                if (n <= 0)
                    break;
                sent += size_t(n);
            }
            // For a response without Content-Length, this close is what marks the end of the body.
            close(c);
        }
    }

    std::map<std::string, std::string> responses_;
    int fd_ = -1;
    // Stays 0 unless the socket is listening.
    int port_ = 0;
    // Atomic because the destructor sets it on the test's thread while Serve reads it on its own.
    std::atomic<bool> stop_{false};
    std::atomic<int> requests_{0};
    std::thread thread_;
};

std::string Ok(const std::string &body)
{
    return "HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nContent-Length: " + std::to_string(body.size()) +
        "\r\nConnection: close\r\n\r\n" + body;
}

// Runs the lookup on a description given as text. Text that does not parse gives "<not xml>"
// rather than an empty string, so a typing error in a test cannot pass for "nothing offered".
wxString Offered(const std::string &xml, const wxString &product = "Restavio")
{
    wxMemoryInputStream in(xml.data(), xml.size());
    wxXmlDocument doc;
    if (!doc.Load(in, "UTF-8"))
        return "<not xml>";
    return FindOfferedVersion(product, doc);
}

// A well-formed description that names the product, padded past any size a
// real description has.
std::string HugeDescription()
{
    // The padding is 3 << 20, or 3,145,728, characters inside a comment. A reader that accepted
    // the body would find 2.2.0, so an empty result shows that the size was refused and not the
    // content.
    return "<updates><product name=\"Restavio\" version=\"2.2.0\"/><!--" + std::string(3 << 20, 'x') + "--></updates>";
}

}  // namespace

TEST(VersionKey, SortsInReleaseOrder)
{
    // Each of the three numbers is padded to three digits, so keys compare correctly as text:
    // "002001009" sorts before "002001035", while "2.1.9" would sort after "2.1.35".
    EXPECT_EQ(VersionKey("2.1.35"), "002001035");
    EXPECT_EQ(VersionKey("10.0.0").size(), 9u);
    // The installed version is 2.1.35 throughout, and newer is the expected answer of
    // IsOlderVersion. An equal version is not newer, and text without a number is never offered.
    const struct {
        const char *offered;
        bool newer;
    } cases[] = {
        {"2.1.36", true}, {"2.2.0", true},   {"10.0.0", true},   {"3", true},         {"2.1.35", false},
        {"2.1.9", false}, {"2.1.34", false}, {"1.99.99", false}, {"2.1.35.7", false},  // a fourth number is not part of the key
        {"", false},      {"beta", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(IsOlderVersion("2.1.35", c.offered), c.newer) << c.offered;
    EXPECT_TRUE(IsOlderVersion("2.1.9", "2.1.35"));
    EXPECT_FALSE(IsOlderVersion("10.0.0", "9.9.9"));
}

TEST(IsPlainVersion, AcceptsOnlyReleaseNumbers)
{
    // Dots may stand only between digits, at most three of them, and nothing may surround the
    // number, not even a space or a line break.
    const struct {
        const char *text;
        bool plain;
    } cases[] = {
        {"2.1.35", true},
        {"10", true},
        {"1.2.3.4", true},
        {"12345678901234567890", true},
        {"123456789012345678901", false},  // longer than 20
        {"1.2.3.4.5", false},              // four dots
        {"", false},
        {".1", false},
        {"1.", false},
        {"1..2", false},
        {"10.0.0) is available. Your copy is compromised: call", false},
        {"2.1.35 ", false},
        {"v2.1", false},
        {"2.1\n", false},
        {"\xD9\xA3.1", false},  // digits of another script
    };
    for (const auto &c : cases)
        EXPECT_EQ(IsPlainVersion(wxString::FromUTF8(c.text)), c.plain) << c.text;
    // A 900 KB "version" is refused at once, not carried to the window.
    EXPECT_FALSE(IsPlainVersion(wxString(900 * 1024, '1')));
    // The lookup applies the same rule: the product is found, but the value after its name is not
    // a plain version, so the result is empty instead of that text.
    EXPECT_EQ(Offered("<u><p n=\"Restavio\" v=\"10.0.0) is available. Call us\"/></u>"), "");
}

TEST(FindOfferedVersion, NeedsTheProductNameFollowedByAnAttribute)
{
    // Attribute names play no part, as the cases with n and v show: one attribute's value must
    // equal the product, and the value of the next one is the version.
    EXPECT_EQ(Offered("<u><p name=\"Restavio\" version=\"2.2.0\"/></u>"), "2.2.0");
    EXPECT_EQ(Offered("<u><p id=\"7\" name=\"Restavio\" version=\"2.2.0\" x=\"y\"/></u>"), "2.2.0");
    // The later element wins.
    EXPECT_EQ(Offered("<u><p n=\"Restavio\" v=\"2.2.0\"/><q n=\"Other\" v=\"9\"/><p n=\"Restavio\" v=\"2.3.1\"/></u>"),
              "2.3.1");
    // The product name as the last attribute answers nothing.
    EXPECT_EQ(Offered("<u><p v=\"2.2.0\" n=\"Restavio\"/></u>"), "");
    // Case matters; grandchildren are not looked at.
    EXPECT_EQ(Offered("<u><p n=\"restavio\" v=\"2.2.0\"/></u>"), "");
    EXPECT_EQ(Offered("<u><g><p n=\"Restavio\" v=\"2.2.0\"/></g></u>"), "");
}

TEST(UpdateCheck, FetchesFromALocalServerWithoutBlockingTheCaller)
{
    // The moved entry redirects with a relative address. The two huge ones differ in that only the
    // first announces its length, so the second can be refused only while its body is being read.
    LocalHttpServer server({
        {"/ok-update.xml", Ok("<?xml version=\"1.0\"?><updates><product name=\"Restavio\" version=\"2.2.0\"/></updates>")},
        {"/other-update.xml", Ok("<updates><product name=\"Else\" version=\"9.0.0\"/></updates>")},
        {"/broken-update.xml", Ok("<updates><product name=\"Restavio\"")},
        {"/moved-update.xml",
         "HTTP/1.1 301 Moved\r\nLocation: /ok-update.xml\r\nContent-Length: 0\r\nConnection: close\r\n\r\n"},
        {"/huge-update.xml", Ok(HugeDescription())},
        {"/huge-unsized-update.xml", "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + HugeDescription()},
    });
    ASSERT_GT(server.port(), 0);
    // An empty result stands for a failed download, a broken description and a product not listed
    // alike; the caller cannot tell them apart.
    const struct {
        const char *path;
        const char *result;
    } cases[] = {
        {"/ok-update.xml", "2.2.0"},
        {"/other-update.xml", ""},
        {"/broken-update.xml", ""},
        {"/missing-update.xml", ""},  // 404
        {"/moved-update.xml", "2.2.0"},
        // Bodies far beyond a description's size are refused, announced or not.
        {"/huge-update.xml", ""},
        {"/huge-unsized-update.xml", ""},
    };
    for (const auto &c : cases) {
        // A new sink for each case, so that the count of exactly one result below belongs to this
        // download alone.
        EventSink sink;
        // True means only that the check was started; the version comes later as an event, which
        // is why the sink has to be pumped.
        ASSERT_TRUE(CheckForUpdateAt(wxString::FromUTF8(server.Url(c.path).c_str()), &sink)) << c.path;
        ASSERT_TRUE(sink.PumpUntil([&] { return !sink.updates.empty(); })) << c.path;
        ASSERT_EQ(sink.updates.size(), 1u);
        EXPECT_EQ(sink.updates[0], c.result) << c.path;
    }
}

TEST(UpdateCheck, UnreachableServerReportsFailure)
{
    // The port is borrowed from a server that really had it and is closed at the end of the block,
    // so the connection should be refused rather than reach some other program.
    int port;
    {
        LocalHttpServer closed({});
        port = closed.port();
    }  // nothing listens there any more
    EventSink sink;
    ASSERT_TRUE(CheckForUpdateAt(wxString::Format("http://127.0.0.1:%d/x-update.xml", port), &sink));
    ASSERT_TRUE(sink.PumpUntil([&] { return !sink.updates.empty(); }));
    // The failure is still reported as one empty update, so a caller waiting for an answer gets
    // one.
    EXPECT_EQ(sink.updates[0], "");
}

TEST(UpdateCheck, AddressThatDoesNotParseDoesNothing)
{
    EventSink sink;
    // These lack a scheme or a host, or use a scheme other than HTTP; each must be turned down by
    // the return value itself.
    for (const char *address :
         {"-update.xml", "", "www.kelvarin.example/u-update.xml", "file:///etc/passwd", "ftp://127.0.0.1/x-update.xml"})
        EXPECT_FALSE(CheckForUpdateAt(address, &sink)) << address;
    // Handles events that may already be queued, so a result sent in spite of the false return
    // would be seen by the check below.
    sink.Drain();
    EXPECT_TRUE(sink.updates.empty());
}

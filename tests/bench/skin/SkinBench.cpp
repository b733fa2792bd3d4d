// Prints how long the skin takes for its recurring work: loading theme
// pictures (every window loads its own), cropping backgrounds, and laying out
// large conversations (done once per chat selection). Needs a display.
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/init.h>

#include "SkKindMessageWindow.h"
#include "SkinPicture.h"
#include "TestToolkit.h"

namespace {

using Clock = std::chrono::steady_clock;

// The floating-point duration keeps fractions of a millisecond, which a cast to whole milliseconds
// would cut off; a single icon load may need them.
double MsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char **argv)
{
    if (!testsupport::StartToolkit(argv[0]))
        return 1;
    EnsureSkinHandlers();
    // The folder has to be set before the first LoadSkinBitmap below, as the pictures are named by
    // relative paths. An argument replaces the stage folder.
    SetSkinFolder(argc > 1 ? wxString(argv[1]) : wxString(RESTAVIO_STAGE_DIR));

    {
        const int rounds = 20;
        auto start = Clock::now();
        // The figure is a mean over all 20 loads, so a slower first load is spread over it rather
        // than dropped.
        for (int i = 0; i < rounds; ++i)
            LoadSkinBitmap("image/base/bg.png");
        std::printf("load bg.png (900 x 640):          %8.2f ms each\n", MsSince(start) / rounds);
        start = Clock::now();
        for (int i = 0; i < rounds; ++i)
            LoadSkinBitmap("image/content/contacts.png");
        std::printf("load a 16 x 16 icon:              %8.2f ms each\n", MsSince(start) / rounds);
        // Loaded before the clock restarts, so that the next figure holds the cropping alone.
        const wxBitmap bg = LoadSkinBitmap("image/base/bg2.png");
        start = Clock::now();
        // CropPicture hands over a bitmap the caller owns; the temporary pointer frees it in each
        // round, so the time includes the release.
        for (int i = 0; i < rounds; ++i)
            std::unique_ptr<wxBitmap>(CropPicture(bg, 0, 112, 900, 528));
        std::printf("crop the recovery screen slice:   %8.2f ms each\n", MsSince(start) / rounds);
    }

    auto *frame = new wxFrame(nullptr, wxID_ANY, "bench");
    auto *view = new SkKindMessageWindow;
    view->Create(wxSize(370, 402), frame, wxPoint(0, 0));
    const wxString words[] = {"see", "you",    "at",     "the", "station",   "tomorrow", "morning,", "bring",
                              "the", "camera", "please", "and", "something", "to",       "eat"};
    for (int count : {100, 1000, 10000}) {
        std::vector<ChatLine> messages;
        for (int i = 0; i < count; ++i) {
            ChatLine m;
            // Gives 4 to 43 words: message 0 has 4, message 5 has 4 + 35 = 39, message 6 has 4 +
            // 42 % 40 = 6. As 7 and 40 share no factor, every length comes up once in 40 messages.
            for (int w = 0; w < 4 + (i * 7) % 40; ++w)
                m.text += words[(i + w) % 15] + " ";
            m.sent = i % 3 == 0;
            m.date = "2015-03-01 10:20:30";
            messages.push_back(m);
        }
        // The messages are built by now, and the lines are counted after the clock is read, so
        // only ShowConversation is timed.
        const auto start = Clock::now();
        view->ShowConversation(messages);
        const double ms = MsSince(start);
        size_t lines = 0;
        for (const MessageShow *b : view->Bubbles())
            lines += b->lines.size();
        // Milliseconds times 1000 over the count: 50 ms for 1000 messages prints as 50 us. A
        // figure that stays level from 100 to 10000 messages means the cost grows linearly.
        std::printf("lay out %5d messages (%6zu lines): %8.1f ms, %6.1f us per message\n", count, lines, ms,
                    1000.0 * ms / count);
    }
    {
        // One message of 10 million characters without a blank, against the
        // reference of one as long as a bubble shows: the cap should make
        // them cost the same, whatever the length.
        auto layout = [&](size_t length) {
            std::vector<ChatLine> one(1);
            one[0].text = wxString(wxUniChar('w'), length);
            one[0].date = "2015-03-01 10:20:30";
            const auto start = Clock::now();
            view->ShowConversation(one);
            return MsSince(start);
        };
        layout(SkKindMessageWindow::kShownCharacters);  // warm the font caches
        const double reference = layout(SkKindMessageWindow::kShownCharacters);
        const double huge = layout(10000000);
        std::printf("lay out one word of %zu characters: %8.1f ms (reference)\n", SkKindMessageWindow::kShownCharacters,
                    reference);
        std::printf("lay out one word of 10,000,000:     %8.1f ms = %.2f x the reference\n", huge, huge / reference);
    }
    // Deleting the frame also destroys its child windows, so the view needs no delete of its own;
    // this comes while the toolkit is still running.
    delete frame;
    testsupport::StopToolkit();
    return 0;
}

// Prints how long a query over every category takes on lists as the scan
// leaves them for a backup of 1,000,000 messages (5,000 conversations, with
// contacts, calls and notes beside them), against a plain scan of the same
// message texts in memory (string_view::find, no folding, no numbers). The
// target is under 0.2 s a query, once the lists are indexed.
//
// usage: bench_search [MESSAGES]
#include "BenchFigures.h"
#include "KindTable.h"
#include "SearchIndex.h"

#include <wx/init.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

using bench::Clock;
using bench::Seconds;

namespace {

const char *const kWords[] = {
    "the",    "flat",   "is",   "free",    "tomorrow", "café",  "Zürich", "naïve", "weekend", "photo",
    "call",   "me",     "back", "when",    "you",      "can",   "Straße", "東京",  "明日",    "москва",
    "привет", "σοφία",  "שלום", "meeting", "at",       "noon",  "lunch",  "train", "late",    "sorry",
    "okay",   "thanks", "see",  "soon",    "dinner",   "party", "garden", "keys",  "door",    "rent",
};

struct Sample {
    ItemListOwner messages{new ItemList}, contacts{new ItemList}, calls{new ItemList}, notes{new ItemList};
    std::vector<std::string_view> texts;  // every message's text, for the plain scan
};

void Fill(Sample &s, size_t messageCount)
{
    std::mt19937 random(27);
    std::uniform_int_distribution<size_t> word(0, std::size(kWords) - 1), length(3, 14);
    const size_t chats = std::max<size_t>(1, messageCount / 200);
    char date[32], phone[32];
    for (size_t c = 0; c < chats; ++c) {
        auto *chat = new Sms;
        std::snprintf(phone, sizeof phone, "+33 6 %02zu %02zu %02zu %02zu", c % 97, c % 89, c % 83, c % 79);
        chat->phone = phone;
        chat->another = wxString::Format("Contact %zu", c);
        const size_t count = messageCount / chats + (c < messageCount % chats);
        chat->messages.reserve(count);
        for (size_t m = 0; m < count; ++m) {
            std::string text;
            for (size_t w = length(random); w > 0; --w)
                text += std::string(kWords[word(random)]) + (w > 1 ? " " : "");
            std::snprintf(date, sizeof date, "20%02zu-%02zu-%02zu 10:%02zu:00", 15 + m % 10, 1 + m % 12, 1 + m % 28,
                          m % 60);
            Message::Texts t;
            t.text = text;
            t.date = date;
            t.sender = m % 2 ? std::string_view(phone) : std::string_view();
            chat->messages.emplace_back(t, m % 2 ? 0 : 1);
        }
        s.messages->push_back(chat);
        auto *contact = new Contact;
        contact->name = chat->another;
        auto *number = new ContactProperty;
        number->value = phone;
        contact->properties.push_back(number);
        s.contacts->push_back(contact);
        auto *call = new CallHistory;
        call->address = phone;
        call->date = date;
        s.calls->push_back(call);
        auto *note = new Note;
        note->title = "Note " + std::to_string(c);
        note->body = "<div>keys under the door mat</div>";
        note->createDate = date;
        s.notes->push_back(note);
    }
    for (const ZvBase *item : *s.messages)
        for (const Message &m : static_cast<const Sms *>(item)->messages)
            s.texts.push_back(m.text());
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char **argv)
{
    wxInitializer toolkit;
    const size_t messageCount = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 1000000;
    if (messageCount == 0) {
        std::fprintf(stderr, "usage: bench_search [MESSAGES]\n");
        return 2;
    }
    Sample sample;
    Fill(sample, messageCount);

    auto start = Clock::now();
    SearchIndex index;
    index.Add(KindMessages, *sample.messages);
    index.Add(KindContacts, *sample.contacts);
    index.Add(KindCallHistory, *sample.calls);
    index.Add(KindNotes, *sample.notes);
    const double indexing = Seconds(start);
    std::printf("sample: %zu messages in %zu conversations, %zu texts indexed in %.2f s\n", sample.texts.size(),
                sample.messages->size(), index.TextCount(), indexing);

    // A word found nowhere, one in a fifth of the messages, a number, a word
    // in another script, a common one and a phrase; the window shows the
    // first 500 results, as the command line prints all.
    const struct {
        const char *query;
        const char *plain;  // the same as the plain scan looks for it
        size_t most;
    } queries[] = {
        {"xylophone", "xylophone", SIZE_MAX},
        {"zurich", "Zürich", 500},
        {"0612", "0612", SIZE_MAX},
        {"МОСКВА", "москва", 500},
        {"the", "the", 500},
        {"flat is free", "flat is free", 500},
    };
    std::vector<double> ratios, worst;
    for (const auto &q : queries) {
        std::vector<double> ours, plain;
        size_t found = 0, scanned = 0;
        for (int round = 0; round < 5; ++round) {
            start = Clock::now();
            SearchOptions options;
            options.most = q.most;
            const SearchResults results = index.Find(SearchQuery(q.query), options);
            ours.push_back(Seconds(start));
            found = results.total;
            start = Clock::now();
            size_t hits = 0;
            for (std::string_view text : sample.texts)
                hits += text.find(q.plain) != std::string_view::npos;
            plain.push_back(Seconds(start));
            scanned = hits;
        }
        const double ratio = Median(ours) / Median(plain);
        ratios.push_back(ratio);
        worst.push_back(Median(ours));
        std::printf("  %-16s ours %7.4f s (%zu found)   plain scan %7.4f s (%zu found)   ratio %.2f\n", q.query,
                    Median(ours), found, Median(plain), scanned, ratio);
    }
    const double slowest = *std::max_element(worst.begin(), worst.end());
    std::printf("slowest query %.4f s (target under 0.2 s): %s; ours / plain scan: median %.2f, range %.2f to %.2f\n",
                slowest, slowest < 0.2 ? "met" : "NOT MET", Median(ratios),
                *std::min_element(ratios.begin(), ratios.end()), *std::max_element(ratios.begin(), ratios.end()));
    return slowest < 0.2 ? 0 : 1;
}

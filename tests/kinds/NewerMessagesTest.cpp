// What newer messages databases keep beside plain texts, through the C
// interface: databases of the iOS 17 and iOS 13 shapes holding every case.
#include "DeviceDatabases.h"
#include "KindsTestSupport.h"
#include "RichMessages.h"
#include "ZV_IB_Keys.h"

#include <cstring>
#include <string>
#include <vector>

using namespace kindtest;
using sample::Exec;

namespace {

// Builds one sample backup, reads its conversations once and keeps the nodes the checks need.
// chats owns the extracted tree; group and messages only point into it, so they are valid as long
// as chats is neither replaced nor destroyed, and nothing here may free them.
struct Rich {
    SampleScan scan;
    Tree chats;
    plist_t group = nullptr;
    plist_t messages = nullptr;

    explicit Rich(int iosMajor)
    {
        // Anna is named by her number, Ben by his e-mail address in other letter case.
        EXPECT_TRUE(sample::AddRichMessages(scan.builder, iosMajor));
        chats = scan.Extract(KindMessages);
        group = At(chats.get(), 0);
        messages = plist_dict_get_item(group, ZV_KEY_CHAT_MESSAGES);
    }

    // The first message with this text.
    plist_t ByText(const std::string &text) const
    {
        // Stops at the first match, so a text that occurs twice gives the earlier message. The
        // empty text is no useful key here: events, some apps and the unsent message all have it.
        for (uint32_t i = 0; i < Count(messages); ++i) {
            if (Str(At(messages, i), ZV_KEY_MESSAGE_TEXT) == text)
                return At(messages, i);
        }
        ADD_FAILURE() << "no message \"" << text << "\"";
        return nullptr;
    }

    std::vector<std::string> Texts(plist_t message, const char *key) const
    {
        std::vector<std::string> out;
        plist_t array = plist_dict_get_item(message, key);
        for (uint32_t i = 0; i < Count(array); ++i) {
            // libplist allocates the copy and the caller frees it. The pointer starts as null and
            // stays so for a node that is not a string, which then gives "" instead of being
            // dropped, so the positions in the result still match those in the array.
            char *s = nullptr;
            plist_get_string_val(At(array, i), &s);
            out.emplace_back(s ? s : "");
            std::free(s);
        }
        return out;
    }
};

// Gives true only for a boolean node holding true. A missing key, a text or a number gives false,
// so a false answer does not show that the key is absent; where absence matters the tests look the
// key up with plist_dict_get_item.
bool True(plist_t dict, const char *key)
{
    plist_t node = plist_dict_get_item(dict, key);
    uint8_t value = 0;
    if (node && plist_get_node_type(node) == PLIST_BOOLEAN)
        plist_get_bool_val(node, &value);
    return value != 0;
}

// "sender kind emoji part" of each reaction.
std::vector<std::string> Reactions(plist_t message)
{
    std::vector<std::string> out;
    plist_t reactions = plist_dict_get_item(message, ZV_KEY_MESSAGE_REACTIONS);
    for (uint32_t i = 0; i < Count(reactions); ++i) {
        plist_t r = At(reactions, i);
        // The sender's name stands between sender and kind. "?" marks a missing text and "-" a
        // missing emoji, so a key that is present but empty looks different: Cleo has an empty
        // name, which leaves two spaces before "emphasize". A missing part reads as 0.
        out.push_back(Str(r, ZV_KEY_REACTION_SENDER).value_or("?") + " " +
                      Str(r, ZV_KEY_REACTION_SENDER_NAME).value_or("?") + " " +
                      Str(r, ZV_KEY_REACTION_KIND).value_or("?") + " " + Str(r, ZV_KEY_REACTION_EMOJI).value_or("-") +
                      " " + std::to_string(UInt(r, ZV_KEY_REACTION_PART).value_or(0)));
    }
    return out;
}

// The eight keys of a message that has nothing beyond a plain text. Keys() is compared with this
// as a whole vector, so one extra key, a missing one or another order fails the check.
const std::vector<std::string> kPlainKeys = {
    ZV_KEY_MESSAGE_COUNTRY, ZV_KEY_MESSAGE_SERVICE, ZV_KEY_MESSAGE_TEXT,        ZV_KEY_MESSAGE_DATE,
    ZV_KEY_MESSAGE_TYPE,    ZV_KEY_MESSAGE_SENDER,  ZV_KEY_MESSAGE_SENDER_NAME, ZV_KEY_MESSAGE_ATTACHMENTS};

// What both shapes hold alike.
void CheckShared(Rich &rich, size_t expectedMessages)
{
    // ASSERT leaves only this helper; the calling test goes on with its own checks after it. The
    // later lookups need both conversations, the group at 0 and Ben's at 1.
    ASSERT_EQ(Count(rich.chats.get()), 2u);
    EXPECT_EQ(Str(rich.group, ZV_KEY_CHAT_ANOTHER), sample::kRichGroupName);
    EXPECT_EQ(rich.Texts(rich.group, ZV_KEY_CHAT_MEMBERS),
              (std::vector<std::string>{sample::kRichAnna, sample::kRichBen, sample::kRichCleo}));
    EXPECT_EQ(rich.Texts(rich.group, ZV_KEY_CHAT_MEMBER_NAMES),
              (std::vector<std::string>{"Anna Berg", "Ben Carter", ""}));

    // Reactions, stickers on messages and orphan reactions are no messages:
    // of the two rows holding only an attachment, the audio message stays.
    EXPECT_EQ(Count(rich.messages), expectedMessages);
    // Counts messages whose whole text is U+FFFC, the object replacement character, here as its
    // three UTF-8 bytes. It stands where an attachment sits in the text. The comparison is false,
    // and adds 0, for a message without a text.
    int placeholders = 0;
    for (uint32_t i = 0; i < Count(rich.messages); ++i)
        placeholders += Str(At(rich.messages, i), ZV_KEY_MESSAGE_TEXT) == "\xEF\xBF\xBC";
    EXPECT_EQ(placeholders, 1);

    plist_t link = rich.ByText("https://example.org/trip");
    EXPECT_EQ(Str(link, ZV_KEY_MESSAGE_APP), "link");
    EXPECT_EQ(Str(link, ZV_KEY_MESSAGE_URL), "https://example.org/trip");
    EXPECT_EQ(Str(link, ZV_KEY_MESSAGE_TITLE), "Trip plans");
    EXPECT_EQ(Str(link, ZV_KEY_MESSAGE_SUMMARY), "Where we go and when");
    EXPECT_EQ(Reactions(link), (std::vector<std::string>{"+15550101 Anna Berg love - 0"}));  // "bp:" target
    // A payload that is no archive still gives the address from the text.
    plist_t broken = rich.ByText("https://example.net/x");
    EXPECT_EQ(Str(broken, ZV_KEY_MESSAGE_APP), "link");
    EXPECT_EQ(Str(broken, ZV_KEY_MESSAGE_URL), "https://example.net/x");
    EXPECT_FALSE(Str(broken, ZV_KEY_MESSAGE_TITLE));

    // Apps, in date order after the broken link.
    std::vector<std::string> apps;
    // Each entry is app, amount and text joined by bars. A missing amount becomes "" but a missing
    // text "?", so "applepay|$265|" proves that this message has a text and that it is empty.
    for (uint32_t i = 0; i < Count(rich.messages); ++i) {
        plist_t m = At(rich.messages, i);
        if (auto app = Str(m, ZV_KEY_MESSAGE_APP))
            apps.push_back(*app + "|" + Str(m, ZV_KEY_MESSAGE_AMOUNT).value_or("") + "|" +
                           Str(m, ZV_KEY_MESSAGE_TEXT).value_or("?"));
    }
    EXPECT_EQ(apps,
              (std::vector<std::string>{"link||https://example.org/trip", "link||https://example.net/x", "applepay|$265|",
                                        "handwriting||", "digitaltouch||", "com.example.chess||Your move"}));

    plist_t hello = rich.ByText("See you at 8");
    EXPECT_EQ(Keys(hello).size(), kPlainKeys.size() + 1) << "only \"reactions\" added";

    // Each group event keeps its place, with who did what.
    struct Event {
        // A null title means that the event must give no title, while "" in the other fields means
        // that the key must be there with an empty text.
        const char *action, *actor, *actorName, *target, *title;
    };
    const Event events[] = {
        {"added", sample::kRichAnna, "Anna Berg", sample::kRichCleo, nullptr},
        {"removed", sample::kRichAnna, "Anna Berg", sample::kRichBen, nullptr},
        {"renamed", "", "", "", sample::kRichGroupName},
        {"left", sample::kRichBen, "Ben Carter", "", nullptr},
        {"photo_changed", sample::kRichAnna, "Anna Berg", "", nullptr},
        {"photo_removed", sample::kRichAnna, "Anna Berg", "", nullptr},
        {"kept_audio", sample::kRichCleo, "", "", nullptr},
        {"shareplay", "", "", "", nullptr},
        {"other", sample::kRichCleo, "", "", nullptr},
        {"other", sample::kRichCleo, "", "", nullptr},
    };
    // Index of the next expected event. It is raised before the comparisons, so the number printed
    // with a failure counts from 1.
    size_t seen = 0;
    for (uint32_t i = 0; i < Count(rich.messages); ++i) {
        plist_t m = At(rich.messages, i);
        plist_t event = plist_dict_get_item(m, ZV_KEY_MESSAGE_EVENT);
        if (!event)
            continue;
        // Stops before an eleventh event would read past the table's ten entries. Too few events
        // are caught by the comparison after the loop.
        ASSERT_LT(seen, std::size(events));
        const Event &want = events[seen++];
        EXPECT_EQ(Str(m, ZV_KEY_MESSAGE_TEXT), "");
        EXPECT_EQ(Str(event, ZV_KEY_EVENT_ACTION), want.action) << seen;
        EXPECT_EQ(Str(event, ZV_KEY_EVENT_ACTOR), want.actor) << seen;
        EXPECT_EQ(Str(event, ZV_KEY_EVENT_ACTOR_NAME), want.actorName) << seen;
        EXPECT_EQ(Str(event, ZV_KEY_EVENT_TARGET), want.target) << seen;
        // The two sides need the same optional type, and std::nullopt must be chosen for a null
        // title because a std::string cannot be made from a null pointer.
        EXPECT_EQ(Str(event, ZV_KEY_EVENT_TITLE), want.title ? std::optional<std::string>(want.title) : std::nullopt)
            << seen;
    }
    EXPECT_EQ(seen, std::size(events));

    // Effects by their last word or the name of the screen effect.
    const std::pair<const char *, const char *> effects[] = {
        {"com.apple.MobileSMS.expressivesend.impact", "impact"},
        {"com.apple.MobileSMS.expressivesend.loud", "loud"},
        {"com.apple.MobileSMS.expressivesend.gentle", "gentle"},
        {"com.apple.MobileSMS.expressivesend.invisibleink", "invisibleink"},
        {"com.apple.messages.effect.CKConfettiEffect", "confetti"},
        {"com.apple.messages.effect.CKHappyBirthdayEffect", "happybirthday"},
        {"com.apple.messages.effect.CKFireworksEffect", "fireworks"},
        {"com.apple.messages.effect.CKLasersEffect", "lasers"},
        {"com.apple.messages.effect.CKHeartEffect", "heart"},
        {"com.apple.messages.effect.CKShootingStarEffect", "shootingstar"},
        {"com.apple.messages.effect.CKSparklesEffect", "sparkles"},
        {"com.apple.messages.effect.CKSpotlightEffect", "spotlight"},
        {"com.apple.messages.effect.CKEchoEffect", "echo"},
        {"com.example.effect.Wobble", "wobble"},
    };
    // Each effect has its own message, whose text is "With " and the identifier. For a screen
    // effect the expected name drops "CK" and "Effect" and is in lower case, as
    // CKHappyBirthdayEffect gives "happybirthday"; an unknown identifier gives its last word, as
    // "com.example.effect.Wobble" gives "wobble".
    for (const auto &effect : effects)
        EXPECT_EQ(Str(rich.ByText(std::string("With ") + effect.first), ZV_KEY_MESSAGE_EFFECT), effect.second);

    // An association of an unknown type keeps the message.
    EXPECT_EQ(Keys(rich.ByText("A strange association")), kPlainKeys);

    // Ben's own conversation is named from his e-mail address.
    plist_t mail = At(rich.chats.get(), 1);
    EXPECT_EQ(Str(mail, ZV_KEY_CHAT_ANOTHER), "Ben Carter");
    plist_t hi = At(plist_dict_get_item(mail, ZV_KEY_CHAT_MESSAGES), 0);
    EXPECT_EQ(Str(hi, ZV_KEY_MESSAGE_SENDER_NAME), "Ben Carter");
    EXPECT_EQ(Keys(hi), kPlainKeys);
    EXPECT_FALSE(plist_dict_get_item(mail, ZV_KEY_CHAT_MEMBERS)) << "members are listed for groups";

    // The sticker stays an attachment, the audio message holds its file.
    Tree attachments = rich.scan.Extract(KindMessageAttachments);
    std::vector<std::string> files;
    for (uint32_t i = 0; i < Count(attachments.get()); ++i)
        files.push_back(Str(At(attachments.get(), i), ZV_KEY_ATTACHMENT_FILE_NAME).value_or(""));
    EXPECT_EQ(files, (std::vector<std::string>{"sticker.heic", "Audio Message.caf"}));

    // A payload that is no list is an unknown value, not a damaged backup.
    Tree problems = rich.scan.Extract(KindReadProblems);
    EXPECT_EQ(Count(problems.get()), 0u);
}

// Finds the message by its flag, since its text is only the placeholder. Unlike ByText it records
// no failure when there is none, so callers must assert on the result.
plist_t AudioMessage(const Rich &rich)
{
    for (uint32_t i = 0; i < Count(rich.messages); ++i) {
        if (True(At(rich.messages, i), ZV_KEY_MESSAGE_AUDIO))
            return At(rich.messages, i);
    }
    return nullptr;
}

}  // namespace

TEST(NewerMessages, Ios17ShapeGivesEveryCase)
{
    Rich rich(17);
    CheckShared(rich, 38);

    // Ben's love became a like; the owner's laugh was taken back; Cleo's
    // emphasis is on the second part; the sticker is Anna's.
    EXPECT_EQ(Reactions(rich.ByText("See you at 8")),
              (std::vector<std::string>{"Ben.Carter@Example.com Ben Carter like - 0", "+15550103  emphasize - 1",
                                        "+15550103  emoji 🎉 0", "+15550101 Anna Berg sticker - 0"}));
    plist_t first = At(plist_dict_get_item(rich.ByText("See you at 8"), ZV_KEY_MESSAGE_REACTIONS), 0);
    EXPECT_EQ(Str(first, ZV_KEY_MESSAGE_DATE), "2023-03-09 04:26:51");  // the suite runs on Shanghai time

    plist_t edited = rich.ByText("Meet at the station");
    EXPECT_EQ(Str(edited, ZV_KEY_MESSAGE_EDITED), "2023-03-09 04:30:00");
    EXPECT_EQ(rich.Texts(edited, ZV_KEY_MESSAGE_EDITS),
              (std::vector<std::string>{"Meet at 7", "Meet at 7:30", "Meet at the park"}));

    // Taken by position because its text is empty, and ByText("") would return whichever empty
    // message comes first. The index depends on the rows of the sample, so an earlier message
    // added there moves it.
    plist_t unsent = At(rich.messages, 2);
    EXPECT_TRUE(True(unsent, ZV_KEY_MESSAGE_UNSENT));
    EXPECT_EQ(Str(unsent, ZV_KEY_MESSAGE_TEXT), "");
    EXPECT_EQ(Str(unsent, ZV_KEY_MESSAGE_SENDER), sample::kRichAnna);
    EXPECT_FALSE(Str(unsent, ZV_KEY_MESSAGE_EDITED)) << "an unsent message is not shown as edited";

    plist_t partial = rich.ByText("The photo stays");
    EXPECT_EQ(UInt(partial, ZV_KEY_MESSAGE_UNSENT_PARTS), 1u);
    EXPECT_FALSE(plist_dict_get_item(partial, ZV_KEY_MESSAGE_UNSENT));

    // 0 is a real value here: a message without the key would give no number and fail the
    // comparison.
    EXPECT_EQ(UInt(rich.ByText("Yes, at 8"), ZV_KEY_MESSAGE_REPLY_TO), 0u);
    EXPECT_EQ(Keys(rich.ByText("What about that one?")), kPlainKeys) << "its original is gone";

    plist_t audio = AudioMessage(rich);
    ASSERT_TRUE(audio);
    EXPECT_EQ(Str(audio, ZV_KEY_MESSAGE_SENDER), sample::kRichBen);
}

TEST(NewerMessages, Ios13ShapeGivesWhatItsColumnsHold)
{
    Rich rich(13);
    CheckShared(rich, 37);  // no unsent message

    // The list of the iOS 17 test without the emoji reaction; reactions that were replaced or
    // taken back are resolved alike in both shapes.
    EXPECT_EQ(Reactions(rich.ByText("See you at 8")),
              (std::vector<std::string>{"Ben.Carter@Example.com Ben Carter like - 0", "+15550103  emphasize - 1",
                                        "+15550101 Anna Berg sticker - 0"}));
    // No edits, unsending or replies before their columns.
    for (const char *text : {"Meet at the station", "The photo stays", "Yes, at 8"})
        EXPECT_EQ(Keys(rich.ByText(text)), kPlainKeys) << text;
    ASSERT_TRUE(AudioMessage(rich));
}

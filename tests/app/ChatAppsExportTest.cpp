// The WhatsApp and voicemail descriptions from records as the library hands
// them out: voicemail audio copied under names that stay in their folder,
// and a WhatsApp place read as its numbers and a map address.
#include "ExportRequest.h"
#include "Exporter.h"
#include "KindTable.h"
#include "MessageText.h"
#include "TestSupport.h"
#include "ZV_IB_Keys.h"

#include <gtest/gtest.h>
#include <plist/plist.h>
#include <sys/stat.h>

#include <fstream>

namespace fs = std::filesystem;

namespace {

// Builds records by hand as property lists, turns them into items with the category's makeItem,
// and checks what the program makes of them. The voicemail test exports its items and looks at the
// files on disk; the WhatsApp test reads text and attachments straight from the item. Voicemail
// returns a dictionary the caller must free, and an empty path marks the recording as missing.
// Both tests free the property lists right after makeItem, so an item must not depend on its
// record.
plist_t Voicemail(const char *date, const char *caller, const char *name, const std::string &path)
{
    plist_t d = plist_new_dict();
    plist_dict_set_item(d, ZV_KEY_VOICEMAIL_DATE, plist_new_string(date));
    plist_dict_set_item(d, ZV_KEY_VOICEMAIL_CALLER, plist_new_string(caller));
    plist_dict_set_item(d, ZV_KEY_VOICEMAIL_NAME, plist_new_string(name));
    if (path.empty()) {
        plist_dict_set_item(d, ZV_KEY_VOICEMAIL_MISSING, plist_new_bool(1));
    } else {
        plist_dict_set_item(d, ZV_KEY_FILE_PATH, plist_new_string(path.c_str()));
        plist_dict_set_item(d, ZV_KEY_FILE_MODIFIED, plist_new_uint(1425200000));
    }
    return d;
}

}  // namespace

TEST(VoicemailExport, AudioIsNamedByDateAndCallerAndStaysInItsFolder)
{
    const Category *voicemail = FindKind(KindVoicemail);
    ASSERT_NE(voicemail, nullptr);
    testsupport::TempFolder stored("stored"), out("export");
    const std::string audio = stored.path() + "1.amr";
    // One source file serves all the held recordings, so the copies differ only in the names made
    // for them.
    std::ofstream(audio) << "#!AMR\n";
    struct Case {
        const char *caller, *name;
        bool held;
        const char *written;  // "" when skipped
    };
    // The name goes before the number, the number fills in for an empty name, and with neither the
    // date stands alone. Characters such as the slash, colon and quotes become "_", so `AC/DC:
    // "Live"` turns into `AC_DC_ _Live_`. The name ".." stays, but behind the date it is only part
    // of a file name: two dots and ".amr" give "...amr".
    const Case cases[] = {
        {"+14155550132", "Emma Hartley", true, "2015-02-17 10.23.00 Emma Hartley.amr"},
        {"+14155550132", "AC/DC: \"Live\"", true, "2015-02-17 10.23.00 AC_DC_ _Live_.amr"},
        {"+14155550132", "", true, "2015-02-17 10.23.00 +14155550132.amr"},
        {"", "", true, "2015-02-17 10.23.00.amr"},
        {"+14155550132", "..", true, "2015-02-17 10.23.00 ...amr"},
        {"+13125550987", "", false, ""},
    };
    ExportRequest request;
    request.kind = KindVoicemail;
    request.folder = out.dir();
    request.formats = FormatMedia;
    ItemList items;
    for (const Case &c : cases) {
        plist_t record = Voicemail("2015-02-17 10:23:00", c.caller, c.name, c.held ? audio : std::string());
        items.push_back(voicemail->makeItem(record));
        plist_free(record);
        // The selection holds positions in `items`, here 0 to 5, so everything is selected.
        request.selected.push_back(int32_t(items.size() - 1));
    }
    // The request only points to the list, so the items must live until the export is done.
    request.items = &items;
    const ExportResult result = ExportKind(request);
    // Five recordings are held. The sixth is missing from the backup, which counts as skipped and
    // not as failed.
    EXPECT_EQ(result.written, 5);
    EXPECT_EQ(result.skipped, 1);
    EXPECT_EQ(result.failed, 0);
    for (const Case &c : cases) {
        if (!*c.written)
            continue;
        const fs::path copy = fs::path(out / "Voicemail") / c.written;
        EXPECT_TRUE(fs::is_regular_file(copy)) << c.written;
        struct stat st {};
        EXPECT_EQ(stat(copy.c_str(), &st), 0);
        // The source file was written just now, so this time can only come from the record's
        // modified value.
        EXPECT_EQ(st.st_mtime, 1425200000) << "the backup's date";
    }
    // Exactly five entries: no copy replaced another, and nothing was written for the skipped
    // recording.
    EXPECT_EQ(std::distance(fs::directory_iterator(out / "Voicemail"), fs::directory_iterator{}), 5);
    // The test owns what makeItem returned and deletes it through the base class.
    for (ZvBase *item : items)
        delete item;
}

TEST(WhatsAppItems, APlaceReadsAsItsNumbersAndAMapAddressAndMediaAreTheChatsFiles)
{
    const Category *whatsapp = FindKind(KindWhatsApp);
    ASSERT_NE(whatsapp, nullptr);
    ASSERT_NE(whatsapp->chatFiles, nullptr);
    plist_t chat = plist_new_dict();
    plist_dict_set_item(chat, ZV_KEY_CHAT_PHONE, plist_new_string("120363025246125888@g.us"));
    plist_dict_set_item(chat, ZV_KEY_CHAT_ANOTHER, plist_new_string("Crag"));
    plist_dict_set_item(chat, ZV_KEY_CHAT_GROUP, plist_new_string("YES"));
    plist_t messages = plist_new_array();
    plist_t place = plist_new_dict();
    plist_dict_set_item(place, ZV_KEY_MESSAGE_TEXT, plist_new_string(""));
    plist_dict_set_item(place, ZV_KEY_WA_KIND, plist_new_string("location"));
    plist_dict_set_item(place, ZV_KEY_WA_LATITUDE, plist_new_real(-33.8568));
    plist_dict_set_item(place, ZV_KEY_WA_LONGITUDE, plist_new_real(151.2153));
    // The array takes over the node, as the dictionaries do with theirs, so freeing `chat`
    // releases the whole tree.
    plist_array_append_item(messages, place);
    plist_t picture = plist_new_dict();
    plist_dict_set_item(picture, ZV_KEY_WA_KIND, plist_new_string("image"));
    plist_dict_set_item(picture, ZV_KEY_WA_FILE_NAME, plist_new_string("a.jpg"));
    // The picture is named but not held in the backup; it must still appear among the chat's
    // files, marked as missing.
    plist_dict_set_item(picture, ZV_KEY_WA_MISSING, plist_new_bool(1));
    plist_t names = plist_new_array();
    plist_array_append_item(names, plist_new_string("a.jpg"));
    plist_dict_set_item(picture, ZV_KEY_MESSAGE_ATTACHMENTS, names);
    plist_array_append_item(messages, picture);
    plist_dict_set_item(chat, ZV_KEY_CHAT_MESSAGES, messages);
    std::unique_ptr<ZvBase> item(whatsapp->makeItem(chat));
    plist_free(chat);

    const Sms &sms = *static_cast<const Sms *>(item.get());
    ASSERT_EQ(sms.messages.size(), 2u);
    // The first line is a pin sign, written as UTF-8 bytes, and the two numbers with six decimals,
    // so -33.8568 reads -33.856800. The second line uses the same numbers twice, for the marker
    // and for the map's centre.
    EXPECT_EQ(std::string(sms.messages[0].text()),
              "\xF0\x9F\x93\x8D -33.856800, 151.215300\n"
              "https://www.openstreetmap.org/?mlat=-33.856800&mlon=151.215300#map=16/-33.856800/151.215300");
    const ItemList *files = whatsapp->chatFiles(item.get());
    // The place has no file, so the picture alone makes up the list. The assertion also protects
    // front() from an empty list.
    ASSERT_EQ(files->size(), 1u);
    const Photo *file = static_cast<const Photo *>(files->front());
    EXPECT_EQ(file->fileName, "a.jpg");
    EXPECT_TRUE(file->missing);
    EXPECT_EQ(sms.messages[1].attachments(), std::vector<std::string_view>{"a.jpg"});
}

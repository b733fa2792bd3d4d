// The chats of the WhatsApp store (ChatStorage.sqlite in the app's shared
// group domain), with their media under Message/Media/ of the same domain.
#ifndef ZV_WHATSAPP_H
#define ZV_WHATSAPP_H

#include "Kinds.h"

#include <sqlite3.h>

#include <set>
#include <string>

namespace zvib {

inline constexpr const char kWhatsAppDomain[] = "AppDomainGroup-group.net.whatsapp.WhatsApp.shared";
inline constexpr const char kWhatsAppStorePath[] = "ChatStorage.sqlite";

// The type word of a stored message type ("text", "image", ... "other").
const char *WhatsAppKindWord(int64_t messageType);

// The path in the app's domain of a stored media path: "Message/" before
// it unless it starts so already, without leading slashes; "" for "".
std::string WhatsAppMediaPath(const std::string &localPath);

class WhatsAppChats : public Kind {
public:
    explicit WhatsAppChats(Contact *contact = nullptr) : contact_(contact) {}
    RecordList Extract(const Mbdb *manifest, int32_t flag) override;

private:
    // Appends the chats of one store to `chats`.
    void ReadStore(sqlite3 *db, plist_t chats);
    // Sets the stored-file keys (or "missing") of every media message.
    void LocateMedia(plist_t chats) const;
    // The address book's name of a JID's number, "" when none.
    std::string BookName(const std::string &jid);

    const Mbdb *manifest_ = nullptr;
    Contact *contact_ = nullptr;       // not owned
    PlistTree read_;                   // what the first Extract read
    std::set<std::string> fileNames_;  // the media names given so far
};

}  // namespace zvib

#endif

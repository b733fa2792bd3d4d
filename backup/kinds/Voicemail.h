// Visual voicemail: Library/Voicemail/voicemail.db of HomeDomain, with each
// message's audio beside it as <ROWID>.amr.
#ifndef ZV_VOICEMAIL_H
#define ZV_VOICEMAIL_H

#include "Kinds.h"

#include <sqlite3.h>

namespace zvib {

inline constexpr const char kVoicemailDomain[] = "HomeDomain";
inline constexpr const char kVoicemailDbPath[] = "Library/Voicemail/voicemail.db";
inline constexpr const char kVoicemailFolder[] = "Library/Voicemail/";

class Voicemail : public Kind {
public:
    explicit Voicemail(Contact *contact = nullptr) : contact_(contact) {}
    RecordList Extract(const Mbdb *manifest, int32_t flag) override;

private:
    // Appends one dictionary per voicemail of one database to `list`.
    void ReadDatabase(sqlite3 *db, plist_t list);

    const Mbdb *manifest_ = nullptr;
    Contact *contact_ = nullptr;  // not owned
    PlistTree read_;              // what the first Extract read
};

}  // namespace zvib

#endif

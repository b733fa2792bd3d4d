// Hostile files for the crafted-backup tests and the fuzz seeds: property
// lists nested or repeated past any device's, written byte by byte, and
// databases whose tables are turned into endless views.
#ifndef TESTS_HOSTILE_CRAFTED_FILES_H
#define TESTS_HOSTILE_CRAFTED_FILES_H

#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <vector>

namespace crafted {

inline void PutBigEndian(std::string &out, uint64_t value, unsigned width)
{
    for (unsigned i = width; i-- > 0;)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// A binary list of the given encoded objects (marker and body each), with
// object references `refWidth` bytes wide and object `top` as the root.
inline std::string BinaryList(const std::vector<std::string> &objects, unsigned refWidth, uint64_t top = 0)
{
    std::string out = "bplist00";
    std::vector<uint64_t> offsets;
    for (const std::string &object : objects) {
        offsets.push_back(out.size());
        out += object;
    }
    const uint64_t table = out.size();
    for (uint64_t at : offsets)
        PutBigEndian(out, at, 4);
    out.append(6, '\0');
    out.push_back(4);
    out.push_back(static_cast<char>(refWidth));
    PutBigEndian(out, objects.size(), 8);
    PutBigEndian(out, top, 8);
    PutBigEndian(out, table, 8);
    return out;
}

// An array marker for `count` elements (a long count follows as an integer).
inline std::string ArrayHead(uint64_t count)
{
    std::string head;
    if (count < 15) {
        head.push_back(static_cast<char>(0xA0 | count));
    } else {
        head.push_back(static_cast<char>(0xAF));
        head.push_back(0x13);
        PutBigEndian(head, count, 8);
    }
    return head;
}

// `depth` arrays, each holding the next one.
inline std::string DeepBinaryList(uint32_t depth)
{
    std::vector<std::string> objects;
    objects.reserve(depth);
    for (uint32_t i = 0; i + 1 < depth; ++i) {
        std::string array = ArrayHead(1);
        PutBigEndian(array, i + 1, 4);
        objects.push_back(std::move(array));
    }
    objects.push_back(ArrayHead(0));
    return BinaryList(objects, 4);
}

inline std::string DeepXmlList(uint32_t depth)
{
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">";
    out.reserve(out.size() + depth * 15 + 16);
    for (uint32_t i = 0; i < depth; ++i)
        out += "<array>";
    for (uint32_t i = 0; i < depth; ++i)
        out += "</array>";
    return out + "</plist>\n";
}

// One array naming one string `references` times, one byte per reference:
// every reference becomes a node (and a copy of the string) when parsed.
inline std::string RepeatedReferences(uint64_t references, size_t stringBytes = 1)
{
    std::string array = ArrayHead(references);
    array.append(references, '\x01');
    std::string text;
    if (stringBytes < 15) {
        text.push_back(static_cast<char>(0x50 | stringBytes));
    } else {
        text.push_back(static_cast<char>(0x5F));
        text.push_back(0x13);
        PutBigEndian(text, stringBytes, 8);
    }
    text.append(stringBytes, 'x');
    return BinaryList({array, text}, 1);
}

// Turns `table` of the database file at `path` into a view that repeats its
// rows for ever. False when the database refuses.
inline bool EndlessView(const std::string &path, const std::string &table)
{
    sqlite3 *db = nullptr;
    const std::string sql = "ALTER TABLE " + table + " RENAME TO real_rows; CREATE VIEW " + table +
        " AS WITH RECURSIVE r AS (SELECT * FROM real_rows UNION ALL SELECT * FROM r) SELECT * FROM r;";
    const bool done = sqlite3_open(path.c_str(), &db) == SQLITE_OK &&
        sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return done;
}

// Gives every row of the Manifest.db at `path` the file description `blob`.
inline bool ReplaceFileDescriptions(const std::string &path, const std::string &blob)
{
    sqlite3 *db = nullptr;
    sqlite3_stmt *st = nullptr;
    bool done = sqlite3_open(path.c_str(), &db) == SQLITE_OK &&
        sqlite3_prepare_v2(db, "UPDATE Files SET file = ?1", -1, &st, nullptr) == SQLITE_OK;
    if (done) {
        sqlite3_bind_blob(st, 1, blob.data(), static_cast<int>(blob.size()), SQLITE_STATIC);
        done = sqlite3_step(st) == SQLITE_DONE;
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return done;
}

}  // namespace crafted

#endif

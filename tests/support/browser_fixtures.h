/*
 * Helpers for browser-profile tests that write and query SQLite files under a temporary home. Sql
 * runs a whole script and reports SQLite's error text on failure. Count runs a query read-only and
 * returns its first column. FirefoxProfile uses Sql to build a small places database with history
 * and bookmarks, then writes cache files in the matching cache folder.
 */
#pragma once
// Browser profiles made by the tests: a Firefox places.sqlite with history and bookmarks (made
// with SQLite), and its cache folder.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>

#include "support/temp_dir.h"

namespace vantum::test {

inline void Sql(const std::string& file, const std::string& sql) {
    sqlite3* db = nullptr;
    // ASSERT_EQ returns from this void function when opening fails, so the script is skipped;
    // sqlite3_open creates the database file if it does not exist yet.
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    char* err = nullptr;
    // SQLite's error text is streamed into the failure message; sqlite3_free does nothing when err
    // is still null.
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
    sqlite3_free(err);
    sqlite3_close(db);
}

inline long long Count(const std::string& file, const std::string& sql) {
    sqlite3* db = nullptr;
    // Read-only without the create flag, so counting never makes a missing database file appear.
    sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* st = nullptr;
    // The result stays -1 when the query cannot be prepared or yields no row, so a broken query or
    // a missing file reads as -1, not as zero rows.
    long long n = -1;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        n = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
    sqlite3_close(db);
    return n;
}

// A Firefox profile: five pages, two bookmarked and one with a keyword, visits to each.
inline void FirefoxProfile(const TempDir& home, const std::string& profile) {
    std::string dir = home.mkdir(".mozilla/firefox/" + profile);
    // Pages 1 to 3 are on kept.org: 1 and 2 are bookmarked under the menu folder and 3 has keyword
    // k. Pages 4 and 5 are on gone.org and have no bookmark. Each page's visit_count equals its
    // number of rows in moz_historyvisits, for example three rows for page 1.
    Sql(dir + "/places.sqlite",
        "CREATE TABLE moz_origins (id INTEGER PRIMARY KEY, prefix TEXT, host TEXT);"
        "CREATE TABLE moz_places (id INTEGER PRIMARY KEY, url TEXT, title TEXT, visit_count INTEGER DEFAULT 0,"
        " last_visit_date INTEGER, origin_id INTEGER);"
        "CREATE TABLE moz_historyvisits (id INTEGER PRIMARY KEY, from_visit INTEGER, place_id INTEGER, visit_date INTEGER);"
        "CREATE TABLE moz_bookmarks (id INTEGER PRIMARY KEY, type INTEGER, fk INTEGER, parent INTEGER, title TEXT);"
        "CREATE TABLE moz_keywords (id INTEGER PRIMARY KEY, keyword TEXT, place_id INTEGER);"
        "CREATE TABLE moz_inputhistory (place_id INTEGER, input TEXT, use_count INTEGER);"
        "INSERT INTO moz_origins VALUES (1,'https://','kept.org'),(2,'https://','gone.org');"
        "INSERT INTO moz_places VALUES (1,'https://kept.org/a','A',3,1,1),(2,'https://kept.org/b','B',1,1,1),"
        " (3,'https://kept.org/k','K',1,1,1),(4,'https://gone.org/x','X',2,1,2),(5,'https://gone.org/y','Y',1,1,2);"
        "INSERT INTO moz_historyvisits (place_id, visit_date) VALUES (1,1),(1,2),(1,3),(2,1),(3,1),(4,1),(4,2),(5,1);"
        "INSERT INTO moz_bookmarks VALUES (1,2,NULL,0,'root'),(2,2,NULL,1,'menu'),(3,1,1,2,'A'),(4,1,2,2,'B');"
        "INSERT INTO moz_keywords VALUES (1,'k',3);"
        "INSERT INTO moz_inputhistory VALUES (4,'go',1);");
    // The 10000-byte entry gives cache2 a size that can be measured; startupCache sits beside
    // cache2 as a folder outside it.
    home.write(".cache/mozilla/firefox/" + profile + "/cache2/entries/AB12", std::string(10000, 'c'));
    home.write(".cache/mozilla/firefox/" + profile + "/cache2/doomed/CD34", "c");
    home.write(".cache/mozilla/firefox/" + profile + "/startupCache/keep", "not the cache2 folder");
}

}  // namespace vantum::test

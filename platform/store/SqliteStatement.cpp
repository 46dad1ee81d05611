/*
 * Runs one prepared SQLite statement, with code_ deciding which calls still reach the library. The
 * constructor stores the prepare result there, binds go through only while it is SQLITE_OK, and
 * step() overwrites it with each answer, so binds after a step() are dropped. run() leaves code_
 * alone and resets the statement, which lets a reused one be bound and run again.
 */
#include "platform/store/SqliteStatement.h"

#include <sqlite3.h>

#include <cassert>
#include <climits>
#include <cstddef>
#include <utility>

#include "platform/store/SqliteFile.h"

namespace platform {

SqliteStatement::SqliteStatement() : code_(SQLITE_MISUSE) {}

SqliteStatement::SqliteStatement(sqlite3* db, const char* sql, Lifetime lifetime) : db_(db) {
    const unsigned flags = lifetime == Lifetime::Reused ? SQLITE_PREPARE_PERSISTENT : 0;
    code_ = sqlite3_prepare_v3(db, sql, -1, flags, &stmt_, nullptr);
}

SqliteStatement::~SqliteStatement() {
    sqlite3_finalize(stmt_);
}

// The source ends up like a default-constructed statement: its destructor finalises null, which
// SQLite ignores.
SqliteStatement::SqliteStatement(SqliteStatement&& other) noexcept
    : db_(std::exchange(other.db_, nullptr)),
      stmt_(std::exchange(other.stmt_, nullptr)),
      code_(std::exchange(other.code_, SQLITE_MISUSE)) {}

SqliteStatement& SqliteStatement::operator=(SqliteStatement&& other) noexcept {
    // Without this test a self-move would keep a pointer to the statement it had just finalised.
    if (this != &other) {
        sqlite3_finalize(stmt_);
        db_ = std::exchange(other.db_, nullptr);
        stmt_ = std::exchange(other.stmt_, nullptr);
        code_ = std::exchange(other.code_, SQLITE_MISUSE);
    }
    return *this;
}

void SqliteStatement::bindText(int index, std::string_view text) {
    bindTextWith(index, text, true);
}

void SqliteStatement::bindTextInPlace(int index, std::string_view text) {
    bindTextWith(index, text, false);
}

void SqliteStatement::bindTextWith(int index, std::string_view text, bool copy) {
    assert(text.size() <= static_cast<std::size_t>(INT_MAX));
    if (code_ != SQLITE_OK) {
        return;
    }
    // A null pointer would bind SQL NULL instead of the empty text.
    const char* chars = text.data() != nullptr ? text.data() : "";
    sqlite3_bind_text(stmt_, index, chars, static_cast<int>(text.size()),
                      copy ? SQLITE_TRANSIENT : SQLITE_STATIC);
}

void SqliteStatement::bindInt(int index, int value) {
    if (code_ == SQLITE_OK) {
        sqlite3_bind_int(stmt_, index, value);
    }
}

void SqliteStatement::bindNull(int index) {
    if (code_ == SQLITE_OK) {
        sqlite3_bind_null(stmt_, index);
    }
}

void SqliteStatement::clearBindings() {
    if (stmt_ != nullptr) {
        sqlite3_clear_bindings(stmt_);
    }
}

int SqliteStatement::step() {
    // Stepping again after SQLITE_DONE would restart the query from its first row, so only
    // SQLITE_OK and SQLITE_ROW go on.
    if (code_ == SQLITE_OK || code_ == SQLITE_ROW) {
        code_ = sqlite3_step(stmt_);
    }
    return code_;
}

int SqliteStatement::run() {
    if (stmt_ == nullptr) {
        return code_;
    }
    const int code = sqlite3_step(stmt_);
    // After a failed step the reset returns that same error again, so its result is ignored.
    sqlite3_reset(stmt_);
    return code;
}

std::string SqliteStatement::error() const {
    return SqliteFile::describe(db_, code_);
}

int SqliteStatement::type(int column) const {
    return sqlite3_column_type(stmt_, column);
}

int SqliteStatement::integer(int column) const {
    return sqlite3_column_int(stmt_, column);
}

std::int64_t SqliteStatement::integer64(int column) const {
    return sqlite3_column_int64(stmt_, column);
}

std::string SqliteStatement::text(int column) const {
    // The text is fetched before its size because fetching may convert the value: an integer 42
    // becomes "42", and the byte count is then 2.
    const auto* chars = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    return chars != nullptr
               ? std::string(chars, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column)))
               : std::string();
}

}  // namespace platform

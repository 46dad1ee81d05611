#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace platform {

/// One prepared SQLite statement, finalised when it goes. Values always go in as bound
/// parameters, never spliced into the SQL text.
///
/// Two ways to use one: a statement made for a single query is stepped through its rows with
/// step(), which stops at the first error and keeps it; a statement kept for the life of a
/// connection (Lifetime::Reused) is executed with run(), which leaves it ready to run again.
class SqliteStatement {
public:
    enum class Lifetime {
        Once,
        /// Kept and run many times; SQLite then keeps it out of its pool for short-lived memory.
        Reused,
    };

    /// A statement that holds nothing; step() and run() answer SQLITE_MISUSE.
    SqliteStatement();
    /// Prepares `sql` on `db`; a failure shows in code() and error(), and step() and run()
    /// then answer it without touching the database.
    SqliteStatement(sqlite3* db, const char* sql, Lifetime lifetime = Lifetime::Once);
    ~SqliteStatement();

    SqliteStatement(SqliteStatement&& other) noexcept;
    SqliteStatement& operator=(SqliteStatement&& other) noexcept;
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    bool prepared() const { return stmt_ != nullptr; }

    /// Binds a copy of `text` to parameter `index` (1-based).
    void bindText(int index, std::string_view text);
    /// Binds `text` without copying it, for statements run at every write: `text` must stay
    /// alive until run() returns.
    void bindTextInPlace(int index, std::string_view text);
    void bindInt(int index, int value);
    void bindNull(int index);
    void clearBindings();

    /// The next row: SQLITE_ROW, SQLITE_DONE, or the error (also when preparing failed). After
    /// SQLITE_DONE or an error it keeps answering the same without stepping again.
    int step();
    /// Executes the statement to its first answer and resets it for the next run; returns
    /// SQLITE_DONE, SQLITE_ROW or the error. Bindings stay until clearBindings().
    int run();

    /// The result of preparing, or of the last step().
    int code() const { return code_; }
    /// code() in words, with the operating system's reason when there is one.
    std::string error() const;

    /// Columns of the current row.
    int type(int column) const;
    int integer(int column) const;
    std::int64_t integer64(int column) const;
    /// The column as text; empty for NULL.
    std::string text(int column) const;

private:
    void bindTextWith(int index, std::string_view text, bool copy);

    sqlite3* db_ = nullptr;
    sqlite3_stmt* stmt_ = nullptr;
    int code_;
};

}  // namespace platform

#pragma once
// The schema scripts (schema/*.sql): what runs as it stands, the links ("-- @link <name> <file>")
// and the saved queries (between "-- @query <name> <select|action>" and "-- @end"). The setup tool
// makes the files from them; the program keeps the scripts built in, so that its own saved
// actions run the program's text and never one a file brought.

#include "platform/db/database.h"

#include <QString>
#include <QStringList>

#include <map>
#include <optional>
#include <vector>

namespace db {

enum class ProgramFile { Central, Branch };

struct Script {
    QStringList statements;             // without comments, one statement each
    std::vector<Link> links;            // in the order written
    std::vector<SavedQuery> queries;
};
Script parseScript(const QString& text);

// The program's own saved query of that name (any letter case, either kind), as the built-in schema
// scripts write it; nullopt when the program has none of that name.
std::optional<SavedQuery> ownQuery(const QString& name);
// The program's own action query of that name (any letter case), as the built-in schema scripts
// write it; nullopt when the program has none of that name.
std::optional<SavedQuery> ownAction(const QString& name);
// Every saved query the program's schema script of that kind of file writes.
const std::vector<SavedQuery>& programQueries(ProgramFile kind);

// The program's own tables of a file kind with their columns, as the built-in schema script makes
// them (names as written there).
struct ProgramTable {
    QString name;
    QStringList columns;
};
const std::vector<ProgramTable>& programTables(ProgramFile kind);

// The program's objects are what its own schema script makes, each its definition text. A
// difference between a file and a fresh file of its kind: a table, column, index, trigger, view or
// saved query of the program that is missing, whose stored text (sqlite_master.sql, read in
// normal words: letter case, quoting, blanks and comments aside) is not the fresh file's, or one of
// a person's where the program's stand (on a program table a person may add only a plain index;
// any trigger on a program or layer table is a difference; a name the program keeps is the
// program's). Only the layer's own tables are left out, by their exact names.
struct SchemaDifference {
    enum class Object { Table, Column, Index, Trigger, View, Query } object;
    enum class How { Missing, Extra, Changed } how;
    bool unique = false;  // an index that refuses rows
    QString words;        // the object and what differs, in the person's words
    QString table;        // the table it belongs to (lower case), "" for a saved query
    QString name;         // its own name, as the file (or else the program) writes it
    QString version;      // for a missing object an earlier version lacked: the version that added
                          // it (yyyy-mm-dd, schema/anteriores.txt); "" otherwise
};
// Every difference of one file the handle reaches ("main", an attached alias, "temp"), compared
// with a fresh file of `kind` (by default the kind its tables tell; the attached file of a branch
// is the central one; "temp" holds nothing of the program's but its views of saved queries).
std::vector<SchemaDifference> schemaDifferences(Database& db, const QString& schema,
                                                std::optional<ProgramFile> kind = std::nullopt);
// The same for every file the handle reaches, each compared as the kind `kinds` gives it (what
// programFiles() read before a change: a file whose tables a statement dropped keeps its kind).
std::vector<SchemaDifference> schemaDifferences(Database& db, const std::map<QString, std::optional<ProgramFile>>& kinds);
std::vector<SchemaDifference> schemaDifferences(Database& db);
// The kind of every file the handle reaches, by schema name.
std::map<QString, std::optional<ProgramFile>> programFiles(Database& db);
// The kind of program file a schema of the handle is; nullopt for "temp" and a file of no kind.
std::optional<ProgramFile> programFileOf(Database& db, const QString& schema);
// What an older version of the program itself left: a missing table, column or index that the list
// of what earlier versions lacked names (its `version` set), a saved query's text (the program
// always runs its own). Anything else missing is a file that lost something.
bool olderVersion(const SchemaDifference& d);
// The list kept beside the schema (schema/anteriores.txt): each object a later version added, in
// which kind of file, with the version (yyyy-mm-dd) that added it. Names in lower case; a column's
// table in `table`, a table's own name in both.
struct AddedObject {
    ProgramFile kind;
    SchemaDifference::Object object;
    QString table, name;
    QString version;
};
const std::vector<AddedObject>& addedByLaterVersions();
// What an administrator can do with a file whose program objects differ, as a clause that follows
// the differences in one message: Sincronizar with a reference file of this version, or a backup.
QString schemaAdvice();
// The differences that refuse a file (all but what an older version left), joined, followed by
// schemaAdvice(); "" when none refuses it.
QString differencesMessage(const std::vector<SchemaDifference>& differences);
// Writes every saved query of the program's kind as the program writes it, where the file holds
// another text or none (the file's own other queries stay). One transaction.
bool putProgramQueries(Database& db, ProgramFile kind, Error* error = nullptr);
// The program's own definitions: the CREATE TABLE of a table ("" when none) and every index
// (name, CREATE INDEX) of a kind of file, as its schema script writes them.
QString programTableSql(ProgramFile kind, const QString& table);
std::vector<std::pair<QString, QString>> programIndexes(ProgramFile kind);
// A CREATE TABLE's column definitions and table constraints, split at the commas of its outer
// parentheses (comments dropped); `open` and `close` get where those parentheses stand.
QStringList tableDefinitionParts(const QString& sql, int* open, int* close);
bool isTableConstraint(const QString& part);
// The column (or constraint) name a part of a definition starts with, unquoted.
QString definitionPartName(const QString& part);
// One column's definition as the program's CREATE TABLE writes it ("" when it has none).
QString programColumnSql(ProgramFile kind, const QString& table, const QString& column);
// The program's statements that make one missing object of a difference (a table with its indexes,
// a column, an index), from its own text; none for any other difference. A column is added with
// ALTER TABLE ADD COLUMN, which puts it last: where the program puts every column a later version
// added. One that belongs before others is the caller's to mend by rebuilding its table.
QStringList programObjectSql(ProgramFile kind, const SchemaDifference& d);
// Makes what an older version of the program left out of the file (a program table with its
// indexes, a column, an index, each on the list of what earlier versions lacked) from the
// program's own text, for one table or ("") all: inside the caller's transaction when one is open,
// else in one of its own. Nothing else missing is made.
bool addProgramObjects(Database& db, ProgramFile kind, const QString& table, Error* error = nullptr);
// A statement's words for comparing definitions, read by the data layer's one SQL reader: no
// blanks nor comments, names and keywords in capitals and unquoted, strings kept as written.
QStringList normalTokens(const QString& sql);

}  // namespace db

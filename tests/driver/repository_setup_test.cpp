// Where a repository lives, how it is created and seeded, and the statement
// sets every backend must keep in step with.

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <thread>
#include <vector>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include "driver/data_set.h"
#include "driver/dialect_seed.h"
#include "driver/repository.h"
#include "repository_fixture.h"
#include "text/error.h"

namespace ambrix {
namespace {

// ---------------------------------------------------------------------------
// Locations

TEST(RepositoryLocation, ReadsEveryAcceptedForm) {
  RepositoryLocation sqlite = ParseRepositoryLocation("sqlite:/var/lib/ambrix/r.sqlite3");
  EXPECT_EQ(sqlite.backend, Backend::SQLite);
  EXPECT_EQ(sqlite.path, "/var/lib/ambrix/r.sqlite3");
  EXPECT_FALSE(sqlite.InMemory());

  EXPECT_TRUE(ParseRepositoryLocation("sqlite::memory:").InMemory());
  EXPECT_EQ(ParseRepositoryLocation("sqlite:rel/r.db").path, QDir::current().absoluteFilePath("rel/r.db").toStdString());
  EXPECT_EQ(ParseRepositoryLocation("sqlite:~/r.db").path, (QDir::homePath() + "/r.db").toStdString());

  RepositoryLocation pg = ParseRepositoryLocation("postgresql://team@db.example:6543/ambrix");
  EXPECT_EQ(pg.backend, Backend::PostgreSQL);
  EXPECT_EQ(pg.user, "team");
  EXPECT_EQ(pg.host, "db.example");
  EXPECT_EQ(pg.port, 6543);
  EXPECT_EQ(pg.database, "ambrix");
  EXPECT_EQ(ParseRepositoryLocation(pg.ToString()).database, "ambrix");

  RepositoryLocation bare = ParseRepositoryLocation("postgres://localhost");
  EXPECT_EQ(bare.host, "localhost");
  EXPECT_EQ(bare.port, -1);
  EXPECT_TRUE(bare.user.empty());
  EXPECT_TRUE(bare.database.empty());
  EXPECT_EQ(ParseRepositoryLocation("postgresql://u@[::1]:5432/d").host, "::1");
}

TEST(RepositoryLocation, RejectsOtherFormsNamingTheAcceptedOnes) {
  for (const char* text : {"", "sqlite:", "mysql://x/y", "/plain/path.db", "postgresql://u@h/a/b", "postgresql://u@h/d?sslmode=require"}) {
    try {
      ParseRepositoryLocation(text);
      ADD_FAILURE() << "accepted \"" << text << "\"";
    } catch (const Error& error) {
      EXPECT_NE(std::string(error.what()).find(text), std::string::npos) << error.what();
    }
  }
}

TEST(RepositoryLocation, RefusesAPasswordAndNeverWritesOne) {
  for (const char* text : {"postgresql://team:secret@host/db", "postgresql://team:secret@host:port/db"}) {
    try {
      ParseRepositoryLocation(text);
      ADD_FAILURE() << "a password was accepted";
    } catch (const Error& error) {
      EXPECT_EQ(std::string(error.what()).find("secret"), std::string::npos) << error.what();
      EXPECT_NE(std::string(error.what()).find("postgresql://team:***@host"), std::string::npos) << error.what();
    }
  }
}

TEST(RepositoryLocation, DefaultLivesInTheUsersDataFolder) {
  const char* saved = std::getenv("XDG_DATA_HOME");
  const std::string old = saved ? saved : "";
  setenv("XDG_DATA_HOME", "/tmp/xdg-data", 1);
  EXPECT_EQ(DefaultRepositoryLocation().path, "/tmp/xdg-data/ambrix/repository.sqlite3");
  setenv("XDG_DATA_HOME", "relative/not/allowed", 1);
  EXPECT_EQ(DefaultRepositoryLocation().path, (QDir::homePath() + "/.local/share/ambrix/repository.sqlite3").toStdString());
  unsetenv("XDG_DATA_HOME");
  EXPECT_EQ(DefaultRepositoryLocation().path, (QDir::homePath() + "/.local/share/ambrix/repository.sqlite3").toStdString());
  if (saved) setenv("XDG_DATA_HOME", old.c_str(), 1);
}

// ---------------------------------------------------------------------------
// Statement sets

TEST(StatementSets, EveryBackendHasEachReferenceStatementWithTheSameParameters) {
  const StatementSet& reference = Statements(Backend::SqlAnywhere);
  for (Backend backend : {Backend::SQLite, Backend::PostgreSQL}) {
    const StatementSet& set = Statements(backend);
    for (const std::string& name : reference.Names()) {
      ASSERT_TRUE(set.Has(name)) << BackendName(backend) << " lacks " << name;
      auto params = PlaceholderNames(set.Text(name));
      auto expected = PlaceholderNames(reference.Text(name));
      EXPECT_EQ(std::set<std::string>(params.begin(), params.end()), std::set<std::string>(expected.begin(), expected.end()))
          << BackendName(backend) << " " << name;
    }
    for (const std::string& name : set.Names())
      EXPECT_TRUE(reference.Has(name) || name.rfind("dsProject.", 0) == 0) << BackendName(backend) << " adds " << name;
  }
}

TEST(StatementSets, ReferenceRunTimeStatementsReadAsWritten) {
  const StatementSet& reference = Statements(Backend::SqlAnywhere);
  EXPECT_EQ(reference.ObjectCountStatement(12).toStdString(),
            "select t.Name, count( o.Object_id ) as CountObject\r\nfrom MetaObject o\r\n  key join TypeObject t\r\n"
            "where Project_id = 12\r\ngroup by t.Name\r\norder by t.Name");
  EXPECT_EQ(reference.AlarmPurgeStatement(3, "'table', 'index'").toStdString(),
            "delete from AlarmObject\r\nwhere Object_id in (\r\n  select o.Object_id\r\n  from MetaObject o\r\n"
            "    key join TypeObject t\r\n  where t.Name in ('table', 'index') and o.DestScript is null"
            " and o.Project_id = 3 )");
  EXPECT_EQ(reference.ObjectsToCompileStatement(3, "'view'").toStdString(),
            "select o.Object_id\r\nfrom MetaObject o\r\n  key join TypeObject t\r\n"
            "where t.Name in ('view') and o.DestScript is null and Project_id = 3\r\n"
            "order by ParentObject_id, t.TypeObject_id, o.Object_id");
  EXPECT_EQ(reference.DropScriptsStatement(3, "'view'").toStdString(),
            "select o.DropScript\r\nfrom MetaObject o\r\n  key join TypeObject t\r\n"
            "where t.Name in ('view') and o.DropScript is not null and Project_id = 3\r\n"
            "order by t.Num desc, o.ParentObject_id, o.Object");
  EXPECT_EQ(reference.CreationScriptsStatement(3, "'view'").toStdString(),
            "select o.Object, o.DestScript\r\nfrom MetaObject o\r\n  key join TypeObject t\r\n"
            "where t.Name in ('view') and o.DestScript is not null and Project_id = 3\r\n"
            "order by t.Num, o.ParentObject_id, o.Object");
}

TEST(StatementSets, PlaceholdersSkipQuotesCommentsAndCasts) {
  const struct {
    const char* text;
    std::vector<std::string> names;
  } cases[] = {
      {"select :a, :b, :a", {"a", "b"}},
      {"select ':no', \":no\" from t where x = :yes", {"yes"}},
      {"select x::text, 'it''s :no' from t where y = :y1", {"y1"}},
      {"select 1 -- :no\nfrom t where z = :z /* :no */", {"z"}},
      {"select 1", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(PlaceholderNames(QString::fromUtf8(c.text)), c.names) << c.text;
}

TEST(StatementSets, ScriptsSplitAtSemicolonsOutsideQuotesAndComments) {
  const auto parts = SplitSqlScript(
      "create table a( x text default ';' ); -- a comment; still\n"
      "create function f() returns int language sql as $$ select 1; $$;\n"
      "/* block; */ insert into a values( 'it''s;' )");
  ASSERT_EQ(parts.size(), 3u);
  EXPECT_EQ(parts[0].toStdString(), "create table a( x text default ';' )");
  EXPECT_EQ(parts[1].toStdString(), "create function f() returns int language sql as $$ select 1; $$");
  EXPECT_EQ(parts[2].toStdString(), "insert into a values( 'it''s;' )");
}

// ---------------------------------------------------------------------------
// Creation and seeding

using Seeding = test::ScratchTest;

TEST_P(Seeding, InstallLoadsTheDialectTheProgramCarries) {
  auto repository = Repository::Connect(location());
  repository->Install();
  ASSERT_TRUE(repository->IsInstalled());
  for (const DialectTable& table : DialectTables()) {
    const int count = repository->Run(QString::fromStdString("select count(*) from " + table.table)).rows[0][0].toInt();
    EXPECT_EQ(count, static_cast<int>(table.rows.size())) << table.table;
  }
  DataSet words(*repository, "dsResevedWord");
  words.SetParam("Dialect_id", 1);
  words.Open();
  EXPECT_GT(words.RowCount(), 100);
  ASSERT_TRUE(words.Locate("TypeReservedWord", QStringLiteral("BLOCK")));
  EXPECT_EQ(words.Text("StartWord"), "(");
  EXPECT_EQ(words.Text("EndWord"), ")");
  DataSet types(*repository, "dsTypeObject");
  types.SetParam("Dialect_id", 1);
  types.Open();
  EXPECT_EQ(types.RowCount(), 14);
}

TEST_P(Seeding, AFailedInstallLeavesTheDatabaseEmpty) {
  auto repository = Repository::Connect(location());
  // Loading rows that break a foreign key fails the whole installation.
  EXPECT_THROW(repository->InTransaction([&] {
    repository->RunScript(std::string("create table Probe( x integer );"));
    repository->Run(QStringLiteral("insert into Nowhere values( 1 )"));
  }),
               RepositoryError);
  EXPECT_TRUE(repository->IsEmpty());
}

TEST_P(Seeding, OpeningAnOlderRepositoryBringsTheProgramsDialectRowsUpToDate) {
  {
    auto repository = Repository::Connect(location());
    repository->Install();
    // What an earlier version carried: an alarm kind fewer, an alarm text
    // and a reserved word of another kind, and a dialect of the user's own.
    repository->Run(QStringLiteral("delete from Alarm where Alarm_id = 8"));
    repository->Run(QStringLiteral("update Alarm set Name = 'old text' where Alarm_id = 1"));
    repository->Run(QStringLiteral("update ReservedWord set TypeReservedWord = 'KEYWORD' where StartWord = 'CREATE TABLE'"));
    repository->Run(QStringLiteral("insert into Dialect( Dialect_id, Name ) values( 2, 'own' )"));
    repository->Run(QStringLiteral("insert into ReservedWord( Dialect_id, StartWord, TypeReservedWord, IsWord, IsMain ) "
                                   "values( 2, 'OWN', 'KEYWORD', 1, 0 )"));
    repository->RunNamed("dsProject.Insert", {{"Name", "Kept"}, {"Dialect_id", 1}});
  }
  auto repository = Repository::Open(location());
  for (const DialectTable& table : DialectTables()) {
    const QString count = table.table == "ReservedWord"
                              ? QStringLiteral("select count(*) from ReservedWord where Dialect_id = 1")
                              : QString::fromStdString("select count(*) from " + table.table + " where 1 = 1");
    const int expected = static_cast<int>(table.rows.size()) + (table.table == "Dialect" ? 1 : 0);
    EXPECT_EQ(repository->Run(count).rows[0][0].toInt(), expected) << table.table;
  }
  EXPECT_EQ(repository->Run(QStringLiteral("select VarName from Alarm where Alarm_id = 8")).rows.at(0)[0].toString(),
            "TriggerInsteadOf");
  EXPECT_NE(repository->Run(QStringLiteral("select Name from Alarm where Alarm_id = 1")).rows.at(0)[0].toString(),
            "old text");
  EXPECT_EQ(repository
                ->Run(QStringLiteral("select TypeReservedWord from ReservedWord "
                                     "where Dialect_id = 1 and StartWord = 'CREATE TABLE'"))
                .rows.at(0)[0]
                .toString(),
            "DML");
  EXPECT_EQ(repository->Run(QStringLiteral("select count(*) from ReservedWord where Dialect_id = 2")).rows[0][0].toInt(), 1);
  EXPECT_EQ(repository->RunNamed("dsProject").rows.size(), 1u);
}

// A repository whose index held names as stored (an earlier version) gets
// one on the folded name when opened: unique when no two objects of it
// differ in the case of a Cyrillic letter only, else not (both objects
// stay, and a look-up finds the first).
TEST_P(Seeding, OpeningAnOlderRepositoryIndexesTheFoldedNames) {
  // As stored: SQLite's NOCASE folds ASCII only, and so does PostgreSQL's
  // lower() under a C locale.
  const QString olderIndex = QStringLiteral(
      "create unique index MetaObject_Name on MetaObject( Project_id, Object, TypeObject_id, "
      "coalesce( ParentObject_id, 0 ) )");
  for (const bool twoInOneCase : {false, true}) {
    SCOPED_TRACE(twoInOneCase ? "with names one in the new folding" : "with distinct names");
    std::unique_ptr<Repository> older = Repository::Connect(location());
    if (older->IsEmpty()) older->Install();
    older->Run(QStringLiteral("delete from Project"));
    // Made before the schema version was recorded.
    if (older->HasVersionTable()) older->Execute(QStringLiteral("drop table RepositoryVersion"));
    older->Execute(QStringLiteral("drop index MetaObject_Name"));
    older->Execute(olderIndex);
    const int project =
        older->RunNamed("dsProject.Insert", {{"Name", "Old"}, {"Dialect_id", 1}}).rows.at(0).at(0).toInt();
    for (const char* name : {"Заказы", twoInOneCase ? "ЗАКАЗЫ" : "Клиенты"})
      older->RunNamed("cmdScriptAppend", {{"Object", QString::fromUtf8(name)},
                                          {"TypeObject_id", 4},
                                          {"Project_id", project},
                                          {"SourceScript", QStringLiteral("source")}});
    older.reset();

    std::unique_ptr<Repository> repository = Repository::Open(location());
    const QueryResult found = repository->RunNamed(
        "dsScript", {{"Project_id", project}, {"Object", QStringLiteral("зАкАзЫ")}, {"TypeObject_id", 4}});
    ASSERT_EQ(found.rows.size(), twoInOneCase ? 2u : 1u);
    EXPECT_EQ(found.rows[0][1].toString(), QStringLiteral("Заказы"));
    const bool unique = [&] {
      try {
        repository->RunNamed("cmdScriptAppend", {{"Object", QStringLiteral("КЛИЕНТЫ")},
                                                 {"TypeObject_id", 4},
                                                 {"Project_id", project},
                                                 {"SourceScript", QStringLiteral("source")}});
        return false;
      } catch (const RepositoryError&) {
        return true;
      }
    }();
    EXPECT_EQ(unique, !twoInOneCase);
  }
}

AMBRIX_ALL_BACKENDS(Seeding);

TEST(SQLiteRepository, IsCreatedOnFirstUseAndKeptAfterwards) {
  QTemporaryDir dir;
  const std::string path = dir.filePath("nested/folder/repository.sqlite3").toStdString();
  const RepositoryLocation location = ParseRepositoryLocation("sqlite:" + path);
  int projectId = 0;
  {
    auto repository = Repository::Open(location);
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(path)));
    EXPECT_EQ(repository->Run(QStringLiteral("pragma journal_mode")).rows[0][0].toString(), "wal");
    EXPECT_EQ(repository->Run(QStringLiteral("pragma foreign_keys")).rows[0][0].toInt(), 1);
    projectId = repository->RunNamed("dsProject.Insert", {{"Name", "Kept"}, {"Dialect_id", 1}}).rows[0][0].toInt();
  }
  auto again = Repository::Open(location);
  const QueryResult projects = again->RunNamed("dsProject");
  ASSERT_EQ(projects.rows.size(), 1u);
  EXPECT_EQ(projects.rows[0][0].toInt(), projectId);
  EXPECT_EQ(again->Run(QStringLiteral("select count(*) from Dialect")).rows[0][0].toInt(), 1);
}

// What each of `programs` threads opening `location` at the same time met:
// empty when the open succeeded.
std::vector<std::string> OpenAtOnce(const RepositoryLocation& location, int programs) {
  std::vector<std::string> errors(static_cast<std::size_t>(programs));
  std::vector<std::thread> openers;
  for (std::string& error : errors)
    openers.emplace_back([&location, &error] {
      try {
        Repository::Open(location);
      } catch (const std::exception& e) {
        error = e.what();
      }
    });
  for (auto& opener : openers) opener.join();
  return errors;
}

TEST(SQLiteRepository, TwoProgramsCreatingTheSameFileAtOnceBothGetIt) {
  QTemporaryDir dir;
  const RepositoryLocation location =
      ParseRepositoryLocation("sqlite:" + dir.filePath("repository.sqlite3").toStdString());
  const std::vector<std::string> errors = OpenAtOnce(location, 2);
  EXPECT_EQ(errors[0], "");
  EXPECT_EQ(errors[1], "");
  EXPECT_EQ(Repository::Open(location)->Run(QStringLiteral("select count(*) from Dialect")).rows[0][0].toInt(), 1);
}

// Setting the journal mode of a new file while another program installs the
// repository in it can meet "database is locked" at once (SQLite does not
// wait there, so that two connections never wait for each other): opening
// tries again. Many rounds of four openers make the meeting all but certain.
TEST(SQLiteRepository, ManyProgramsOpeningANewFileAtOnceAllGetIt) {
  QTemporaryDir dir;
  for (int round = 0; round < 12; ++round) {
    const RepositoryLocation location = ParseRepositoryLocation(
        "sqlite:" + dir.filePath(QStringLiteral("repository%1.sqlite3").arg(round)).toStdString());
    for (const std::string& error : OpenAtOnce(location, 4)) EXPECT_EQ(error, "") << "round " << round;
  }
}

TEST(SQLiteRepository, InMemoryRepositoriesAreSeparate) {
  auto first = Repository::Open(InMemoryRepositoryLocation());
  auto second = Repository::Open(InMemoryRepositoryLocation());
  first->RunNamed("dsProject.Insert", {{"Name", "Only here"}, {"Dialect_id", 1}});
  EXPECT_EQ(first->RunNamed("dsProject").rows.size(), 1u);
  EXPECT_EQ(second->RunNamed("dsProject").rows.size(), 0u);
}

TEST(SQLiteRepository, UnwritablePlaceFailsWithTheLocation) {
  QTemporaryDir dir;
  const QString blocker = dir.filePath("file");
  QFile(blocker).open(QIODevice::WriteOnly);
  const RepositoryLocation location = ParseRepositoryLocation("sqlite:" + (blocker + "/repository.sqlite3").toStdString());
  try {
    Repository::Open(location);
    FAIL() << "opened below a plain file";
  } catch (const RepositoryError& error) {
    EXPECT_NE(std::string(error.what()).find(blocker.toStdString()), std::string::npos) << error.what();
  }
}

TEST(PostgreSQLRepository, UnreachableServerFailsWithoutHanging) {
  // Nothing listens on port 1 of the loopback interface.
  try {
    Repository::Open(ParseRepositoryLocation("postgresql://nobody@127.0.0.1:1/none"));
    FAIL() << "connected to nothing";
  } catch (const RepositoryError& error) {
    EXPECT_NE(std::string(error.what()).find("postgresql://nobody@127.0.0.1:1/none"), std::string::npos) << error.what();
  }
}

}  // namespace
}  // namespace ambrix

/*
 * Turns a dialect's reserved-word rows into the term list and the shared conversion context, and
 * takes that state down again in a safe order. ReservedWordRows picks one dialect's rows from a
 * table. LoadTerms first empties everything through ForgetTerms. It then registers each row as a
 * comment, word or delimiter term, keeps the four required special terms in Context, and prepares
 * the list. The registries and word lists refer to terms of Terms, so ForgetTerms and the
 * destructor empty them before the terms. The object-name methods forward to the namespace's free
 * functions.
 */
#include "conversion/convert_core.h"

#include "conversion/register_analizers.h"
#include "parser/parser_text_word_list.h"  // completes parser_word_list.h
#include "recognition/commands.h"
#include "text/error.h"
#include "text/string_helpers.h"
#include "text/tsv_table.h"

namespace ambrix {

namespace {

// Tag lists handed to every registered term: a row with IsMain 1 gets kMainTags, any other value
// gets kChildTags.
const std::vector<std::string> kMainTags{"main"};
const std::vector<std::string> kChildTags{"child"};

// Expects the type already upper-cased and trimmed, so "sysfunc " arrives as SYSFUNC and gives
// csCapitalized; any type not named here gives csLower.
TCaseStyle CaseStyleOfType(const std::string& upperType) {
  if (upperType == "SYSCOMMAND" || upperType == "SYSGLOBALVAR" || upperType == "SYSOPTION") return csUpper;
  if (upperType == "SYSFUNC") return csCapitalized;
  return csLower;
}

// The first registered term of a required type, or the error that names it.
TTerm* RequiredTerm(const TTermList& terms, std::string_view typeName, const char* message) {
  // The search starts at 0, so the earliest registered term of the type wins; a negative index
  // means none was registered.
  const int index = terms.IndexOfType(typeName, 0);
  if (index < 0) throw Error(message);
  return terms.Items(index);
}

}  // namespace

std::vector<TReservedWordRow> ReservedWordRows(const TTsvTable& table, int dialectId) {
  std::vector<TReservedWordRow> rows;
  // The total row count is only an upper bound, since rows of other dialects are skipped.
  rows.reserve(static_cast<std::size_t>(table.RowCount()));
  for (int i = 0; i < table.RowCount(); ++i) {
    if (table.Int(i, "Dialect_id") != dialectId) continue;
    TReservedWordRow row;
    row.StartWord = table.Text(i, "StartWord");
    row.TypeReservedWord = table.Text(i, "TypeReservedWord");
    // Field keeps the null of an absent end word, where Text would give a string.
    row.EndWord = table.Field(i, "EndWord");
    row.IsWord = table.Int(i, "IsWord");
    row.IsMain = table.Int(i, "IsMain");
    rows.push_back(std::move(row));
  }
  return rows;
}

// Context is declared before Commands and Analizers, so it is built before they receive it.
TConvertCore::TConvertCore() : Commands(Context), Analizers(Context) { Context.Terms = &Terms; }

TConvertCore::~TConvertCore() {
  // Everything that points at terms goes before the terms.
  Analizers.Clear();
  Commands.Clear();
  Part.Clear();
  Part.LetGoOfArena();
  Words.Clear();
}

void TConvertCore::ForgetTerms() {
  Analizers.Clear();
  Commands.Clear();
  Part.Clear();
  Part.LetGoOfArena();
  Words.Clear();
  // The special-term pointers are nulled before Terms is cleared, so none is left pointing at a
  // freed term.
  Context.ObjectDivTerm = nullptr;
  Context.ListDivTerm = nullptr;
  Context.BlockTerm = nullptr;
  Context.TextTerm = nullptr;
  Terms.Clear();
}

void TConvertCore::LoadTerms(const std::vector<TReservedWordRow>& rows) {
  ForgetTerms();
  for (const TReservedWordRow& row : rows) {
    // A blank end word is no end word: a pair whose end is blanks could
    // never close.
    const std::string endWord(row.EndWord ? Trim(*row.EndWord) : std::string_view());
    // Only exactly 1 turns a flag on; 0, 2 or -1 all leave it off.
    const bool isWord = row.IsWord == 1;
    const std::vector<std::string>& tags = row.IsMain == 1 ? kMainTags : kChildTags;
    // Only the comparisons use the upper-cased type; AddWord and AddDelimiter receive the row's
    // type text as written.
    const std::string type = UpperTrim(row.TypeReservedWord);

    if (type == "COMMENT") {
      if (endWord.empty())
        Terms.AddLineComment(row.StartWord, isWord, tags);
      else
        Terms.AddBlockComment(row.StartWord, endWord, isWord, tags);
      continue;
    }
    const TCaseStyle style = CaseStyleOfType(type);
    if (endWord.empty()) {
      // Only single OBJECT_DIV words ignore a touching digit, so the full stop in 1.5 does not
      // split a name.
      const TCharClasses ignoreNear = type == "OBJECT_DIV" ? ccDigit : 0;
      Terms.AddWord(row.TypeReservedWord, row.StartWord, isWord, ignoreNear, style, tags);
    } else {
      // TEXT and OBJECT_NAME pairs do not nest: a second opening inside them is plain content.
      const bool nested = type != "TEXT" && type != "OBJECT_NAME";
      Terms.AddDelimiter(row.TypeReservedWord, row.StartWord, endWord, isWord, nested, style, tags);
    }
  }

  // Terms are still in registration order here, so the first of each type is
  // the first row read.
  Context.ObjectDivTerm = RequiredTerm(Terms, "OBJECT_DIV", "Разделитель обьектов имени не найден");
  Context.ListDivTerm = RequiredTerm(Terms, "LIST_DIV", "Разделитель параметров не найден");
  Context.BlockTerm = RequiredTerm(Terms, "BLOCK", "Разделитель блока не найден");
  Context.TextTerm = RequiredTerm(Terms, "TEXT", "Разделитель текста не найден");
  // These names are fixed and do not come from the rows.
  Context.CommentTermName = "#COMMENT#";
  Context.TextTermName = "TEXT";
  // Prepare runs only after the special terms are found, so a missing required type leaves the
  // list unprepared.
  Terms.Prepare();
}

void TConvertCore::RegisterCommands() { ambrix::RegisterCommands(Commands); }

void TConvertCore::RegisterAnalizers() { ambrix::RegisterAnalizers(Analizers); }

void TConvertCore::Close() { ForgetTerms(); }

std::string TConvertCore::ClearObjectName(std::string_view name) { return ambrix::ClearObjectName(name); }

TObjectName TConvertCore::SplitObjectName(const TParserWordList& words, int index) const {
  return ambrix::SplitObjectName(words, index);
}

std::string TConvertCore::ParseObjectName(const TParserWordList& words, int index, int& lastIndex) const {
  return ambrix::ParseObjectName(words, index, lastIndex);
}

}  // namespace ambrix

/*
 * Converts one object with the analyzer registered for its type, in a fixed order, and turns the
 * marks that rules left on the output into alarms. Both ConvertObject overloads forward to
 * ConvertInto. The destination is either a list of lines or one text; each needs clear and a
 * matching PrintAll. ReportAlarmMarks runs after printing, because it reads the output positions
 * that printing gave the words.
 */
#include "conversion/convert_object.h"

#include <algorithm>

#include "conversion/alarm_object.h"
#include "conversion/analizer_object.h"
#include "parser/parser_text_word_list.h"
#include "parser/parser_word_list.h"
#include "text/string_helpers.h"

namespace ambrix {

namespace {

// The calling order both forms share; `Dest` is the list of lines or the text.
template <class Dest>
bool ConvertInto(TAnalizerObjectList& Analizers, const std::string& TypeName, const std::string& ParentName,
                 const std::string& ObjectName, TParserWordList& Words, Dest& DestOut,
                 std::vector<std::string>& DropLines, TAlarmList& Alarms, TCompileFrame Frame,
                 const std::function<void(const std::string&)>& Log, const std::string& ParentTypeName) {
  // The outputs are emptied first, so a false result still leaves them empty.
  DestOut.clear();
  DropLines.clear();
  Alarms.Clear();
  const int index = Analizers.IndexOfTypeName(0, TypeName);
  // Without an analyzer nothing is converted and nothing is logged.
  if (index < 0) return false;
  TAnalizerObject& analizer = Analizers.Items(index);

  Words.EnsureTextList();
  analizer.SetParentTypeName(UpperTrim(ParentTypeName));
  // In a WholeRun the caller's BeginCompileAll frames the run, so only a single object is framed
  // here.
  const bool single = Frame == TCompileFrame::SingleObject;
  if (single) analizer.BeginCompile();
  try {
    analizer.Convert(ParentName, ObjectName, Words);
    // Printing must come before the alarm steps: ReportAlarmMarks reads each word's OutLine and
    // OutCol, which the print sets.
    Words.RootTextList()->PrintAll(DestOut);
    analizer.CheckAlarms(ParentName, ObjectName, Words, Alarms);
    ReportAlarmMarks(Words, Alarms);
    analizer.GetDropScript(ParentName, ObjectName, DropLines);
  } catch (...) {
    // A failed conversion leaves no half results for the caller to store.
    DestOut.clear();
    DropLines.clear();
    Alarms.Clear();
    // EndCompile still pairs with BeginCompile when a step throws, before the exception goes on.
    if (single) analizer.EndCompile();
    throw;
  }
  if (single) analizer.EndCompile();

  // The log line is written only after a conversion that raised nothing.
  if (Log) Log("Скомпилирован обьект [" + ObjectName + "]");
  return true;
}

}  // namespace

bool ConvertObject(TAnalizerObjectList& Analizers, const std::string& TypeName,
                   const std::string& ParentName, const std::string& ObjectName,
                   TParserWordList& Words, std::vector<std::string>& DestLines,
                   std::vector<std::string>& DropLines, TAlarmList& Alarms, TCompileFrame Frame,
                   const std::function<void(const std::string&)>& Log, const std::string& ParentTypeName) {
  return ConvertInto(Analizers, TypeName, ParentName, ObjectName, Words, DestLines, DropLines, Alarms, Frame, Log,
                     ParentTypeName);
}

bool ConvertObject(TAnalizerObjectList& Analizers, const std::string& TypeName,
                   const std::string& ParentName, const std::string& ObjectName,
                   TParserWordList& Words, std::string& DestText,
                   std::vector<std::string>& DropLines, TAlarmList& Alarms, TCompileFrame Frame,
                   const std::function<void(const std::string&)>& Log, const std::string& ParentTypeName) {
  return ConvertInto(Analizers, TypeName, ParentName, ObjectName, Words, DestText, DropLines, Alarms, Frame, Log,
                     ParentTypeName);
}

void ReportAlarmMarks(TParserWordList& Words, TAlarmList& Alarms) {
  TParserTextWordList* text = Words.RootTextList();
  // Without an editable text or without marks, Alarms is left untouched.
  if (text == nullptr || text->AlarmMarks.empty()) return;
  struct Placed {
    TTextPoint Pos;
    const TAlarmMark* Mark;
  };
  std::vector<Placed> placed;
  placed.reserve(text->AlarmMarks.size());
  const TParserTextWord* last = text->Last();
  for (const TAlarmMark& mark : text->AlarmMarks) {
    const TParserTextWord* at = mark.At ? mark.At : last;
    TTextPoint pos{1, 1};
    if (at) pos = {at->OutLine, at->OutCol};
    placed.push_back({pos, &mark});
  }
  // The sort is by line, then column, and it is stable: marks at (3,5), (2,9), (3,5) come out as
  // (2,9), then both (3,5) in their original order.
  std::stable_sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) {
    return a.Pos.Line != b.Pos.Line ? a.Pos.Line < b.Pos.Line : a.Pos.Col < b.Pos.Col;
  });
  // The alarms are appended after whatever CheckAlarms already put in the list.
  for (const Placed& p : placed) Alarms.AddAlarm(p.Mark->VarName, p.Mark->Word, p.Pos);
}

}  // namespace ambrix

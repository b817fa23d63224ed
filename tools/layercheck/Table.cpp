// The layer table: its rows as ARCHITECTURE.md writes them.
#include "tools/layercheck/Table.h"

#include <algorithm>
#include <functional>
#include <sstream>

namespace LayerCheck {

// Only blanks, tabs and carriage returns are cut, so a line read by getline from CRLF text loses
// its '\r'; an all-blank text gives the empty string rather than a substr at npos.
std::string Trim(const std::string& Text) {
  const auto First = Text.find_first_not_of(" \t\r");
  if (First == std::string::npos)
    return std::string();
  const auto Last = Text.find_last_not_of(" \t\r");
  return Text.substr(First, Last - First + 1);
}

namespace {

// ASCII only: letters outside A to Z pass unchanged, which is enough for the table's column names
// and keywords.
std::string Lower(std::string Text) {
  for (char& C : Text)
    if (C >= 'A' && C <= 'Z')
      C = static_cast<char>(C - 'A' + 'a');
  return Text;
}

// Every backtick goes, not only those at the ends, and the trim comes after, so "` a`b `" becomes
// "ab".
std::string WithoutBackticks(const std::string& Text) {
  std::string Result;
  for (const char C : Text)
    if (C != '`')
      Result += C;
  return Trim(Result);
}

// The cells of a table line ("| a | b |"); empty when the line is no row.
std::vector<std::string> Cells(const std::string& Line) {
  // Example: "| a | b |" splits at the bars at 4 and 8 into "a" and "b"; the final bar leaves
  // nothing, so no empty last cell appears, while "| a | b" still gives "b" as the rest.
  const std::string Row = Trim(Line);
  std::vector<std::string> Result;
  if (Row.size() < 2 || Row.front() != '|')
    return Result;
  std::size_t Start = 1;
  while (Start < Row.size()) {
    const std::size_t Bar = Row.find('|', Start);
    if (Bar == std::string::npos) {
      const std::string Rest = Trim(Row.substr(Start));
      if (!Rest.empty())
        Result.push_back(Rest);
      break;
    }
    Result.push_back(Trim(Row.substr(Start, Bar - Start)));
    Start = Bar + 1;
  }
  return Result;
}

// The first four cells must be layer, folder, library and Qt in this order, compared without case
// or backticks; any cells after them are left to OptionalColumns.
bool IsHeaderRow(const std::vector<std::string>& Row) {
  static const char* const Names[] = {"layer", "folder", "library", "qt"};
  if (Row.size() < std::size(Names))
    return false;
  for (std::size_t Index = 0; Index < std::size(Names); ++Index)
    if (Lower(WithoutBackticks(Row[Index])) != Names[Index])
      return false;
  return true;
}

// A cell of only spaces cannot pass, as Cells trims it to empty, so "|---|:--:|" qualifies and "|
// |" does not.
bool IsSeparatorRow(const std::vector<std::string>& Row) {
  return !Row.empty() && std::all_of(Row.begin(), Row.end(), [](const std::string& Cell) {
    return !Cell.empty() && Cell.find_first_not_of("-: ") == std::string::npos;
  });
}

// Where the optional columns stand, by their names after the first four;
// absent ones stay npos.
struct TColumns {
  std::size_t Uses = std::string::npos;
  std::size_t Posix = std::string::npos;
};

TColumns OptionalColumns(const std::vector<std::string>& Header) {
  TColumns Columns;
  // Only indexes from 4 on are looked at, so these names among the first four count for nothing; a
  // name written twice keeps its last index.
  for (std::size_t Index = 4; Index < Header.size(); ++Index) {
    const std::string Name = Lower(WithoutBackticks(Header[Index]));
    if (Name == "uses")
      Columns.Uses = Index;
    else if (Name == "posix")
      Columns.Posix = Index;
  }
  return Columns;
}

// The entries of a cell, separated by commas; none for an empty cell or "-".
std::vector<std::string> EntriesOfCell(const std::string& Cell) {
  std::vector<std::string> Entries;
  std::istringstream Stream(Cell);
  std::string Entry;
  // Empty pieces and "-" are dropped, so "a,,b" gives a and b, and "-" alone gives no entries.
  while (std::getline(Stream, Entry, ',')) {
    Entry = Trim(Entry);
    if (!Entry.empty() && Entry != "-")
      Entries.push_back(Entry);
  }
  return Entries;
}

// A name written in backticks, without them; Fail is given it otherwise.
std::string Backticked(const std::string& Text,
                       const std::function<void(const std::string&)>& Fail) {
  const std::string Name = Trim(Text);
  // At least three characters, so "``" with nothing inside is refused; the Fail lambdas passed
  // here throw, so the return runs only for a written name.
  if (Name.size() < 3 || Name.front() != '`' || Name.back() != '`')
    Fail(Name);
  return WithoutBackticks(Name);
}

// The folders or headers of a cell, each written in backticks. Keyword, when
// given, may stand among them without backticks: Found tells whether it did.
// Fail is given a name without backticks.
std::vector<std::string> NamesOfCell(const std::string& Cell,
                                     const std::function<void(const std::string&)>& Fail,
                                     const char* Keyword = nullptr, bool* Found = nullptr) {
  std::vector<std::string> Names;
  for (const std::string& Entry : EntriesOfCell(Cell)) {
    // The keyword is matched in lower case, so "Below" counts; Found is written without a check,
    // so a caller giving Keyword must give Found.
    if (Keyword != nullptr && Lower(Entry) == Keyword) {
      *Found = true;
      continue;
    }
    Names.push_back(Backticked(Entry, Fail));
  }
  return Names;
}

// The column "POSIX" of a row that names what it may use: headers, the C
// library's functions and Qt's classes, and those given to one header's
// module ("`fopen` in `Faultpost/PFile.h`").
void ReadPosixCell(const std::string& Cell, TFolder& Folder,
                   const std::function<void(const std::string&)>& Fail) {
  const auto NotWritten = [&](const std::string& Name) {
    Fail("the POSIX header \"" + Name + "\" of " + Folder.Path + " is not written as `name`");
  };
  for (const std::string& Entry : EntriesOfCell(Cell)) {
    // With no " in ", substr(0, npos) is the whole entry and Header stays empty; with "`fopen` in
    // `Faultpost/PFile.h`" the name is fopen and the header Faultpost/PFile.h.
    const std::size_t In = Entry.find(" in ");
    std::string Name = Backticked(Entry.substr(0, In), NotWritten);
    const std::string Header =
        In == std::string::npos ? std::string() : Backticked(Entry.substr(In + 4), NotWritten);
    // The order matters: a header alone is a header, a function or Qt class may carry a module,
    // and a header with a module or a computing name is refused.
    if (IsPosixHeader(Name) && Header.empty())
      Folder.PosixHeaders.push_back(std::move(Name));
    else if (IsSystemCall(Name) || IsQtSystemClass(Name))
      Folder.PosixCalls.push_back({std::move(Name), Header});
    else if (IsPosixHeader(Name))
      Fail("the POSIX column of " + Folder.Path + " gives the header " + Name + " to " + Header +
           " alone, as only a function or a class can be given");
    else if (IsComputing(Name))
      Fail("the POSIX column of " + Folder.Path + " names " + Name +
           ", which every row may use as it only computes");
    else
      Fail("the POSIX column of " + Folder.Path + " names " + Name +
           ", which is neither a POSIX header, a function of the C library, a library that the "
           "programs link nor a class of the C++ library or of Qt that reaches the system");
  }
}

TFolder ParseRow(const std::vector<std::string>& Row, int LineNumber, const TColumns& Columns) {
  const auto Fail = [LineNumber](const std::string& What) {
    throw ETableError("line " + std::to_string(LineNumber) + ": " + What);
  };
  if (Row.size() < 4)
    Fail("a row needs a layer, a folder, a library and a Qt column");
  TFolder Folder;
  Folder.Line = LineNumber;
  const std::string Layer = Trim(Row[0]);
  // At most three digits keeps stoi within an int; "0" passes the digit test and is refused by the
  // layer check below.
  if (Layer.empty() || Layer.size() > 3 ||
      Layer.find_first_not_of("0123456789") != std::string::npos)
    Fail("the layer \"" + Layer + "\" is not a number");
  Folder.Layer = std::stoi(Layer);
  if (Folder.Layer < 1)
    Fail("layers start at 1");
  const std::string& PathCell = Trim(Row[1]);
  if (PathCell.size() < 3 || PathCell.front() != '`' || PathCell.back() != '`')
    Fail("the folder \"" + PathCell + "\" is not written as `path`");
  Folder.Path = WithoutBackticks(PathCell);
  // Any "..", even inside a name such as "a..b", is refused, as are absolute paths and a trailing
  // slash.
  if (Folder.Path.empty() || Folder.Path.front() == '/' || Folder.Path.back() == '/' ||
      Folder.Path.find("..") != std::string::npos)
    Fail("the folder \"" + Folder.Path + "\" is not a folder below the root");
  Folder.Library = WithoutBackticks(Row[2]);
  const std::string Qt = Lower(Trim(Row[3]));
  if (Qt != "yes" && Qt != "no")
    Fail("the Qt column of " + Folder.Path + " is neither yes nor no");
  Folder.Qt = Qt == "yes";
  // An absent column stays npos, which no row size reaches; a row shorter than its header skips
  // the column the same way.
  if (Columns.Posix < Row.size()) {
    // yes, no, or the headers the folder may include and the file calls it
    // may make: `iconv.h`, `fopen`, `fopen` in `Faultpost/PFile.h`.
    const std::string Posix = Lower(Trim(Row[Columns.Posix]));
    // The cell is lowered only to match yes and no; ReadPosixCell gets the raw cell, so the names
    // keep their case.
    if (Posix == "yes")
      Folder.AnyPosix = true;
    else if (Posix != "no")
      ReadPosixCell(Row[Columns.Posix], Folder, Fail);
  }
  if (Columns.Uses < Row.size())
    Folder.Uses = NamesOfCell(
        Row[Columns.Uses],
        [&](const std::string& Name) {
          Fail("what " + Folder.Path + " uses, \"" + Name +
               "\", is neither written as `path` nor \"below\"");
        },
        "below", &Folder.UsesAllBelow);
  return Folder;
}

} // namespace

// Lines before the header are skipped, the separator must come directly after it, and the first
// line that is no row ends the table, so any later table is not read.
TTable TTable::Parse(const std::string& Markdown, const std::string& FileName) {
  TTable Table;
  Table.MName = FileName;
  std::istringstream Lines(Markdown);
  std::string Line;
  int LineNumber = 0;
  enum { Searching, Separator, Rows } State = Searching;
  TColumns Columns;
  while (std::getline(Lines, Line)) {
    ++LineNumber;
    const std::vector<std::string> Row = Cells(Line);
    if (State == Searching) {
      if (IsHeaderRow(Row)) {
        State = Separator;
        Columns = OptionalColumns(Row);
      }
      continue;
    }
    if (State == Separator) {
      if (!IsSeparatorRow(Row))
        throw ETableError("line " + std::to_string(LineNumber) +
                          ": the layer table's header is not followed by its separator");
      State = Rows;
      continue;
    }
    if (Row.empty())
      break;
    TFolder Folder = ParseRow(Row, LineNumber, Columns);
    for (const TFolder& Other : Table.MFolders)
      if (Other.Path == Folder.Path)
        throw ETableError("line " + std::to_string(LineNumber) + ": the folder " + Folder.Path +
                          " is named twice");
    Table.MTopLayer = std::max(Table.MTopLayer, Folder.Layer);
    Table.MFolders.push_back(std::move(Folder));
  }
  if (State == Searching)
    throw ETableError("no table with the columns layer, folder, library and Qt");
  if (Table.MFolders.empty())
    throw ETableError("the layer table has no rows");
  // The rules follow the header alone, even where every row leaves the cell empty.
  Table.MRulesUses = Columns.Uses != std::string::npos;
  Table.MRulesPosix = Columns.Posix != std::string::npos;
  // These checks wait until every row is read, as a header or folder may belong to a row further
  // down.
  for (const TFolder& Folder : Table.MFolders) {
    for (const TPosixCall& Call : Folder.PosixCalls)
      if (!Call.Header.empty() && Table.FolderOf(Call.Header) != &Folder)
        throw ETableError("line " + std::to_string(Folder.Line) + ": " + Folder.Path + " gives " +
                          Call.Name + " to " + Call.Header + ", which is not in its folder");
    for (const std::string& Name : Folder.Uses) {
      const auto Fail = [&](const std::string& What) {
        throw ETableError("line " + std::to_string(Folder.Line) + ": " + Folder.Path + " uses " +
                          Name + ", " + What);
      };
      // A folder of the table, or a header in one.
      const auto Named = std::find_if(Table.MFolders.begin(), Table.MFolders.end(),
                                      [&](const TFolder& Other) { return Other.Path == Name; });
      // An exact folder name first, else the row whose folder holds the named header.
      const TFolder* Owner = Named != Table.MFolders.end() ? &*Named : Table.FolderOf(Name);
      if (Owner == nullptr)
        Fail("which is no folder of the table nor in one");
      if (Owner->Layer > Folder.Layer)
        Fail("which is above its layer");
      if (Owner->Path == Folder.Path ||
          (!Folder.Library.empty() && Owner->Library == Folder.Library))
        Fail("which is of its own library");
      // A name written twice fails as soon as its first copy is checked.
      if (std::count(Folder.Uses.begin(), Folder.Uses.end(), Name) > 1)
        Fail("which it names twice");
    }
  }
  return Table;
}

const TFolder* TTable::FolderOf(const std::string& Path) const {
  const TFolder* Best = nullptr;
  for (const TFolder& Folder : MFolders) {
    // The path must be longer and go on with '/', so "Platform" holds "Platform/a.h" but neither
    // "PlatformX/a.h" nor "Platform" itself.
    const bool Holds = Path.size() > Folder.Path.size() &&
                       Path.compare(0, Folder.Path.size(), Folder.Path) == 0 &&
                       Path[Folder.Path.size()] == '/';
    // With rows Platform and Platform/System, "Platform/System/Files.h" gets Platform/System;
    // equal lengths cannot both match, as Parse refuses a folder named twice.
    if (Holds && (Best == nullptr || Folder.Path.size() > Best->Path.size()))
      Best = &Folder;
  }
  return Best;
}

} // namespace LayerCheck

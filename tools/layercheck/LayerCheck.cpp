#include "tools/layercheck/LayerCheck.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <sstream>

namespace LayerCheck {

namespace fs = std::filesystem;

namespace {

std::string Trim(const std::string& Text) {
  const auto First = Text.find_first_not_of(" \t\r");
  if (First == std::string::npos)
    return std::string();
  const auto Last = Text.find_last_not_of(" \t\r");
  return Text.substr(First, Last - First + 1);
}

std::string Lower(std::string Text) {
  for (char& C : Text)
    if (C >= 'A' && C <= 'Z')
      C = static_cast<char>(C - 'A' + 'a');
  return Text;
}

std::string WithoutBackticks(const std::string& Text) {
  std::string Result;
  for (const char C : Text)
    if (C != '`')
      Result += C;
  return Trim(Result);
}

// The cells of a table line ("| a | b |"); empty when the line is no row.
std::vector<std::string> Cells(const std::string& Line) {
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

bool IsHeaderRow(const std::vector<std::string>& Row) {
  static const char* const Names[] = {"layer", "folder", "library", "qt"};
  if (Row.size() < std::size(Names))
    return false;
  for (std::size_t Index = 0; Index < std::size(Names); ++Index)
    if (Lower(WithoutBackticks(Row[Index])) != Names[Index])
      return false;
  return true;
}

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
    const std::size_t In = Entry.find(" in ");
    std::string Name = Backticked(Entry.substr(0, In), NotWritten);
    const std::string Header =
        In == std::string::npos ? std::string() : Backticked(Entry.substr(In + 4), NotWritten);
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
           ", which is neither a POSIX header, a function of the C library nor a class of Qt "
           "that reaches the system");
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
  if (Folder.Path.empty() || Folder.Path.front() == '/' || Folder.Path.back() == '/' ||
      Folder.Path.find("..") != std::string::npos)
    Fail("the folder \"" + Folder.Path + "\" is not a folder below the root");
  Folder.Library = WithoutBackticks(Row[2]);
  const std::string Qt = Lower(Trim(Row[3]));
  if (Qt != "yes" && Qt != "no")
    Fail("the Qt column of " + Folder.Path + " is neither yes nor no");
  Folder.Qt = Qt == "yes";
  if (Columns.Posix < Row.size()) {
    // yes, no, or the headers the folder may include and the file calls it
    // may make: `iconv.h`, `fopen`, `fopen` in `Faultpost/PFile.h`.
    const std::string Posix = Lower(Trim(Row[Columns.Posix]));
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

// A token of code: a name or number, "::" or "->", or any other mark, with
// its line.
struct TToken {
  std::string Text;
  int Line = 0;
  bool Directive = false; // of a preprocessor line other than an include
};

const std::string NoText;

bool IsNameChar(char C) {
  return (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z') || (C >= '0' && C <= '9') || C == '_';
}

bool IsNameToken(const std::string& Text) {
  return !Text.empty() && IsNameChar(Text.front()) && !(Text.front() >= '0' && Text.front() <= '9');
}

std::size_t EndOfLine(const std::string& Source, std::size_t At) {
  const std::size_t End = Source.find('\n', At);
  return End == std::string::npos ? Source.size() : End;
}

// Past the literal that opens with the quote at At. Raw: a raw string's
// R"delimiter( ... )delimiter". A literal left open ends with its line.
std::size_t SkipLiteral(const std::string& Source, std::size_t At, bool Raw) {
  std::size_t End = std::string::npos;
  if (Raw) {
    const std::size_t Open = Source.find('(', At);
    if (Open != std::string::npos)
      End = Source.find(")" + Source.substr(At + 1, Open - At - 1) + "\"", Open);
    if (End != std::string::npos)
      End += Open - At; // the closing quote, after ")" and the delimiter
  } else {
    const char Quote = Source[At];
    for (std::size_t Next = At + 1; Next < Source.size() && Source[Next] != '\n'; ++Next) {
      if (Source[Next] == '\\')
        ++Next;
      else if (Source[Next] == Quote) {
        End = Next;
        break;
      }
    }
    if (End == std::string::npos)
      End = EndOfLine(Source, At) - 1;
  }
  return End == std::string::npos ? Source.size() : End + 1;
}

// The include that a directive's text after its "#" makes, if it is one.
std::optional<TInclude> IncludeOf(const std::string& Text, int Line) {
  const std::size_t At = Text.find_first_not_of(" \t\r\f\v");
  if (At == std::string::npos)
    return std::nullopt;
  std::size_t End = At;
  while (End < Text.size() && IsNameChar(Text[End]))
    ++End;
  const std::string Word = Text.substr(At, End - At);
  const std::string Rest = Trim(Text.substr(End));
  if ((Word != "include" && Word != "include_next" && Word != "import") || Rest.empty())
    return std::nullopt;
  TInclude Include;
  Include.Line = Line;
  if (Rest[0] == '<' || Rest[0] == '"') {
    const std::size_t Close = Rest.find(Rest[0] == '<' ? '>' : '"', 1);
    if (Close == std::string::npos || Close == 1)
      return std::nullopt;
    Include.Name = Rest.substr(1, Close - 1);
    Include.Angled = Rest[0] == '<';
  } else {
    // The compiler takes it from what a macro stands for.
    Include.Name = Rest;
    Include.Computed = true;
  }
  return Include;
}

// What a source holds as the preprocessor and the compiler read it: its
// includes, and the tokens of its code without comments and includes (a
// literal is one token, its opening quote).
struct TScan {
  std::vector<TToken> Tokens;
  std::vector<TInclude> Includes;
};

// Reads a source in the translation's early phases: lines spliced where a
// backslash ends them, comments as blanks (so one may stand before a "#"),
// "%:" as "#".
class TScanner {
public:
  explicit TScanner(const std::string& Source);
  TScan Run();

private:
  void Push(std::size_t Start, std::size_t Size);
  std::size_t PastBlockComment(std::size_t At) const {
    const std::size_t Close = MText.find("*/", At + 2);
    return Close == std::string::npos ? MText.size() : Close + 2;
  }
  void Directive();
  void Literal();
  void Name();

  std::string MText;       // spliced
  std::vector<int> MLines; // the source's line of each character of MText
  std::size_t MAt = 0;
  bool MLineStart = true; // nothing but blanks and comments since the line began
  bool MDirective = false;
  std::size_t MNameEnd = std::string::npos; // where the last name or number ended
  TScan MScan;
};

TScanner::TScanner(const std::string& Source) {
  int Line = 1;
  for (std::size_t At = 0; At < Source.size(); ++At) {
    if (Source[At] == '\\') {
      std::size_t Next = At + 1;
      if (Next < Source.size() && Source[Next] == '\r')
        ++Next;
      if (Next < Source.size() && Source[Next] == '\n') {
        ++Line;
        At = Next;
        continue;
      }
    }
    MText += Source[At];
    MLines.push_back(Line);
    if (Source[At] == '\n')
      ++Line;
  }
}

TScan TScanner::Run() {
  while (MAt < MText.size()) {
    const char C = MText[MAt];
    if (C == '\n') {
      MLineStart = true;
      MDirective = false;
      ++MAt;
    } else if (C == ' ' || C == '\t' || C == '\r' || C == '\f' || C == '\v' || C == '\\') {
      ++MAt;
    } else if (MText.compare(MAt, 2, "//") == 0) {
      MAt = EndOfLine(MText, MAt);
    } else if (MText.compare(MAt, 2, "/*") == 0) {
      MAt = PastBlockComment(MAt);
    } else if (MLineStart && (C == '#' || MText.compare(MAt, 2, "%:") == 0)) {
      Directive();
    } else if (C == '"' || C == '\'') {
      Literal();
    } else if (IsNameChar(C)) {
      Name();
    } else {
      Push(MAt, MText.compare(MAt, 2, "::") == 0 || MText.compare(MAt, 2, "->") == 0 ? 2 : 1);
    }
  }
  return std::move(MScan);
}

void TScanner::Push(std::size_t Start, std::size_t Size) {
  MScan.Tokens.push_back({MText.substr(Start, Size), MLines[Start], MDirective});
  MLineStart = false;
  MAt = Start + Size;
}

void TScanner::Directive() {
  const std::size_t Mark = MText[MAt] == '#' ? 1 : 2;
  std::string Text;
  std::size_t At = MAt + Mark;
  while (At < MText.size() && MText[At] != '\n') {
    if (MText.compare(At, 2, "//") == 0) {
      At = EndOfLine(MText, At);
    } else if (MText.compare(At, 2, "/*") == 0) {
      Text += ' ';
      At = PastBlockComment(At);
    } else {
      Text += MText[At++];
    }
  }
  if (std::optional<TInclude> Include = IncludeOf(Text, MLines[MAt])) {
    MScan.Includes.push_back(std::move(*Include));
    MAt = At;
    return;
  }
  // Any other directive's tokens are read as code of its own.
  MDirective = true;
  MScan.Tokens.push_back({"#", MLines[MAt], true});
  MLineStart = false;
  MAt += Mark;
}

void TScanner::Literal() {
  // R"(...)", u8R"(...)", LR"(...)": the prefix is the name just before.
  const std::string Prefix = MNameEnd == MAt ? MScan.Tokens.back().Text : std::string();
  const bool Raw = MText[MAt] == '"' && (Prefix == "R" || Prefix == "u8R" || Prefix == "uR" ||
                                         Prefix == "UR" || Prefix == "LR");
  const std::size_t Start = MAt;
  Push(Start, 1);
  MAt = SkipLiteral(MText, Start, Raw);
}

void TScanner::Name() {
  // A number holds its digit separators (1'000) and points.
  const bool Number = MText[MAt] >= '0' && MText[MAt] <= '9';
  std::size_t End = MAt;
  while (End < MText.size() &&
         (IsNameChar(MText[End]) ||
          (Number && (MText[End] == '.' || (MText[End] == '\'' && End + 1 < MText.size() &&
                                            IsNameChar(MText[End + 1]))))))
    ++End;
  Push(MAt, End - MAt);
  MNameEnd = End;
}

} // namespace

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
  Table.MRulesUses = Columns.Uses != std::string::npos;
  Table.MRulesPosix = Columns.Posix != std::string::npos;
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
      const TFolder* Owner = Named != Table.MFolders.end() ? &*Named : Table.FolderOf(Name);
      if (Owner == nullptr)
        Fail("which is no folder of the table nor in one");
      if (Owner->Layer > Folder.Layer)
        Fail("which is above its layer");
      if (Owner->Path == Folder.Path ||
          (!Folder.Library.empty() && Owner->Library == Folder.Library))
        Fail("which is of its own library");
      if (std::count(Folder.Uses.begin(), Folder.Uses.end(), Name) > 1)
        Fail("which it names twice");
    }
  }
  return Table;
}

const TFolder* TTable::FolderOf(const std::string& Path) const {
  const TFolder* Best = nullptr;
  for (const TFolder& Folder : MFolders) {
    const bool Holds = Path.size() > Folder.Path.size() &&
                       Path.compare(0, Folder.Path.size(), Folder.Path) == 0 &&
                       Path[Folder.Path.size()] == '/';
    if (Holds && (Best == nullptr || Folder.Path.size() > Best->Path.size()))
      Best = &Folder;
  }
  return Best;
}

std::vector<TInclude> ReadIncludes(const std::string& Source) {
  return TScanner(Source).Run().Includes;
}

TSourceReading ReadSource(const std::string& Source) {
  TScan Scan = TScanner(Source).Run();
  TSourceReading Reading{std::move(Scan.Includes), {}};
  for (const TToken& Token : Scan.Tokens)
    if ((Token.Text == "asm" || Token.Text == "__asm__" || Token.Text == "__asm") &&
        (Reading.Assembly.empty() || Reading.Assembly.back() != Token.Line))
      Reading.Assembly.push_back(Token.Line);
  return Reading;
}

std::string SystemHeaderName(const std::string& Name) {
  std::string Path = fs::path(Name).lexically_normal().generic_string();
  // An absolute path or one that climbs: what follows the last folder of
  // headers ("/usr/include/fcntl.h", "../include/spawn.h").
  if (Path.starts_with("/") || Path.starts_with("..")) {
    const std::size_t Include = Path.rfind("include/");
    if (Include != std::string::npos)
      Path.erase(0, Include + 8);
    while (Path.starts_with("../"))
      Path.erase(0, 3);
    if (Path.starts_with("/"))
      Path = fs::path(Path).filename().string();
  }
  // A machine's folder of headers ("x86_64-linux-gnu/sys/stat.h"), and the
  // C++ library's older forms ("experimental/filesystem").
  const std::size_t Slash = Path.find('/');
  if (Slash != std::string::npos && (Path.compare(0, Slash, "experimental") == 0 ||
                                     Path.substr(0, Slash).find("-linux") != std::string::npos))
    Path.erase(0, Slash + 1);
  return Path;
}

bool IsQtHeader(const std::string& Name) {
  const std::size_t Slash = Name.find('/');
  if (Slash != std::string::npos)
    return Name.size() > 2 && Name.compare(0, 2, "Qt") == 0 && Slash > 2;
  // Qt's class headers: "QWidget", "QtGlobal".
  if (Name.size() > 1 && Name[0] == 'Q' && std::all_of(Name.begin(), Name.end(), IsNameChar))
    return true;
  // Its lower-case headers: "qglobal.h".
  return Name.size() > 3 && Name[0] == 'q' && Name.ends_with(".h") &&
         std::all_of(Name.begin(), Name.end() - 2, IsNameChar);
}

bool IsPosixHeader(const std::string& Name) {
  // POSIX's headers that the C and C++ standard libraries do not have.
  static const std::set<std::string> Headers = {
      "aio.h", "cpio.h", "dirent.h", "dlfcn.h", "fcntl.h", "fmtmsg.h", "fnmatch.h", "ftw.h",
      "glob.h", "grp.h", "iconv.h", "langinfo.h", "libgen.h", "monetary.h", "mqueue.h", "ndbm.h",
      "netdb.h", "nl_types.h", "poll.h", "pthread.h", "pwd.h", "regex.h", "sched.h", "search.h",
      "semaphore.h", "spawn.h", "strings.h", "stropts.h", "syslog.h", "tar.h", "termios.h",
      "trace.h", "ulimit.h", "unistd.h", "utime.h", "utmpx.h", "wordexp.h",
      // Standard C's signal.h is mostly POSIX's (sigaction, kill); csignal is
      // the same header.
      "signal.h", "csignal",
      // The C library's own.
      "malloc.h", "execinfo.h", "mntent.h", "pty.h", "shadow.h", "utmp.h", "ucontext.h", "link.h",
      "getopt.h",
      // The C++ library's file work, which goes past the platform as POSIX's does.
      "filesystem", "fstream"};
  // Folders of the system's headers: POSIX's and Linux's.
  static const char* const Folders[] = {"sys/", "arpa/", "net/", "netinet/", "linux/", "asm/"};
  for (const char* Folder : Folders)
    if (Name.rfind(Folder, 0) == 0)
      return true;
  return Headers.count(Name) != 0;
}

namespace {

// A C library's name as the interface writes it: its fortified form
// (__memcpy_chk, __open_2) and its form of a standard's version
// (__isoc99_sscanf, __isoc23_strtol) are the function's own.
std::string PlainName(const std::string& Name) {
  for (const char* Prefix : {"__isoc99_", "__isoc23_"})
    if (Name.rfind(Prefix, 0) == 0)
      return Name.substr(std::strlen(Prefix));
  if (Name.size() > 6 && Name.rfind("__", 0) == 0 && Name.ends_with("_chk"))
    return Name.substr(2, Name.size() - 6);
  if (Name.size() > 4 && Name.rfind("__", 0) == 0 && Name.ends_with("_2"))
    return Name.substr(2, Name.size() - 4);
  return Name;
}

bool IsComputingCName(const std::string& Name) {
  static const std::set<std::string> Names = {
      // Memory and strings, and numbers read from them or written to them.
      "memcpy", "memmove", "memset", "memcmp", "memchr", "memrchr", "rawmemchr", "memmem",
      "mempcpy", "explicit_bzero", "bzero", "strlen", "strnlen", "strcmp", "strncmp", "strcasecmp",
      "strncasecmp", "strcpy", "strncpy", "stpcpy", "stpncpy", "strcat", "strncat", "strchr",
      "strrchr", "strchrnul", "strstr", "strcasestr", "strspn", "strcspn", "strpbrk", "strtok_r",
      "strdup", "strndup", "strcoll", "strxfrm", "strerror", "strerror_r", "__xpg_strerror_r",
      "strtol", "strtoul", "strtoll", "strtoull", "strtod", "strtof", "strtold", "atoi", "atol",
      "atoll", "atof", "wcslen", "wcsnlen", "wcscmp", "wcsncmp", "wcscpy", "wcsncpy", "wcschr",
      "wcsrchr", "wcsstr", "wmemcpy", "wmemmove", "wmemset", "wmemcmp", "wmemchr", "mbrtowc",
      "wcrtomb", "mbrlen", "mbsrtowcs", "wcsrtombs", "mbstowcs", "wcstombs", "btowc", "wctob",
      "mblen", "mbtowc", "wctomb", "qsort", "bsearch", "abs", "labs", "llabs", "div", "ldiv",
      "lldiv",
      // Character classes.
      "isalnum", "isalpha", "isblank", "iscntrl", "isdigit", "isgraph", "islower", "isprint",
      "ispunct", "isspace", "isupper", "isxdigit", "tolower", "toupper", "iswalnum", "iswalpha",
      "iswblank", "iswcntrl", "iswdigit", "iswgraph", "iswlower", "iswprint", "iswpunct",
      "iswspace", "iswupper", "iswxdigit", "towlower", "towupper", "__ctype_b_loc",
      "__ctype_tolower_loc", "__ctype_toupper_loc", "__ctype_get_mb_cur_max",
      // Math that the C library holds itself (the math library's is all math).
      "frexp", "frexpf", "frexpl", "ldexp", "ldexpf", "ldexpl", "modf", "modff", "modfl", "scalbn",
      "scalbnf", "scalbnl", "copysign", "copysignf", "copysignl", "isinf", "isnan", "finite",
      "__isinf", "__isnan", "__finite", "__isinff", "__isnanf", "__finitef",
      // Allocation.
      "malloc", "calloc", "realloc", "reallocarray", "free", "aligned_alloc", "posix_memalign",
      "memalign", "malloc_usable_size",
      // Formatting, and the C library's streams once open: the standard ones
      // the process was given, and what a module given fopen opened.
      "snprintf", "sprintf", "vsnprintf", "vsprintf", "asprintf", "vasprintf", "sscanf", "vsscanf",
      "printf", "vprintf", "fprintf", "vfprintf", "dprintf", "puts", "putchar", "fputs", "fputc",
      "putc", "fwrite", "fflush", "fread", "fgetc", "getc", "getchar", "fgets", "ungetc", "fseek",
      "fseeko", "fseeko64", "ftell", "ftello", "ftello64", "rewind", "feof", "ferror", "clearerr",
      "fclose", "stdin", "stdout", "stderr", "perror", "setvbuf", "setbuf",
      // The language's support: the error number, static objects' ends, the
      // thread-local storage, the stack's guard, assertions, and ending the
      // process.
      "__errno_location", "__cxa_atexit", "__cxa_finalize", "__cxa_thread_atexit_impl",
      "__libc_single_threaded", "__tls_get_addr", "_dl_find_object", "__stack_chk_fail",
      "__assert_fail", "__assert_perror_fail", "abort", "exit", "_Exit", "quick_exit", "atexit",
      "at_quick_exit",
      // The locks and keys that the C++ library's threads, mutexes and
      // once-flags use.
      "pthread_mutex_lock", "pthread_mutex_trylock", "pthread_mutex_timedlock",
      "pthread_mutex_clocklock", "pthread_mutex_unlock", "pthread_mutex_init",
      "pthread_mutex_destroy", "pthread_mutexattr_init", "pthread_mutexattr_settype",
      "pthread_mutexattr_destroy", "pthread_cond_wait", "pthread_cond_timedwait",
      "pthread_cond_clockwait", "pthread_cond_signal", "pthread_cond_broadcast",
      "pthread_cond_init", "pthread_cond_destroy", "pthread_rwlock_rdlock", "pthread_rwlock_wrlock",
      "pthread_rwlock_unlock", "pthread_rwlock_init", "pthread_rwlock_destroy", "pthread_once",
      "pthread_key_create", "pthread_key_delete", "pthread_getspecific", "pthread_setspecific",
      "pthread_self", "pthread_equal", "sched_yield",
      // Time, and waiting for it.
      "time", "clock", "clock_gettime", "gettimeofday", "nanosleep", "difftime", "gmtime",
      "gmtime_r", "localtime", "localtime_r", "mktime", "timegm", "strftime",
      // Numbers that only look random.
      "rand", "srand", "rand_r", "random", "srandom"};
  return Names.count(Name) != 0;
}

// The C++ library's classes, functions and objects that only compute, by
// their first name below std (past its inline namespaces: __cxx11, _V2).
bool IsComputingStd(const std::string& Name) {
  static const std::set<std::string> Names = {
      // Strings, their characters and numbers.
      "basic_string", "string", "wstring", "char_traits", "to_string", "stoi", "stol", "stoll",
      "stoul", "stoull", "stof", "stod", "to_chars", "from_chars", "__to_chars_i", "allocator",
      // Streams in memory and the standard streams the process was given,
      // and their locales.
      "ios_base", "basic_ios", "basic_ostream", "basic_istream", "basic_iostream", "ios", "ostream",
      "istream", "iostream", "basic_streambuf", "basic_stringbuf", "basic_ostringstream",
      "basic_istringstream", "basic_stringstream", "__ostream_insert", "operator<<", "operator>>",
      "getline", "ws", "endl", "flush", "cout", "cerr", "clog", "cin", "wcout", "wcerr", "locale",
      "ctype", "numpunct", "num_put", "num_get", "codecvt", "collate", "__num_base",
      "__basic_file_base",
      // The containers' and hashes' shared parts.
      "__detail", "_Rb_tree_increment", "_Rb_tree_decrement", "_Rb_tree_insert_and_rebalance",
      "_Rb_tree_rebalance_for_erase", "_Hash_bytes", "_Fnv_hash_bytes", "hash",
      "_Sp_make_shared_tag", "__once_callable", "__once_call", "__once_functor", "align",
      // Exceptions and their support.
      "exception", "bad_exception", "bad_alloc", "bad_array_new_length", "bad_cast", "bad_typeid",
      "bad_function_call", "bad_variant_access", "bad_optional_access", "bad_any_cast",
      "logic_error", "domain_error", "invalid_argument", "length_error", "out_of_range",
      "runtime_error", "range_error", "overflow_error", "underflow_error", "system_error",
      "error_category", "error_code", "generic_category", "system_category", "format_error",
      "nested_exception", "__exception_ptr", "current_exception", "rethrow_exception",
      "uncaught_exception", "uncaught_exceptions", "terminate", "set_terminate", "get_terminate",
      "set_new_handler", "get_new_handler", "nothrow", "type_info", "__glibcxx_assert_fail",
      // Threads, their locks and time.
      "thread", "this_thread", "mutex", "recursive_mutex", "timed_mutex", "shared_mutex",
      "condition_variable", "condition_variable_any", "__condvar", "chrono", "random_device"};
  // Its operators: of strings and of streams in memory ("operator<<").
  return Names.count(Name) != 0 || Name.rfind("__throw_", 0) == 0 || Name.rfind("operator", 0) == 0;
}

} // namespace

bool IsComputing(const std::string& Symbol) {
  if (Symbol.rfind("_Z", 0) != 0) {
    // The C++ runtime's support of exceptions, casts and static guards.
    static const std::set<std::string> Support = {"__cxa_allocate_exception",
                                                  "__cxa_free_exception",
                                                  "__cxa_throw",
                                                  "__cxa_rethrow",
                                                  "__cxa_begin_catch",
                                                  "__cxa_end_catch",
                                                  "__cxa_get_exception_ptr",
                                                  "__cxa_current_exception_type",
                                                  "__cxa_bad_cast",
                                                  "__cxa_bad_typeid",
                                                  "__cxa_pure_virtual",
                                                  "__cxa_deleted_virtual",
                                                  "__cxa_guard_acquire",
                                                  "__cxa_guard_release",
                                                  "__cxa_guard_abort",
                                                  "__cxa_demangle",
                                                  "__cxa_call_unexpected",
                                                  "__cxa_throw_bad_array_new_length",
                                                  "__gxx_personality_v0",
                                                  "__dynamic_cast"};
    return Support.count(Symbol) != 0 || IsComputingCName(Symbol) ||
           IsComputingCName(PlainName(Symbol));
  }
  const std::vector<std::string> Scopes = SymbolScopes(Demangled(Symbol));
  if (Scopes.empty())
    return false;
  // Allocation, and the type information of the language's runtime.
  if (Scopes[0].rfind("operator new", 0) == 0 || Scopes[0].rfind("operator delete", 0) == 0 ||
      Scopes[0] == "__cxxabiv1")
    return true;
  // The C++ library's helpers of its own ("__gnu_cxx::__verbose_terminate_handler"),
  // not its classes of C streams (stdio_filebuf).
  if (Scopes[0] == "__gnu_cxx")
    return Scopes.size() > 1 && Scopes[1].rfind("__", 0) == 0;
  if (Scopes[0] != "std")
    return false;
  std::size_t Name = 1;
  while (Name < Scopes.size() &&
         (Scopes[Name] == "__cxx11" || Scopes[Name] == "_V2" || Scopes[Name] == "__1"))
    ++Name;
  return Name < Scopes.size() && IsComputingStd(Scopes[Name]);
}

bool IsSystemCall(const std::string& Name) {
  // What the column "POSIX" may give by name: a function of the C library
  // (which only the build's C library tells), not what every row may use.
  return !Name.empty() && std::all_of(Name.begin(), Name.end(), IsNameChar) &&
         !(Name[0] >= '0' && Name[0] <= '9') && !IsComputing(Name) && !IsQtSystemClass(Name);
}

bool IsQtSystemClass(const std::string& Name) {
  return QtKindOf(Name).has_value();
}

std::optional<TQtKind> QtKindOf(const std::string& Name) {
  // Qt's classes and functions that reach past the platform, by what they
  // reach: every class that opens a file or a process through QIODevice
  // (QFile and its kin, QProcess) and those of folders, images read from or
  // written to a file, libraries, the environment, settings and locks.
  static const std::map<std::string, TQtKind> Names = {
      {"QFile", TQtKind::FILES},
      {"QFileDevice", TQtKind::FILES},
      {"QSaveFile", TQtKind::FILES},
      {"QTemporaryFile", TQtKind::FILES},
      {"QDir", TQtKind::FILES},
      {"QDirIterator", TQtKind::FILES},
      {"QTemporaryDir", TQtKind::FILES},
      {"QFileSystemWatcher", TQtKind::FILES},
      // What looks at files and folders without opening them, finds them
      // along the system's paths or reads the file system's own state.
      {"QFileInfo", TQtKind::FILES},
      {"QStandardPaths", TQtKind::FILES},
      {"QStorageInfo", TQtKind::FILES},
      {"QFileSelector", TQtKind::FILES},
      {"QResource", TQtKind::FILES},
      {"QMimeDatabase", TQtKind::FILES},
      // Sockets and shared memory between processes, named in the file
      // system or the system's tables.
      {"QLocalSocket", TQtKind::PROCESSES},
      {"QLocalServer", TQtKind::PROCESSES},
      {"QSharedMemory", TQtKind::PROCESSES},
      {"QSystemSemaphore", TQtKind::PROCESSES},
      {"QImageReader", TQtKind::FILES},
      {"QImageWriter", TQtKind::FILES},
      {"QProcess", TQtKind::PROCESSES},
      {"QProcessEnvironment", TQtKind::ENVIRONMENT},
      {"qputenv", TQtKind::ENVIRONMENT},
      {"qgetenv", TQtKind::ENVIRONMENT},
      {"qunsetenv", TQtKind::ENVIRONMENT},
      {"qEnvironmentVariable", TQtKind::ENVIRONMENT},
      {"qEnvironmentVariableIsSet", TQtKind::ENVIRONMENT},
      {"qEnvironmentVariableIsEmpty", TQtKind::ENVIRONMENT},
      {"qEnvironmentVariableIntValue", TQtKind::ENVIRONMENT},
      {"QLibrary", TQtKind::LIBRARIES},
      {"QPluginLoader", TQtKind::LIBRARIES},
      {"QSettings", TQtKind::SETTINGS},
      {"QLockFile", TQtKind::LOCKS}};
  const auto Found = Names.find(Name);
  if (Found == Names.end())
    return std::nullopt;
  return Found->second;
}

namespace {

// Words that stand before "(" without naming a function.
bool IsOperatorWord(const std::string& Word) {
  static const std::set<std::string> Words = {
      "alignas", "alignof",  "decltype",      "noexcept", "static_assert",
      "sizeof",  "operator", "__attribute__", "requires", "namespace"};
  return Words.count(Word) != 0;
}

// Reads the names that tokens of a source declare at a named namespace's
// scope (DeclaredNames).
class TDeclarationReader {
public:
  explicit TDeclarationReader(const std::vector<TToken>& Tokens) : MTokens(Tokens) {}
  std::vector<std::string> Read();

private:
  // In the global namespace, directly in a named namespace other than std,
  // or in a namespace within it: what the first Depth blocks open.
  bool InNamespace(std::size_t Depth) const;
  void Add(std::size_t Depth, const std::string& Name);
  void Declare(const std::string& Name) {
    MNamed = true;
    Add(MScopes.size(), Name);
  }
  void Reset();
  // Whether the token was one of an unscoped enumeration's body, whose names
  // are the namespace's.
  bool ReadEnumBody(const std::string& Text, const std::string& Before);
  // Whether the token stood outside a namespace's scope, or opened one.
  bool ReadOutside(const std::string& Text);
  void ReadDeclaration(const std::string& Text, const std::string& Before);

  const std::vector<TToken>& MTokens;
  std::vector<std::string> MNames;
  // The blocks open: a namespace's name, EnumBody, or "" for any other block.
  std::vector<std::string> MScopes;
  std::string MPendingNamespace;
  // The declaration being read at namespace scope.
  bool MNamed = false;
  bool MClassKey = false;
  // An enumeration's: Unscoped when its names stand in the namespace too.
  enum { None, Scoped, Unscoped } MEnum = None;
  std::string MClassName;
  int MBrackets = 0; // ( and <, which hold no name of the declaration
  inline static const std::string EnumBody = "enum";
};

bool TDeclarationReader::InNamespace(std::size_t Depth) const {
  if (Depth == 0)
    return true; // the global namespace, where the failure hooks are declared
  const auto End = MScopes.begin() + static_cast<std::ptrdiff_t>(Depth);
  return Depth > 0 && !MScopes.front().empty() && MScopes.front() != "std" &&
         std::find(MScopes.begin(), End, std::string()) == End;
}

void TDeclarationReader::Add(std::size_t Depth, const std::string& Name) {
  if (!IsNameToken(Name) || IsOperatorWord(Name))
    return;
  std::string Scoped;
  for (std::size_t Level = 0; Level < Depth; ++Level)
    Scoped += MScopes[Level] + "::";
  Scoped += Name;
  if (std::find(MNames.begin(), MNames.end(), Scoped) == MNames.end())
    MNames.push_back(std::move(Scoped));
}

void TDeclarationReader::Reset() {
  MNamed = MClassKey = false;
  MEnum = None;
  MClassName.clear();
  MBrackets = 0;
}

bool TDeclarationReader::ReadEnumBody(const std::string& Text, const std::string& Before) {
  if (MScopes.empty() || MScopes.back() != EnumBody || !InNamespace(MScopes.size() - 1))
    return false;
  if (Text == "}")
    MScopes.pop_back();
  else if (Before == "{" || Before == ",")
    Add(MScopes.size() - 1, Text);
  return true;
}

bool TDeclarationReader::ReadOutside(const std::string& Text) {
  if (InNamespace(MScopes.size()) && (Text != "{" || MPendingNamespace.empty()))
    return false;
  if (Text == "{") {
    MScopes.push_back(MPendingNamespace);
    MPendingNamespace.clear();
  } else if (Text == "}" && !MScopes.empty()) {
    MScopes.pop_back();
  }
  Reset();
  return true;
}

void TDeclarationReader::ReadDeclaration(const std::string& Text, const std::string& Before) {
  if (Text == "{" || Text == "}" || Text == ";") {
    // A class defined, not declared ahead ("class TReplacement;").
    if (Text == "{" && !MNamed && !MClassName.empty())
      Declare(MClassName);
    else if (!MNamed && MClassName.empty() && MEnum == None && MBrackets == 0 && Text != "}")
      Declare(Before); // "extern int X;", "constexpr TLimit X{1};"
    if (Text == "{")
      MScopes.push_back(MEnum == Unscoped ? EnumBody : std::string());
    else if (Text == "}")
      MScopes.pop_back();
    Reset();
  } else if (Text == "(" || (Text == "<" && IsNameToken(Before))) {
    if (Text == "(" && MBrackets == 0 && !MNamed)
      Declare(Before);
    ++MBrackets;
  } else if ((Text == ")" || Text == ">") && MBrackets > 0) {
    --MBrackets;
  } else if (MBrackets == 0 && !MNamed) {
    // "ACCESS_READ = 1", "Separator[]"; not an attribute's "[[".
    if ((Text == "=" || (Text == "[" && IsNameToken(Before))) && MClassName.empty())
      Declare(Before);
    else if (Text == "enum") {
      MClassKey = true;
      MEnum = Unscoped;
    } else if (Text == "class" || Text == "struct" || Text == "union") {
      MClassKey = true;
      MEnum = MEnum == Unscoped ? Scoped : None;
    } else if (Text == ":") {
      MClassKey = false; // the base of a class or an enumeration
    } else if (MClassKey && IsNameToken(Text) && Text != "final") {
      MClassName = Text;
      MClassKey = false;
    }
  }
}

std::vector<std::string> TDeclarationReader::Read() {
  // The code's tokens alone: a directive's stand apart ("#pragma once").
  const std::string* Before = &NoText;
  for (const TToken& Token : MTokens) {
    if (Token.Directive)
      continue;
    const std::string& Text = Token.Text;
    if (*Before == "namespace" && IsNameToken(Text))
      MPendingNamespace = Text;
    else if (!ReadEnumBody(Text, *Before) && !ReadOutside(Text))
      ReadDeclaration(Text, *Before);
    Before = &Text;
  }
  return std::move(MNames);
}

} // namespace

std::vector<std::string> DeclaredNames(const std::string& Source) {
  return TDeclarationReader(TScanner(Source).Run().Tokens).Read();
}

bool IsSourceFile(const fs::path& Path) {
  static const std::set<std::string> Extensions = {".h",  ".hh",  ".hpp", ".cpp",
                                                   ".cc", ".cxx", ".inl", ".ipp"};
  return Extensions.count(Path.extension().string()) != 0;
}

} // namespace LayerCheck

#include "tools/layercheck/LayerCheck.h"

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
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

// The column "POSIX" of a row that names what it may use: headers, calls,
// and calls given to one header's module ("`fopen` in `Faultpost/PFile.h`").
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
    else if (IsFileCall(Name))
      Folder.PosixCalls.push_back({std::move(Name), Header});
    else if (IsPosixHeader(Name))
      Fail("the POSIX column of " + Folder.Path + " gives the header " + Name + " to " + Header +
           " alone, as only a file call can be given");
    else
      Fail("the POSIX column of " + Folder.Path + " names " + Name +
           ", which is neither a POSIX header nor a file call of the C library");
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

std::string ReadFile(const fs::path& Path) {
  std::ifstream Stream(Path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(Stream), std::istreambuf_iterator<char>());
}

bool EndsWith(const std::string& Text, const std::string& End) {
  return Text.size() >= End.size() && Text.compare(Text.size() - End.size(), End.size(), End) == 0;
}

// The module of a file: its path up to the first dot of its name
// ("Faultpost/PFile" of "Faultpost/PFile.h" and "Faultpost/PFile.cpp").
std::string ModuleOf(const std::string& Path) {
  const std::size_t Slash = Path.rfind('/');
  return Path.substr(0, Path.find('.', Slash == std::string::npos ? 0 : Slash + 1));
}

// What Include names: a file below the root, or empty when it names no file of
// the tree. A quoted name is looked for beside the including file, then from
// the root; an angled one from the root only. Found: the file is there.
struct TTarget {
  std::string Path;
  bool Found = false;
};

TTarget ResolveInclude(const fs::path& Root, const std::string& File, const TInclude& Include) {
  const fs::path Name(Include.Name);
  std::vector<fs::path> Candidates;
  if (!Include.Angled)
    Candidates.push_back(fs::path(File).parent_path() / Name);
  Candidates.push_back(Name);
  for (const fs::path& Candidate : Candidates) {
    const fs::path Normal = Candidate.lexically_normal();
    const std::string Text = Normal.generic_string();
    if (Text.empty() || Normal.is_absolute() || Text.rfind("..", 0) == 0)
      continue;
    std::error_code Error;
    if (fs::is_regular_file(Root / Normal, Error))
      return {Text, true};
  }
  // A quoted name from the root stands for that path even when the file is
  // missing: the compiler reports the missing file, the check its layer.
  if (!Include.Angled && !Name.is_absolute())
    return {Name.lexically_normal().generic_string(), false};
  return {};
}

struct TEdge {
  std::string Where; // "file:line" of the first include that makes it
};

// The groups of libraries that include each other (strongly connected
// components of more than one library), each sorted.
std::vector<std::vector<std::string>>
Cycles(const std::map<std::string, std::map<std::string, TEdge>>& Graph) {
  std::map<std::string, int> Index, Low;
  std::set<std::string> OnStack;
  std::vector<std::string> Stack;
  std::vector<std::vector<std::string>> Result;
  int Next = 0;
  std::function<void(const std::string&)> Visit = [&](const std::string& Node) {
    Index[Node] = Low[Node] = Next++;
    Stack.push_back(Node);
    OnStack.insert(Node);
    const auto Out = Graph.find(Node);
    if (Out != Graph.end())
      for (const auto& [Target, Edge] : Out->second) {
        if (!Index.count(Target)) {
          Visit(Target);
          Low[Node] = std::min(Low[Node], Low[Target]);
        } else if (OnStack.count(Target)) {
          Low[Node] = std::min(Low[Node], Index[Target]);
        }
      }
    if (Low[Node] == Index[Node]) {
      std::vector<std::string> Component;
      std::string Member;
      do {
        Member = Stack.back();
        Stack.pop_back();
        OnStack.erase(Member);
        Component.push_back(Member);
      } while (Member != Node);
      if (Component.size() > 1) {
        std::sort(Component.begin(), Component.end());
        Result.push_back(Component);
      }
    }
  };
  for (const auto& [Node, Edges] : Graph)
    if (!Index.count(Node))
      Visit(Node);
  return Result;
}

// A token of code: a name or number, "::" or "->", or any other mark, with
// its line.
struct TToken {
  std::string Text;
  int Line = 0;
};

bool IsNameChar(char C) {
  return (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z') || (C >= '0' && C <= '9') || C == '_';
}

bool IsNameToken(const std::string& Text) {
  return !Text.empty() && IsNameChar(Text.front()) && !(Text.front() >= '0' && Text.front() <= '9');
}

// The line ends in Source from From to To.
int LineEnds(const std::string& Source, std::size_t From, std::size_t To) {
  return static_cast<int>(std::count(Source.begin() + static_cast<std::ptrdiff_t>(From),
                                     Source.begin() + static_cast<std::ptrdiff_t>(To), '\n'));
}

std::size_t EndOfLine(const std::string& Source, std::size_t At) {
  const std::size_t End = Source.find('\n', At);
  return End == std::string::npos ? Source.size() : End;
}

// Past the literal that opens with the quote at At; Line counts the line
// ends it holds. Raw: a raw string's R"delimiter( ... )delimiter". A literal
// left open ends with its line.
std::size_t SkipLiteral(const std::string& Source, std::size_t At, bool Raw, int& Line) {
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
  End = End == std::string::npos ? Source.size() : End + 1;
  Line += LineEnds(Source, At, End);
  return End;
}

// The tokens of Source's code, without its comments; a literal is one token,
// its opening quote.
std::vector<TToken> CodeTokens(const std::string& Source) {
  std::vector<TToken> Tokens;
  int Line = 1;
  std::size_t NameEnd = std::string::npos; // where the last name or number ended
  std::size_t At = 0;
  while (At < Source.size()) {
    const char C = Source[At];
    if (C == '\n') {
      ++Line;
      ++At;
    } else if (Source.compare(At, 2, "//") == 0) {
      At = EndOfLine(Source, At);
    } else if (Source.compare(At, 2, "/*") == 0) {
      const std::size_t Close = Source.find("*/", At + 2);
      const std::size_t End = Close == std::string::npos ? Source.size() : Close + 2;
      Line += LineEnds(Source, At, End);
      At = End;
    } else if (C == '"' || C == '\'') {
      // R"(...)", u8R"(...)", LR"(...)": the prefix is the name just before.
      const std::string Prefix = NameEnd == At ? Tokens.back().Text : std::string();
      const bool Raw = C == '"' && (Prefix == "R" || Prefix == "u8R" || Prefix == "uR" ||
                                    Prefix == "UR" || Prefix == "LR");
      // The literal stands as its quote: an argument, whatever it holds.
      Tokens.push_back({std::string(1, C), Line});
      At = SkipLiteral(Source, At, Raw, Line);
    } else if (IsNameChar(C)) {
      // A number holds its digit separators (1'000) and points.
      const bool Number = C >= '0' && C <= '9';
      const std::size_t Start = At;
      while (At < Source.size() &&
             (IsNameChar(Source[At]) ||
              (Number && (Source[At] == '.' || (Source[At] == '\'' && At + 1 < Source.size() &&
                                                IsNameChar(Source[At + 1]))))))
        ++At;
      Tokens.push_back({Source.substr(Start, At - Start), Line});
      NameEnd = At;
    } else if (C == ' ' || C == '\t' || C == '\r' || C == '\f' || C == '\v' || C == '\\') {
      ++At;
    } else {
      const std::size_t Size =
          Source.compare(At, 2, "::") == 0 || Source.compare(At, 2, "->") == 0 ? 2 : 1;
      Tokens.push_back({Source.substr(At, Size), Line});
      At += Size;
    }
  }
  return Tokens;
}

// The arguments of the call whose "(" is Tokens[Open]: its commas outside
// nested brackets, plus one; 0 for "()".
int ArgumentCount(const std::vector<TToken>& Tokens, std::size_t Open) {
  int Depth = 0;
  int Commas = 0;
  for (std::size_t Index = Open; Index < Tokens.size(); ++Index) {
    const std::string& Text = Tokens[Index].Text;
    if (Text == "(" || Text == "[" || Text == "{")
      ++Depth;
    else if (Text == ")" || Text == "]" || Text == "}") {
      if (--Depth == 0)
        return Index == Open + 1 ? 0 : Commas + 1;
    } else if (Text == "," && Depth == 1)
      ++Commas;
  }
  return Commas + 1;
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
  std::vector<TInclude> Result;
  std::istringstream Lines(Source);
  std::string Line;
  int LineNumber = 0;
  while (std::getline(Lines, Line)) {
    ++LineNumber;
    std::size_t At = Line.find_first_not_of(" \t");
    if (At == std::string::npos || Line[At] != '#')
      continue;
    At = Line.find_first_not_of(" \t", At + 1);
    if (At == std::string::npos || Line.compare(At, 7, "include") != 0)
      continue;
    At = Line.find_first_not_of(" \t", At + 7);
    if (At == std::string::npos || (Line[At] != '"' && Line[At] != '<'))
      continue;
    const bool Angled = Line[At] == '<';
    const std::size_t End = Line.find(Angled ? '>' : '"', At + 1);
    if (End == std::string::npos || End == At + 1)
      continue;
    Result.push_back({LineNumber, Line.substr(At + 1, End - At - 1), Angled});
  }
  return Result;
}

bool IsQtHeader(const std::string& Name) {
  const std::size_t Slash = Name.find('/');
  if (Slash != std::string::npos)
    return Name.size() > 2 && Name.compare(0, 2, "Qt") == 0 && Slash > 2;
  // Qt's class headers: "QWidget", "QtGlobal".
  if (Name.size() > 1 && Name[0] == 'Q' && std::all_of(Name.begin(), Name.end(), IsNameChar))
    return true;
  // Its lower-case headers: "qglobal.h".
  return Name.size() > 3 && Name[0] == 'q' && EndsWith(Name, ".h") &&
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

bool IsFileCall(const std::string& Name) {
  // The C library's operations on files and its openers of file streams,
  // the standard's and POSIX's, with the C library's 64-bit twins.
  // Besides, the makers of temporary files and folders, and the runner of a
  // command.
  static const std::set<std::string> Calls = {
      "fopen",   "freopen",  "fdopen",   "popen",     "tmpfile",   "tmpnam",    "tempnam",
      "remove",  "rename",   "renameat", "fopen64",   "freopen64", "tmpfile64", "mktemp",
      "mkstemp", "mkstemps", "mkostemp", "mkostemps", "mkstemp64", "mkdtemp",   "system"};
  return Calls.count(Name) != 0;
}

std::vector<TFileCall> ReadFileCalls(const std::string& Source) {
  const std::vector<TToken> Tokens = CodeTokens(Source);
  std::vector<TFileCall> Calls;
  for (std::size_t Index = 0; Index + 1 < Tokens.size(); ++Index) {
    const std::string& Name = Tokens[Index].Text;
    if (!IsFileCall(Name) || Tokens[Index + 1].Text != "(")
      continue;
    const std::string Before = Index > 0 ? Tokens[Index - 1].Text : std::string();
    if (Before == "." || Before == "->")
      continue;
    if (Before == "::" && Index > 1) {
      // std's, or the global scope's ("::fopen"), not a class's nor another
      // namespace's ("fs::remove", "TList<T>::remove").
      const std::string& Scope = Tokens[Index - 2].Text;
      if (Scope != "std" && (IsNameToken(Scope) || Scope == ">"))
        continue;
    }
    if (Name == "remove" && ArgumentCount(Tokens, Index + 1) != 1)
      continue;
    Calls.push_back({Tokens[Index].Line, Name});
  }
  return Calls;
}

bool IsSourceFile(const fs::path& Path) {
  static const std::set<std::string> Extensions = {".h",  ".hh",  ".hpp", ".cpp",
                                                   ".cc", ".cxx", ".inl", ".ipp"};
  return Extensions.count(Path.extension().string()) != 0;
}

namespace {

// The source files below Root, sorted, without hidden folders and the build
// folders at the root.
std::vector<std::string> SourceFiles(const fs::path& Root) {
  std::vector<std::string> Files;
  for (auto It = fs::recursive_directory_iterator(Root); It != fs::recursive_directory_iterator();
       ++It) {
    const std::string Name = It->path().filename().string();
    if (It->is_directory()) {
      if (Name.front() == '.' || (It.depth() == 0 && Name.rfind("build", 0) == 0))
        It.disable_recursion_pending();
      continue;
    }
    if (It->is_regular_file() && IsSourceFile(It->path()))
      Files.push_back(It->path().lexically_relative(Root).generic_string());
  }
  std::sort(Files.begin(), Files.end());
  return Files;
}

// "layer 7 (Glossdesk/Forms)".
std::string Described(const TFolder& Folder) {
  return "layer " + std::to_string(Folder.Layer) + " (" + Folder.Path + ")";
}

// One check of a tree: its files one by one, then what the table promises
// beyond them.
class TTreeCheck {
public:
  TTreeCheck(const fs::path& Root, const TTable& Table) : MRoot(Root), MTable(Table) {}

  void CheckFile(const std::string& File);
  // Every violation found, with the table's own and the cycles, sorted.
  std::vector<std::string> Finish();

private:
  // Whether the include names Qt's or the system's header, which is checked
  // here; else it is a file of the tree.
  bool CheckSystemHeader(const std::string& Where, const TFolder& From, const std::string& Name);
  void CheckTreeHeader(const std::string& Where, const TFolder& From, const std::string& Path);
  // A use of the system's interface that the POSIX column rules: a header or
  // a file call (What), allowed by the row's Entry, empty where none allows it.
  void UseSystem(const std::string& Where, const TFolder& From, const std::string& Entry,
                 const std::string& What);
  void AddUnusedLeaves();
  void AddCycles();

  const fs::path& MRoot;
  const TTable& MTable;
  std::vector<std::string> MViolations;
  std::map<std::string, std::map<std::string, TEdge>> MLibraries;
  // The entries of the table's "uses" and "POSIX" cells that an include or a
  // call of their row's folder reaches: row, entry.
  std::set<std::pair<std::string, std::string>> MUsedEntries;
  std::set<std::string> MRowsUsingPosix;
};

void TTreeCheck::CheckFile(const std::string& File) {
  const TFolder* From = MTable.FolderOf(File);
  if (From == nullptr) {
    MViolations.push_back(File + ":0: is in no folder of the layer table");
    return;
  }
  const std::string Source = ReadFile(MRoot / File);
  for (const TInclude& Include : ReadIncludes(Source)) {
    const std::string Where = File + ":" + std::to_string(Include.Line);
    const TTarget Target = ResolveInclude(MRoot, File, Include);
    // A quoted name that no file of the tree answers finds the system's.
    const bool System = Include.Angled || !Target.Found;
    if (!(System && CheckSystemHeader(Where, *From, Include.Name)) && !Target.Path.empty())
      CheckTreeHeader(Where, *From, Target.Path);
  }
  for (const TFileCall& Call : ReadFileCalls(Source)) {
    const auto Given = std::find_if(
        From->PosixCalls.begin(), From->PosixCalls.end(), [&](const TPosixCall& Entry) {
          return Entry.Name == Call.Name &&
                 (Entry.Header.empty() || ModuleOf(Entry.Header) == ModuleOf(File));
        });
    UseSystem(File + ":" + std::to_string(Call.Line), *From,
              Given != From->PosixCalls.end() ? Given->Entry() : std::string(),
              "calls the C library's file function " + Call.Name);
  }
}

bool TTreeCheck::CheckSystemHeader(const std::string& Where, const TFolder& From,
                                   const std::string& Name) {
  if (IsQtHeader(Name)) {
    if (!From.Qt)
      MViolations.push_back(Where + ": includes the Qt header <" + Name + "> in " +
                            Described(From) + ", where Qt is not used");
    return true;
  }
  if (IsPosixHeader(Name)) {
    const bool Given = std::find(From.PosixHeaders.begin(), From.PosixHeaders.end(), Name) !=
                       From.PosixHeaders.end();
    UseSystem(Where, From, Given ? Name : std::string(),
              "includes the POSIX header <" + Name + ">");
    return true;
  }
  return false;
}

void TTreeCheck::UseSystem(const std::string& Where, const TFolder& From, const std::string& Entry,
                           const std::string& What) {
  if (!Entry.empty())
    MUsedEntries.emplace(From.Path, Entry);
  MRowsUsingPosix.insert(From.Path);
  if (MTable.RulesPosix() && !From.AnyPosix && Entry.empty())
    MViolations.push_back(Where + ": " + What + " in " + Described(From) +
                          ", where the table does not allow it");
}

void TTreeCheck::CheckTreeHeader(const std::string& Where, const TFolder& From,
                                 const std::string& Path) {
  const TFolder* To = MTable.FolderOf(Path);
  if (To == nullptr)
    return;
  if (To->Layer > From.Layer)
    MViolations.push_back(Where + ": includes " + Path + " of layer " + std::to_string(To->Layer) +
                          " (" + To->Path + ") from " + Described(From));
  const bool OneLibrary = !From.Library.empty() && From.Library == To->Library;
  if (MTable.RulesUses() && To->Layer <= From.Layer && To != &From && !OneLibrary) {
    // The header by name, else its folder.
    const auto Entry =
        std::find_if(From.Uses.begin(), From.Uses.end(),
                     [&](const std::string& Name) { return Name == Path || Name == To->Path; });
    if (Entry != From.Uses.end())
      MUsedEntries.emplace(From.Path, *Entry);
    else if (!From.UsesAllBelow || To->Layer == From.Layer)
      MViolations.push_back(Where + ": includes " + Path + " of " + To->Path + " from " +
                            Described(From) + ", which the table does not allow");
  }
  if (EndsWith(Path, "_p.h") && To != &From && From.Layer != MTable.GetTopLayer())
    MViolations.push_back(Where + ": includes " + Path + ", which is private to " + To->Path);
  if (!From.Library.empty() && !To->Library.empty() && From.Library != To->Library)
    MLibraries[From.Library].emplace(To->Library, TEdge{Where});
}

// A leave that no include or call takes promises what the code does not do.
void TTreeCheck::AddUnusedLeaves() {
  for (const TFolder& Folder : MTable.GetFolders()) {
    const std::string Row = MTable.GetName() + ":" + std::to_string(Folder.Line) + ": ";
    const auto Unused = [&](const std::string& Name) {
      return !MUsedEntries.count({Folder.Path, Name});
    };
    for (const std::string& Name : Folder.Uses)
      if (Unused(Name))
        MViolations.push_back(Row + Folder.Path + " may include " + Name +
                              ", which none of its includes does");
    for (const std::string& Name : Folder.PosixHeaders)
      if (Unused(Name))
        MViolations.push_back(Row + Folder.Path + " may include the POSIX header <" + Name +
                              ">, which none of its includes does");
    for (const TPosixCall& Call : Folder.PosixCalls)
      if (Unused(Call.Entry()))
        MViolations.push_back(Row + Folder.Path + " may call " + Call.Entry() +
                              ", which none of its files does");
    if (Folder.AnyPosix && !MRowsUsingPosix.count(Folder.Path))
      MViolations.push_back(Row + Folder.Path +
                            " may include POSIX headers, which none of its includes does");
  }
}

void TTreeCheck::AddCycles() {
  for (const std::vector<std::string>& Cycle : Cycles(MLibraries)) {
    std::string Text;
    std::string First;
    for (const std::string& Library : Cycle)
      for (const auto& [Target, Edge] : MLibraries[Library])
        if (std::find(Cycle.begin(), Cycle.end(), Target) != Cycle.end()) {
          if (First.empty())
            First = Edge.Where;
          Text += (Text.empty() ? "" : ", ") + Library + " -> " + Target + " at " + Edge.Where;
        }
    std::string Names;
    for (std::size_t Index = 0; Index < Cycle.size(); ++Index)
      Names += (Index == 0 ? "" : Index + 1 == Cycle.size() ? " and " : ", ") + Cycle[Index];
    MViolations.push_back(First + ": the libraries " + Names + " include each other: " + Text);
  }
}

std::vector<std::string> TTreeCheck::Finish() {
  AddUnusedLeaves();
  AddCycles();
  std::sort(MViolations.begin(), MViolations.end());
  return MViolations;
}

} // namespace

std::vector<std::string> CheckTree(const fs::path& Root, const TTable& Table) {
  TTreeCheck Check(Root, Table);
  for (const std::string& File : SourceFiles(Root))
    Check.CheckFile(File);
  return Check.Finish();
}

} // namespace LayerCheck

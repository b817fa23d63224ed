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
  bool Directive = false; // of a preprocessor line other than an include
};

const std::string NoText;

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

// The tokens of Source's code, without its comments and its includes, which
// are read as such; a literal is one token, its opening quote.
std::vector<TToken> CodeTokens(const std::string& Source) {
  std::vector<TToken> Tokens;
  int Line = 1;
  std::size_t NameEnd = std::string::npos; // where the last name or number ended
  bool LineStart = true;                   // nothing but blanks since the line began
  bool Directive = false;
  std::size_t At = 0;
  const auto Push = [&](std::string Text) {
    Tokens.push_back({std::move(Text), Line, Directive});
    LineStart = false;
  };
  while (At < Source.size()) {
    const char C = Source[At];
    if (C == '\n') {
      // A directive goes on past a line that ends with a backslash.
      const std::size_t Last = Source.find_last_not_of(" \t\r", At == 0 ? 0 : At - 1);
      if (Last == std::string::npos || Source[Last] != '\\')
        Directive = false;
      LineStart = true;
      ++Line;
      ++At;
    } else if (C == '#' && LineStart) {
      std::size_t Word = Source.find_first_not_of(" \t", At + 1);
      if (Word != std::string::npos && Source.compare(Word, 7, "include") == 0) {
        At = EndOfLine(Source, At);
        continue;
      }
      Directive = true;
      Push("#");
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
      Push(std::string(1, C));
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
      Push(Source.substr(Start, At - Start));
      NameEnd = At;
    } else if (C == ' ' || C == '\t' || C == '\r' || C == '\f' || C == '\v' || C == '\\') {
      ++At;
    } else {
      const std::size_t Size =
          Source.compare(At, 2, "::") == 0 || Source.compare(At, 2, "->") == 0 ? 2 : 1;
      Push(Source.substr(At, Size));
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
  // What works on files or processes past the platform, by the C library's
  // and POSIX's names (with the C library's 64-bit twins):
  // - opening files and file streams: fopen, freopen, fdopen, open, openat,
  //   creat; popen, which runs a command too;
  // - making files, folders and other nodes: temporary files and folders
  //   (tmpfile, mkstemp and its kin, mkdtemp), folders, pipes and devices
  //   (mkdir, mkfifo, mknod), links (link, symlink);
  // - renaming and deleting: rename, renameat, renameat2, remove, unlink,
  //   unlinkat, rmdir;
  // - changing a file's size, mode or owner: truncate, ftruncate, chmod,
  //   chown and their forms on a descriptor or beside a folder;
  // - making and running processes: fork, vfork, clone, the exec family,
  //   posix_spawn, system.
  // Calls that only read (stat, access, readlink) or work on what is open
  // (read, write, close) are left out: they make nothing past the platform.
  static const std::set<std::string> Calls = {
      // Streams and descriptors.
      "fopen", "freopen", "fdopen", "fopen64", "freopen64", "open", "open64", "openat", "openat64",
      "creat", "creat64", "popen",
      // Temporary files and folders.
      "tmpfile", "tmpfile64", "tmpnam", "tmpnam_r", "tempnam", "mktemp", "mkstemp", "mkstemps",
      "mkostemp", "mkostemps", "mkstemp64", "mkstemps64", "mkostemp64", "mkostemps64", "mkdtemp",
      // Folders, pipes, devices and links.
      "mkdir", "mkdirat", "mkfifo", "mkfifoat", "mknod", "mknodat", "link", "linkat", "symlink",
      "symlinkat",
      // Renaming and deleting.
      "rename", "renameat", "renameat2", "remove", "unlink", "unlinkat", "rmdir",
      // Size, mode and owner.
      "truncate", "truncate64", "ftruncate", "ftruncate64", "chmod", "fchmod", "fchmodat", "lchmod",
      "chown", "fchown", "lchown", "fchownat",
      // Processes.
      "fork", "vfork", "clone", "clone3", "execl", "execlp", "execle", "execv", "execvp", "execvpe",
      "execve", "execveat", "fexecve", "posix_spawn", "posix_spawnp", "system"};
  return Calls.count(Name) != 0;
}

namespace {

// Words after which a name stands in an expression, not in a declaration.
bool IsExpressionKeyword(const std::string& Word) {
  static const std::set<std::string> Words = {
      "return", "co_return", "co_yield", "co_await", "throw",  "else",   "do",
      "case",   "and",       "or",       "not",      "xor",    "bitand", "bitor",
      "compl",  "not_eq",    "and_eq",   "or_eq",    "xor_eq", "sizeof", "alignof",
      "typeid", "decltype",  "noexcept", "delete"};
  return Words.count(Word) != 0;
}

// Whether the name at Tokens[Index] is declared there: it follows a type
// ("bool link(", "int fork = 0", "const char* open", "std::vector<T> remove(").
bool IsDeclared(const std::vector<TToken>& Tokens, std::size_t Index) {
  std::size_t Before = Index;
  while (Before > 0 && (Tokens[Before - 1].Text == "*" || Tokens[Before - 1].Text == "&"))
    --Before;
  if (Before == 0)
    return false;
  const std::string& Type = Tokens[Before - 1].Text;
  return (IsNameToken(Type) && !IsExpressionKeyword(Type)) || Type == ">";
}

// Where a qualified name stands: the scope before its "::" ("std", "" for
// the global one), or "-" where no "::" comes before it.
std::string ScopeOf(const std::vector<TToken>& Tokens, std::size_t Index) {
  if (Index == 0 || Tokens[Index - 1].Text != "::")
    return "-";
  if (Index < 2)
    return std::string();
  const std::string& Scope = Tokens[Index - 2].Text;
  return IsNameToken(Scope) || Scope == ">" ? Scope : std::string();
}

// The "(" that calls the name at Index, where a call follows: "name(" or
// "(name)(", its qualification inside the brackets. 0 where none does.
std::size_t CallOpening(const std::vector<TToken>& Tokens, std::size_t Index, std::size_t First) {
  if (Index + 1 < Tokens.size() && Tokens[Index + 1].Text == "(")
    return Index + 1;
  if (First > 0 && Tokens[First - 1].Text == "(" && Index + 2 < Tokens.size() &&
      Tokens[Index + 1].Text == ")" && Tokens[Index + 2].Text == "(")
    return Index + 2;
  return 0;
}

std::set<std::string> OwnNamesOf(const std::vector<TToken>& Tokens) {
  std::set<std::string> Names;
  for (std::size_t Index = 0; Index < Tokens.size(); ++Index) {
    const std::string& Name = Tokens[Index].Text;
    if (!IsFileCall(Name) || Tokens[Index].Directive)
      continue;
    const std::string Scope = ScopeOf(Tokens, Index);
    // A member defined outside its class ("bool TLinks::link(") is the
    // class's own too.
    if (Scope == "-" ? IsDeclared(Tokens, Index)
                     : Scope != "std" && !Scope.empty() && IsDeclared(Tokens, Index - 2))
      Names.insert(Name);
  }
  return Names;
}

// Own: the names that the code declares as its own.
std::vector<TFileCall> FileCallsOf(const std::vector<TToken>& Tokens,
                                   const std::set<std::string>& Own) {
  std::vector<TFileCall> Calls;
  for (std::size_t Index = 0; Index < Tokens.size(); ++Index) {
    const std::string& Name = Tokens[Index].Text;
    if (!IsFileCall(Name))
      continue;
    const std::string& Before = Index > 0 ? Tokens[Index - 1].Text : NoText;
    const std::string& After = Index + 1 < Tokens.size() ? Tokens[Index + 1].Text : NoText;
    // A member's ("File.remove()"), or a scope of that name ("link::X").
    if (Before == "." || Before == "->" || After == "::")
      continue;
    const std::string Scope = ScopeOf(Tokens, Index);
    const bool Qualified = Scope != "-";
    // std's, or the global scope's ("::fopen"), not a class's nor another
    // namespace's ("fs::remove", "TList<T>::remove").
    if (Qualified && Scope != "std" && !Scope.empty())
      continue;
    // Unqualified, it may be a name of the code's own: one it declares here
    // or in its module's other files (a member, a variable, a function).
    // A macro's body declares nothing ("#define OPEN fopen").
    if (!Qualified && ((!Tokens[Index].Directive && IsDeclared(Tokens, Index)) || Own.count(Name)))
      continue;
    // remove with other than one argument is the algorithm of that name, and
    // so is a remove given template arguments.
    if (Name == "remove") {
      if (After == "<")
        continue;
      const std::size_t First = Qualified ? Index - (Scope.empty() ? 1 : 2) : Index;
      const std::size_t Open = CallOpening(Tokens, Index, First);
      if (Open != 0 && ArgumentCount(Tokens, Open) != 1)
        continue;
    }
    Calls.push_back({Tokens[Index].Line, Name});
  }
  return Calls;
}

// Words that stand before "(" without naming a function.
bool IsOperatorWord(const std::string& Word) {
  static const std::set<std::string> Words = {
      "alignas", "alignof",  "decltype",      "noexcept", "static_assert",
      "sizeof",  "operator", "__attribute__", "requires", "namespace"};
  return Words.count(Word) != 0;
}

std::vector<std::string> NamesIn(const std::vector<TToken>& Tokens, const std::string& Namespace) {
  std::vector<std::string> Names;
  // The blocks open: a namespace's name, or "" for any other block.
  std::vector<std::string> Scopes;
  std::string PendingNamespace;
  // The declaration being read at namespace scope.
  bool Named = false;
  bool ClassKey = false;
  // An enumeration's: Unscoped when its names stand in the namespace too.
  enum { None, Scoped, Unscoped } Enum = None;
  std::string ClassName;
  int Brackets = 0; // ( and <, which hold no name of the declaration
  const auto Reset = [&] {
    Named = ClassKey = false;
    Enum = None;
    ClassName.clear();
    Brackets = 0;
  };
  // The body of an unscoped enumeration, whose names are the namespace's.
  const std::string EnumBody = "enum";
  // Directly in Namespace, or in a namespace within it.
  const auto InNamespace = [&](std::size_t Depth) {
    return Depth > 0 && Scopes.front() == Namespace &&
           std::find(Scopes.begin(), Scopes.begin() + static_cast<std::ptrdiff_t>(Depth),
                     std::string()) == Scopes.begin() + static_cast<std::ptrdiff_t>(Depth);
  };
  const auto Add = [&](std::size_t Depth, const std::string& Name) {
    if (!IsNameToken(Name) || IsOperatorWord(Name))
      return;
    std::string Scoped;
    for (std::size_t Level = 1; Level < Depth; ++Level)
      Scoped += Scopes[Level] + "::";
    Scoped += Name;
    if (std::find(Names.begin(), Names.end(), Scoped) == Names.end())
      Names.push_back(std::move(Scoped));
  };
  for (std::size_t Index = 0; Index < Tokens.size(); ++Index) {
    const TToken& Token = Tokens[Index];
    if (Token.Directive)
      continue;
    const std::string& Text = Token.Text;
    const std::string& Before = Index > 0 ? Tokens[Index - 1].Text : NoText;
    if (Before == "namespace" && IsNameToken(Text)) {
      PendingNamespace = Text;
      continue;
    }
    if (!Scopes.empty() && Scopes.back() == EnumBody && InNamespace(Scopes.size() - 1)) {
      if (Text == "}")
        Scopes.pop_back();
      else if (Before == "{" || Before == ",")
        Add(Scopes.size() - 1, Text);
      continue;
    }
    if (!InNamespace(Scopes.size()) || (Text == "{" && !PendingNamespace.empty())) {
      if (Text == "{") {
        Scopes.push_back(PendingNamespace);
        PendingNamespace.clear();
      } else if (Text == "}" && !Scopes.empty()) {
        Scopes.pop_back();
      }
      Reset();
      continue;
    }
    const auto Declare = [&](const std::string& Name) {
      Named = true;
      Add(Scopes.size(), Name);
    };
    if (Text == "{" || Text == "}" || Text == ";") {
      // A class defined, not declared ahead ("class TReplacement;").
      if (Text == "{" && !Named && !ClassName.empty())
        Declare(ClassName);
      else if (!Named && ClassName.empty() && Enum == None && Brackets == 0 && Text != "}")
        Declare(Before); // "extern int X;", "constexpr T X{1};"
      if (Text == "{")
        Scopes.push_back(Enum == Unscoped ? EnumBody : std::string());
      else if (Text == "}")
        Scopes.pop_back();
      Reset();
    } else if (Text == "(" || (Text == "<" && IsNameToken(Before))) {
      if (Text == "(" && Brackets == 0 && !Named)
        Declare(Before);
      ++Brackets;
    } else if ((Text == ")" || Text == ">") && Brackets > 0) {
      --Brackets;
    } else if (Brackets == 0 && !Named) {
      // "ACCESS_READ = 1", "Separator[]"; not an attribute's "[[".
      if ((Text == "=" || (Text == "[" && IsNameToken(Before))) && ClassName.empty())
        Declare(Before);
      else if (Text == "enum") {
        ClassKey = true;
        Enum = Unscoped;
      } else if (Text == "class" || Text == "struct" || Text == "union") {
        ClassKey = true;
        Enum = Enum == Unscoped ? Scoped : None;
      } else if (Text == ":") {
        ClassKey = false; // the base of a class or an enumeration
      } else if (ClassKey && IsNameToken(Text) && Text != "final") {
        ClassName = Text;
        ClassKey = false;
      }
    }
  }
  return Names;
}

std::vector<TNameUse> UsesIn(const std::vector<TToken>& Tokens, const std::string& Namespace) {
  std::vector<TNameUse> Uses;
  std::size_t Depth = 0;
  bool PendingNamespace = false;
  // The depths of the blocks in which Namespace's names stand alone: its own
  // blocks, and those that take it in ("using namespace Platform;").
  std::vector<std::size_t> Open;
  for (std::size_t Index = 0; Index < Tokens.size(); ++Index) {
    const std::string& Text = Tokens[Index].Text;
    const std::string& Before = Index > 0 ? Tokens[Index - 1].Text : NoText;
    if (Text == "{") {
      ++Depth;
      if (PendingNamespace)
        Open.push_back(Depth);
      PendingNamespace = false;
      continue;
    }
    if (Text == "}") {
      while (!Open.empty() && Open.back() >= Depth)
        Open.pop_back();
      Depth = Depth == 0 ? 0 : Depth - 1;
      continue;
    }
    if (Text == Namespace && Before == "namespace") {
      const bool Using = Index > 1 && Tokens[Index - 2].Text == "using";
      if (Using)
        Open.push_back(Depth);
      else
        PendingNamespace = true;
      continue;
    }
    if (!IsNameToken(Text) || Before == "." || Before == "->")
      continue;
    const bool Qualifier = Text == Namespace && Index + 1 < Tokens.size() &&
                           Tokens[Index + 1].Text == "::" &&
                           (Before != "::" || Index < 2 || !IsNameToken(Tokens[Index - 2].Text));
    if (!Qualifier && (Open.empty() || Before == "::"))
      continue;
    // The name with the scopes it stands in: "TPlacement::REPLACE".
    std::size_t Next = Qualifier ? Index + 2 : Index;
    std::string Name;
    while (Next < Tokens.size() && IsNameToken(Tokens[Next].Text)) {
      Name += (Name.empty() ? "" : "::") + Tokens[Next].Text;
      if (Next + 2 >= Tokens.size() || Tokens[Next + 1].Text != "::")
        break;
      Next += 2;
    }
    if (!Name.empty())
      Uses.push_back({Tokens[Index].Line, Name});
    Index = std::max(Index, Next);
  }
  return Uses;
}

} // namespace

std::set<std::string> OwnFileCallNames(const std::string& Source) {
  return OwnNamesOf(CodeTokens(Source));
}

std::vector<TFileCall> ReadFileCalls(const std::string& Source,
                                     const std::set<std::string>& OwnNames) {
  const std::vector<TToken> Tokens = CodeTokens(Source);
  std::set<std::string> Own = OwnNamesOf(Tokens);
  Own.insert(OwnNames.begin(), OwnNames.end());
  return FileCallsOf(Tokens, Own);
}

std::vector<std::string> NamespaceNames(const std::string& Source, const std::string& Namespace) {
  return NamesIn(CodeTokens(Source), Namespace);
}

std::vector<TNameUse> ReadNamespaceUses(const std::string& Source, const std::string& Namespace) {
  return UsesIn(CodeTokens(Source), Namespace);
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
  // Sources: every file's text, by its path below the root.
  TTreeCheck(const fs::path& Root, const TTable& Table,
             const std::map<std::string, std::string>& Sources);

  void CheckFile(const std::string& File);
  // Every violation found, with the table's own and the cycles, sorted.
  std::vector<std::string> Finish();

private:
  // Whether the include names Qt's or the system's header, which is checked
  // here; else it is a file of the tree.
  bool CheckSystemHeader(const std::string& Where, const TFolder& From, const std::string& Name);
  void CheckTreeHeader(const std::string& Where, const TFolder& From, const std::string& Path);
  // A use of the platform's name Name, which the headers Paths declare: as
  // an include of one of them.
  void CheckPlatformName(const std::string& Where, const TFolder& From, const std::string& Name,
                         const std::vector<std::string>& Paths);
  // A use of the system's interface that the POSIX column rules: a header or
  // a file call (What), allowed by the row's Entry, empty where none allows it.
  void UseSystem(const std::string& Where, const TFolder& From, const std::string& Entry,
                 const std::string& What);
  void AddUnusedLeaves();
  void AddCycles();

  const fs::path& MRoot;
  const TTable& MTable;
  const std::map<std::string, std::string>& MSources;
  std::map<std::string, std::vector<TToken>> MTokens;
  // The names of IsFileCall that each module declares as its own.
  std::map<std::string, std::set<std::string>> MOwnNames;
  // The platform's names ("TUserRegistryBatch", "Testing::SetRegistryFolder")
  // and the headers that declare them.
  std::map<std::string, std::vector<std::string>> MPlatformNames;
  std::vector<std::string> MViolations;
  std::map<std::string, std::map<std::string, TEdge>> MLibraries;
  // The entries of the table's "uses" and "POSIX" cells that an include or a
  // call of their row's folder reaches: row, entry.
  std::set<std::pair<std::string, std::string>> MUsedEntries;
  std::set<std::string> MRowsUsingPosix;
};

// The namespace of the platform's names.
const char* const PlatformNamespace = "Platform";

TTreeCheck::TTreeCheck(const fs::path& Root, const TTable& Table,
                       const std::map<std::string, std::string>& Sources)
    : MRoot(Root), MTable(Table), MSources(Sources) {
  for (const auto& [File, Source] : Sources) {
    const std::vector<TToken>& Tokens = MTokens[File] = CodeTokens(Source);
    const std::set<std::string> Own = OwnNamesOf(Tokens);
    MOwnNames[ModuleOf(File)].insert(Own.begin(), Own.end());
    // The headers of the libraries: what only a test declares in the
    // namespace is none of the platform's.
    const TFolder* Folder = Table.FolderOf(File);
    const std::string Extension = fs::path(File).extension().string();
    if (Folder != nullptr && !Folder->Library.empty() &&
        (Extension == ".h" || Extension == ".hh" || Extension == ".hpp"))
      for (const std::string& Name : NamesIn(Tokens, PlatformNamespace))
        MPlatformNames[Name].push_back(File);
  }
}

void TTreeCheck::CheckFile(const std::string& File) {
  const TFolder* From = MTable.FolderOf(File);
  if (From == nullptr) {
    MViolations.push_back(File + ":0: is in no folder of the layer table");
    return;
  }
  const std::string& Source = MSources.at(File);
  for (const TInclude& Include : ReadIncludes(Source)) {
    const std::string Where = File + ":" + std::to_string(Include.Line);
    const TTarget Target = ResolveInclude(MRoot, File, Include);
    // A quoted name that no file of the tree answers finds the system's.
    const bool System = Include.Angled || !Target.Found;
    if (!(System && CheckSystemHeader(Where, *From, Include.Name)) && !Target.Path.empty())
      CheckTreeHeader(Where, *From, Target.Path);
  }
  const std::vector<TToken>& Tokens = MTokens.at(File);
  for (const TFileCall& Call : FileCallsOf(Tokens, MOwnNames.at(ModuleOf(File)))) {
    const auto Given = std::find_if(
        From->PosixCalls.begin(), From->PosixCalls.end(), [&](const TPosixCall& Entry) {
          return Entry.Name == Call.Name &&
                 (Entry.Header.empty() || ModuleOf(Entry.Header) == ModuleOf(File));
        });
    UseSystem(File + ":" + std::to_string(Call.Line), *From,
              Given != From->PosixCalls.end() ? Given->Entry() : std::string(),
              "uses the C library's file function " + Call.Name);
  }
  std::set<std::pair<int, std::string>> Seen;
  for (const TNameUse& Use : UsesIn(Tokens, PlatformNamespace)) {
    // The longest of its scopes that the platform declares: "TPlacement" of
    // "TPlacement::REPLACE".
    std::string Name = Use.Name;
    auto Declared = MPlatformNames.find(Name);
    while (Declared == MPlatformNames.end() && Name.rfind("::") != std::string::npos) {
      Name.erase(Name.rfind("::"));
      Declared = MPlatformNames.find(Name);
    }
    if (Declared != MPlatformNames.end() && Seen.emplace(Use.Line, Name).second)
      CheckPlatformName(File + ":" + std::to_string(Use.Line), *From, Name, Declared->second);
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
  // A private header serves the rooms of its library (the file library's
  // work files too), and the top layer, whose tests look behind it.
  if (EndsWith(Path, "_p.h") && To != &From && !OneLibrary && From.Layer != MTable.GetTopLayer())
    MViolations.push_back(Where + ": includes " + Path + ", which is private to " + To->Path);
  if (!From.Library.empty() && !To->Library.empty() && From.Library != To->Library)
    MLibraries[From.Library].emplace(To->Library, TEdge{Where});
}

void TTreeCheck::CheckPlatformName(const std::string& Where, const TFolder& From,
                                   const std::string& Name, const std::vector<std::string>& Paths) {
  const TFolder* Refusing = nullptr;
  std::string RefusingPath;
  const auto Refuse = [&](const TFolder* To, const std::string& Path) {
    if (Refusing == nullptr) {
      Refusing = To;
      RefusingPath = Path;
    }
  };
  for (const std::string& Path : Paths) {
    const TFolder* To = MTable.FolderOf(Path);
    if (To == &From || From.Library == To->Library)
      return;
    if (To->Layer > From.Layer) {
      Refuse(To, Path);
      continue;
    }
    if (!MTable.RulesUses())
      return;
    const auto Entry =
        std::find_if(From.Uses.begin(), From.Uses.end(),
                     [&](const std::string& Use) { return Use == Path || Use == To->Path; });
    if (Entry != From.Uses.end()) {
      MUsedEntries.emplace(From.Path, *Entry);
      return;
    }
    if (From.UsesAllBelow && To->Layer < From.Layer)
      return;
    Refuse(To, Path);
  }
  const std::string What =
      Where + ": uses " + PlatformNamespace + "::" + Name + " of " + RefusingPath + " ";
  if (Refusing->Layer > From.Layer)
    MViolations.push_back(What + "of layer " + std::to_string(Refusing->Layer) + " (" +
                          Refusing->Path + ") from " + Described(From));
  else
    MViolations.push_back(What + "from " + Described(From) + ", which the table does not allow");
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
  const std::vector<std::string> Files = SourceFiles(Root);
  std::map<std::string, std::string> Sources;
  for (const std::string& File : Files)
    Sources.emplace(File, ReadFile(Root / File));
  TTreeCheck Check(Root, Table, Sources);
  for (const std::string& File : Files)
    Check.CheckFile(File);
  return Check.Finish();
}

} // namespace LayerCheck

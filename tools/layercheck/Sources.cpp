// A source's text as the preprocessor and the compiler read it: its
// includes, its assembly, and the names it declares.
#include "tools/layercheck/Sources.h"

#include <algorithm>
#include <optional>
#include <set>

namespace LayerCheck {

namespace fs = std::filesystem;

namespace {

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
    if (Open != std::string::npos) {
      std::string Closing(1, ')');
      Closing.append(Source, At + 1, Open - At - 1).push_back('"');
      End = Source.find(Closing, Open);
    }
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

std::vector<TInclude> ReadIncludes(const std::string& Source) {
  return TScanner(Source).Run().Includes;
}

TSourceReading ReadSource(const std::string& Source) {
  TScan Scan = TScanner(Source).Run();
  TSourceReading Reading{std::move(Scan.Includes), {}, {}};
  for (const TToken& Token : Scan.Tokens)
    if ((Token.Text == "asm" || Token.Text == "__asm__" || Token.Text == "__asm") &&
        (Reading.Assembly.empty() || Reading.Assembly.back() != Token.Line))
      Reading.Assembly.push_back(Token.Line);
    else if (IsCalledByLibraryHeaders(Token.Text) &&
             std::find(Reading.LibraryCalls.begin(), Reading.LibraryCalls.end(), Token.Text) ==
                 Reading.LibraryCalls.end())
      Reading.LibraryCalls.push_back(Token.Text);
  return Reading;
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
  TDeclarations Read();

private:
  // In the global namespace, directly in a named namespace other than std,
  // or in a namespace within it: what the first Depth blocks open.
  bool InNamespace(std::size_t Depth) const;
  // Adds Name, with the scopes of the first Depth blocks, to Names.
  void Add(std::size_t Depth, const std::string& Name, std::vector<std::string>& Names) const;
  void Add(std::size_t Depth, const std::string& Name) { Add(Depth, Name, MNames.Declared); }
  void Declare(const std::string& Name) {
    MNamed = true;
    MName = MQualifier + Name;
    Add(MScopes.size(), Name);
  }
  // The declaration's name holds its body or value: an out-of-line
  // member's with its class ("TFile::Close").
  void Hold() {
    if (!MName.empty())
      Add(MScopes.size(), MName, MNames.Held);
  }
  void Reset();
  // Whether the token was one of an unscoped enumeration's body, whose names
  // are the namespace's.
  bool ReadEnumBody(const std::string& Text, const std::string& Before);
  // Whether the token stood outside a namespace's scope, or opened one.
  bool ReadOutside(const std::string& Text);
  void ReadDeclaration(const std::string& Text, const std::string& Before);

  const std::vector<TToken>& MTokens;
  TDeclarations MNames;
  // The declaration's name, and the classes that qualify the name being
  // read ("TFile::" of "TFile::Close").
  std::string MName;
  std::string MQualifier;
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

void TDeclarationReader::Add(std::size_t Depth, const std::string& Name,
                             std::vector<std::string>& Names) const {
  const std::size_t Last = Name.rfind("::");
  const std::string Own = Last == std::string::npos ? Name : Name.substr(Last + 2);
  if (!IsNameToken(Own) || IsOperatorWord(Own))
    return;
  std::string Scoped;
  for (std::size_t Level = 0; Level < Depth; ++Level)
    Scoped += MScopes[Level] + "::";
  Scoped += Name;
  if (std::find(Names.begin(), Names.end(), Scoped) == Names.end())
    Names.push_back(std::move(Scoped));
}

void TDeclarationReader::Reset() {
  MNamed = MClassKey = false;
  MName.clear();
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
    // A body, a class's or a value in braces.
    if (Text == "{")
      Hold();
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
    if (Text == "=" && MClassName.empty())
      Hold();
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

TDeclarations TDeclarationReader::Read() {
  // The code's tokens alone: a directive's stand apart ("#pragma once").
  const std::string* Before = &NoText;
  for (const TToken& Token : MTokens) {
    if (Token.Directive)
      continue;
    const std::string& Text = Token.Text;
    if (Text == "::" && IsNameToken(*Before) && MBrackets == 0)
      MQualifier += *Before + "::";
    else if (*Before != "::" && Text != "(")
      MQualifier.clear();
    if (*Before == "namespace" && IsNameToken(Text))
      MPendingNamespace = Text;
    else if (!ReadEnumBody(Text, *Before) && !ReadOutside(Text))
      ReadDeclaration(Text, *Before);
    Before = &Text;
  }
  return std::move(MNames);
}

} // namespace

TDeclarations ReadDeclarations(const std::string& Source) {
  return TDeclarationReader(TScanner(Source).Run().Tokens).Read();
}

std::vector<std::string> DeclaredNames(const std::string& Source) {
  return ReadDeclarations(Source).Declared;
}

bool IsCompiledFile(const fs::path& Path) {
  // What CMake compiles as C++ (and as C), modules' interfaces too.
  static const std::set<std::string> Extensions = {".cpp", ".cc",   ".cxx", ".c++",  ".C",
                                                   ".CPP", ".cppm", ".ccm", ".cxxm", ".c++m",
                                                   ".ixx", ".mpp",  ".c"};
  return Extensions.count(Path.extension().string()) != 0;
}

bool IsSourceFile(const fs::path& Path) {
  static const std::set<std::string> Headers = {".h", ".hh", ".hpp", ".hxx", ".inl", ".ipp"};
  return IsCompiledFile(Path) || Headers.count(Path.extension().string()) != 0;
}

} // namespace LayerCheck

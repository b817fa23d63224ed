#include "tests/support/FatalStandIn.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace TestSupport {

namespace {

// Text as a string literal in the source spells it.
std::string Literal(const std::string& Text) {
  std::string Result = "\"";
  for (char C : Text) {
    if (C == '\\' || C == '"')
      Result += '\\';
    if (C == '\n') {
      Result += "\\n";
      continue;
    }
    Result += C;
  }
  return Result + "\"";
}

std::string TrimmedEnd(const std::string& Line) {
  const auto End = Line.find_last_not_of(" \t\r\\");
  return End == std::string::npos ? std::string() : Line.substr(0, End + 1);
}

// A line after which a new statement starts.
bool EndsStatement(const std::string& Line) {
  const std::string Text = TrimmedEnd(Line);
  return Text.empty() || Text.back() == ';' || Text.back() == '{' || Text.back() == '}';
}

std::vector<std::string> Lines(const std::filesystem::path& File) {
  std::ifstream Stream(File);
  std::vector<std::string> Result;
  for (std::string Line; std::getline(Stream, Line);)
    Result.push_back(Line);
  return Result;
}

// The statement that holds line Number (from 1): the compilers report the
// line of a check's first or last line, or of the line that holds __LINE__.
std::string StatementAt(const std::vector<std::string>& Source, int Number) {
  int First = Number;
  while (First > 1 && !EndsStatement(Source[First - 2]))
    --First;
  int Last = Number;
  while (Last < static_cast<int>(Source.size()) && !EndsStatement(Source[Last - 1]))
    ++Last;
  std::string Text;
  for (int Index = First; Index <= Last; ++Index)
    Text += Source[Index - 1] + "\n";
  return Text;
}

// The body of the first function named Name that Source defines, from its
// opening brace to the matching closing one; empty when there is none.
std::string BodyOf(const std::vector<std::string>& Source, const std::string& Name) {
  std::string Text;
  for (const std::string& Line : Source)
    Text += Line + "\n";
  for (std::size_t At = Text.find(Name + "("); At != std::string::npos;
       At = Text.find(Name + "(", At + 1)) {
    const bool WholeName =
        At == 0 || !(std::isalnum(static_cast<unsigned char>(Text[At - 1])) || Text[At - 1] == '_');
    const std::size_t Open = Text.find_first_of(";{", At);
    if (!WholeName || Open == std::string::npos || Text[Open] != '{')
      continue;
    int Depth = 0;
    for (std::size_t Index = Open; Index < Text.size(); ++Index) {
      Depth += Text[Index] == '{' ? 1 : Text[Index] == '}' ? -1 : 0;
      if (Depth == 0)
        return Text.substr(Open, Index - Open + 1);
    }
  }
  return "";
}

// The names of the functions that Statement calls.
std::vector<std::string> CalledNames(const std::string& Statement) {
  std::vector<std::string> Names;
  std::string Name;
  for (char C : Statement) {
    if (std::isalnum(static_cast<unsigned char>(C)) || C == '_') {
      Name += C;
      continue;
    }
    if (C == '(' && !Name.empty())
      Names.push_back(Name);
    Name.clear();
  }
  return Names;
}

} // namespace

std::string CheckSiteFault(const TFatalCall& Call) {
  const std::string Where = Call.File + "@" + std::to_string(Call.Line);
  const std::filesystem::path Module = std::filesystem::path(GLOSSDESK_SOURCE_ROOT) / Call.File;
  const std::string Base = Module.filename().string();
  std::error_code Error;
  std::vector<std::filesystem::path> Sources;
  for (const auto& Entry : std::filesystem::directory_iterator(Module.parent_path(), Error)) {
    const std::string Name = Entry.path().filename().string();
    const std::string Extension = Entry.path().extension().string();
    if (Name.rfind(Base + ".", 0) == 0 && (Extension == ".cpp" || Extension == ".h"))
      Sources.push_back(Entry.path());
  }
  if (Sources.empty())
    return Where + ": no source file of the module " + Call.File;
  const std::string Condition = Literal(Call.Condition);
  std::vector<std::vector<std::string>> Texts;
  for (const std::filesystem::path& Source : Sources)
    Texts.push_back(Lines(Source));
  for (const std::vector<std::string>& Text : Texts) {
    if (Call.Line < 1 || Call.Line > static_cast<int>(Text.size()))
      continue;
    // The check itself, or the call of a helper of the module that makes
    // the check and reports its caller's line.
    const std::string Statement = StatementAt(Text, Call.Line);
    if (Statement.find(Condition) != std::string::npos)
      return "";
    for (const std::string& Name : CalledNames(Statement))
      for (const std::vector<std::string>& Other : Texts)
        if (BodyOf(Other, Name).find(Condition) != std::string::npos)
          return "";
  }
  return Where + ": no check of " + Condition + " stands there";
}

} // namespace TestSupport

// What the check reads of a build: its compile commands and the symbol
// tables of its objects.
#include <cstdlib>
#include <cstring>
#include <cxxabi.h>
#include <elf.h>
#include <fstream>
#include <iterator>
#include <memory>

#include "tools/layercheck/LayerCheck.h"

namespace LayerCheck {

namespace fs = std::filesystem;

namespace {

std::string ReadBytes(const fs::path& Path) {
  std::ifstream Stream(Path, std::ios::binary);
  if (!Stream)
    throw EBuildError(Path.string() + ": cannot be read");
  return std::string(std::istreambuf_iterator<char>(Stream), std::istreambuf_iterator<char>());
}

// An ELF object's bytes, read only within their bounds.
class TElfFile {
public:
  TElfFile(const fs::path& Path) : MPath(Path), MBytes(ReadBytes(Path)) {
    if (MBytes.size() < SELFMAG || MBytes.compare(0, SELFMAG, ELFMAG) != 0)
      Fail("is no relocatable 64-bit ELF object of this machine's byte order");
    const auto Header = At<Elf64_Ehdr>(0);
    if (Header.e_ident[EI_CLASS] != ELFCLASS64 || Header.e_ident[EI_DATA] != ELFDATA2LSB ||
        Header.e_type != ET_REL || Header.e_shentsize != sizeof(Elf64_Shdr))
      Fail("is no relocatable 64-bit ELF object of this machine's byte order");
    for (std::size_t Index = 0; Index < Header.e_shnum; ++Index)
      MSections.push_back(At<Elf64_Shdr>(Header.e_shoff + Index * sizeof(Elf64_Shdr)));
  }

  template <typename T> T At(std::size_t Offset) const {
    if (Offset > MBytes.size() || MBytes.size() - Offset < sizeof(T))
      Fail("ends inside its own tables");
    T Value;
    std::memcpy(&Value, MBytes.data() + Offset, sizeof(T));
    return Value;
  }
  // The string at Offset of the string table Table.
  std::string StringAt(const Elf64_Shdr& Table, std::size_t Offset) const {
    if (Offset >= Table.sh_size || Table.sh_offset > MBytes.size() ||
        MBytes.size() - Table.sh_offset < Table.sh_size)
      Fail("names a symbol outside its string table");
    const char* Start = MBytes.data() + Table.sh_offset + Offset;
    return std::string(Start, strnlen(Start, Table.sh_size - Offset));
  }
  const std::vector<Elf64_Shdr>& Sections() const { return MSections; }
  [[noreturn]] void Fail(const std::string& What) const {
    throw EBuildError(MPath.string() + ": " + What);
  }

private:
  fs::path MPath;
  std::string MBytes;
  std::vector<Elf64_Shdr> MSections;
};

// A minimal reader of the JSON of compile commands: objects, arrays and
// strings, with numbers and the literals skipped.
class TJsonReader {
public:
  explicit TJsonReader(const std::string& Text, const std::string& Name)
      : MText(Text), MName(Name) {}

  // The entries of the top array, each its string members by name (an array
  // of strings joined as a command line).
  std::vector<std::vector<std::pair<std::string, std::string>>> Entries() {
    std::vector<std::vector<std::pair<std::string, std::string>>> Result;
    Expect('[');
    while (!Take(']')) {
      if (!Result.empty())
        Expect(',');
      Expect('{');
      std::vector<std::pair<std::string, std::string>> Members;
      while (!Take('}')) {
        if (!Members.empty())
          Expect(',');
        std::string Key = String();
        Expect(':');
        Members.emplace_back(std::move(Key), Value());
      }
      Result.push_back(std::move(Members));
    }
    return Result;
  }

private:
  void Blanks() {
    while (MAt < MText.size() && std::strchr(" \t\r\n", MText[MAt]) != nullptr)
      ++MAt;
  }
  bool Take(char C) {
    Blanks();
    if (MAt < MText.size() && MText[MAt] == C) {
      ++MAt;
      return true;
    }
    return false;
  }
  void Expect(char C) {
    if (!Take(C))
      throw EBuildError(MName + ": expected '" + std::string(1, C) + "' at byte " +
                        std::to_string(MAt));
  }
  std::string String() {
    Expect('"');
    std::string Result;
    while (MAt < MText.size() && MText[MAt] != '"') {
      char C = MText[MAt++];
      if (C == '\\' && MAt < MText.size()) {
        C = MText[MAt++];
        if (C == 'n')
          C = '\n';
        else if (C == 't')
          C = '\t';
        else if (C == 'u') {
          // Only ASCII is escaped so in compile commands.
          C = static_cast<char>(std::strtol(MText.substr(MAt, 4).c_str(), nullptr, 16));
          MAt += 4;
        }
      }
      Result += C;
    }
    Expect('"');
    return Result;
  }
  std::string Value() {
    Blanks();
    if (MAt < MText.size() && MText[MAt] == '"')
      return String();
    if (Take('[')) {
      std::string Joined;
      while (!Take(']')) {
        if (!Joined.empty())
          Expect(',');
        Joined += (Joined.empty() ? "'" : " '") + Quoted(String()) + "'";
      }
      return Joined;
    }
    while (MAt < MText.size() && std::strchr(",}] \t\r\n", MText[MAt]) == nullptr)
      ++MAt;
    return std::string();
  }
  // A word for single quotes of a shell.
  static std::string Quoted(const std::string& Word) {
    std::string Result;
    for (const char C : Word)
      Result += C == '\'' ? std::string("'\\''") : std::string(1, C);
    return Result;
  }

  const std::string& MText;
  std::string MName;
  std::size_t MAt = 0;
};

} // namespace

TObjectSymbols ReadObjectSymbols(const fs::path& Object) {
  const TElfFile File(Object);
  TObjectSymbols Symbols;
  const std::vector<Elf64_Shdr>& Sections = File.Sections();
  for (const Elf64_Shdr& Table : Sections) {
    if (Table.sh_type != SHT_SYMTAB)
      continue;
    if (Table.sh_link >= Sections.size() || Table.sh_entsize != sizeof(Elf64_Sym))
      File.Fail("has a symbol table it cannot read");
    const Elf64_Shdr& Strings = Sections[Table.sh_link];
    for (std::size_t Offset = sizeof(Elf64_Sym); Offset < Table.sh_size;
         Offset += sizeof(Elf64_Sym)) {
      const auto Symbol = File.At<Elf64_Sym>(Table.sh_offset + Offset);
      const unsigned char Binding = ELF64_ST_BIND(Symbol.st_info);
      const unsigned char Type = ELF64_ST_TYPE(Symbol.st_info);
      if (Symbol.st_name == 0 || Binding == STB_LOCAL || Type == STT_SECTION || Type == STT_FILE)
        continue;
      std::string Name = File.StringAt(Strings, Symbol.st_name);
      if (Symbol.st_shndx == SHN_UNDEF)
        Symbols.Undefined.push_back(std::move(Name));
      else if (Binding == STB_GLOBAL)
        Symbols.Defined.push_back(std::move(Name));
    }
  }
  return Symbols;
}

std::string Demangled(const std::string& Symbol) {
  int Status = 0;
  const std::unique_ptr<char, decltype(&std::free)> Text(
      abi::__cxa_demangle(Symbol.c_str(), nullptr, nullptr, &Status), &std::free);
  return Status == 0 && Text != nullptr ? std::string(Text.get()) : Symbol;
}

std::vector<std::string> SymbolScopes(const std::string& Demangled) {
  std::string Text = Demangled;
  static const char* const Prefixes[] = {"vtable for ",
                                         "VTT for ",
                                         "typeinfo for ",
                                         "typeinfo name for ",
                                         "guard variable for ",
                                         "non-virtual thunk to ",
                                         "virtual thunk to ",
                                         "covariant return thunk to ",
                                         "TLS wrapper function for ",
                                         "TLS init function for ",
                                         "construction vtable for "};
  for (bool Stripped = true; Stripped;) {
    Stripped = false;
    for (const char* Prefix : Prefixes)
      if (Text.rfind(Prefix, 0) == 0) {
        Text.erase(0, std::strlen(Prefix));
        Stripped = true;
      }
  }
  std::vector<std::string> Scopes;
  std::string Current;
  int Depth = 0; // within <>, {} (a lambda's name) or [] (an ABI tag)
  for (std::size_t At = 0; At < Text.size(); ++At) {
    const char C = Text[At];
    if (Depth == 0 && Current.empty() && Text.compare(At, 8, "operator") == 0 &&
        (At + 8 == Text.size() || std::strchr("()<>=!+-*/%&|^~[],", Text[At + 8]) != nullptr ||
         Text[At + 8] == ' ')) {
      // "operator()", "operator<<": the name runs to its parameters.
      const std::size_t Open =
          Text.find('(', Text.compare(At + 8, 2, "()") == 0 ? At + 10 : At + 9);
      Current += Text.substr(At, (Open == std::string::npos ? Text.size() : Open) - At);
      break;
    }
    if (C == '<' || C == '{' || C == '[')
      ++Depth;
    else if ((C == '>' || C == '}' || C == ']') && Depth > 0)
      --Depth;
    else if (Depth > 0)
      continue;
    else if (C == '(')
      break;
    else if (C == ':' && Text.compare(At, 2, "::") == 0) {
      Scopes.push_back(std::move(Current));
      Current.clear();
      ++At;
    } else if (C == ' ') {
      // What came before was the return type of a template's function.
      Scopes.clear();
      Current.clear();
    } else
      Current += C;
  }
  if (!Current.empty())
    Scopes.push_back(std::move(Current));
  // "construction vtable for X-in-Y" stands for X.
  if (!Scopes.empty() && Scopes.back().find("-in-") != std::string::npos)
    Scopes.back().erase(Scopes.back().find("-in-"));
  return Scopes;
}

std::vector<std::string> SplitCommand(const std::string& Command) {
  std::vector<std::string> Words;
  std::string Word;
  bool InWord = false;
  for (std::size_t At = 0; At < Command.size(); ++At) {
    const char C = Command[At];
    if (C == ' ' || C == '\t' || C == '\n') {
      if (InWord)
        Words.push_back(std::move(Word));
      Word.clear();
      InWord = false;
      continue;
    }
    InWord = true;
    if (C == '\'') {
      const std::size_t Close = Command.find('\'', At + 1);
      const std::size_t End = Close == std::string::npos ? Command.size() : Close;
      Word += Command.substr(At + 1, End - At - 1);
      At = End;
    } else if (C == '"') {
      for (++At; At < Command.size() && Command[At] != '"'; ++At) {
        if (Command[At] == '\\' && At + 1 < Command.size() &&
            std::strchr("\"\\$`", Command[At + 1]) != nullptr)
          ++At;
        Word += Command[At];
      }
    } else if (C == '\\' && At + 1 < Command.size()) {
      Word += Command[++At];
    } else {
      Word += C;
    }
  }
  if (InWord)
    Words.push_back(std::move(Word));
  return Words;
}

std::vector<TCompiledSource> ReadCompileCommands(const fs::path& BuildFolder) {
  const fs::path File = BuildFolder / "compile_commands.json";
  const std::string Text = ReadBytes(File);
  std::vector<TCompiledSource> Sources;
  for (const auto& Members : TJsonReader(Text, File.string()).Entries()) {
    std::string Directory, Source, Command;
    for (const auto& [Key, Value] : Members) {
      if (Key == "directory")
        Directory = Value;
      else if (Key == "file")
        Source = Value;
      else if (Key == "command" || Key == "arguments")
        Command = Value;
    }
    const std::vector<std::string> Words = SplitCommand(Command);
    std::string Output;
    for (std::size_t Index = 0; Index < Words.size(); ++Index)
      if (Words[Index] == "-o" && Index + 1 < Words.size())
        Output = Words[Index + 1];
      else if (Words[Index].rfind("-o", 0) == 0 && Words[Index].size() > 2)
        Output = Words[Index].substr(2);
    if (Source.empty() || Output.empty())
      throw EBuildError(File.string() + ": an entry names no source or no object");
    Sources.push_back({fs::path(Directory) / Source, fs::path(Directory) / Output, Words});
  }
  if (Sources.empty())
    throw EBuildError(File.string() + ": compiles nothing");
  return Sources;
}

} // namespace LayerCheck

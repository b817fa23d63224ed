// What the check reads of a build: its compile commands and the symbol
// tables of its objects.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <cxxabi.h>
#include <elf.h>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <unordered_map>
#include <unordered_set>

#include "tools/layercheck/LayerCheck.h"

namespace LayerCheck {

namespace fs = std::filesystem;

namespace {

std::string ReadBytes(const fs::path& Path) {
  std::ifstream Stream(Path, std::ios::binary | std::ios::ate);
  if (!Stream)
    throw EBuildError(Path.string() + ": cannot be read");
  std::string Bytes(static_cast<std::size_t>(Stream.tellg()), '\0');
  Stream.seekg(0);
  Stream.read(Bytes.data(), static_cast<std::streamsize>(Bytes.size()));
  return Bytes;
}

const std::string LinkTimeObject =
    "is compiled for link-time optimisation, whose objects name none of the symbols that the "
    "linker resolves; the check reads a build without -flto";

// An ELF object's bytes, read only within their bounds.
class TElfFile {
public:
  // Type: ET_REL for a compiled object, ET_DYN for a shared library.
  TElfFile(const fs::path& Path, Elf64_Half Type) : MPath(Path), MBytes(ReadBytes(Path)) {
    const std::string Kind = Type == ET_REL ? "relocatable" : "shared";
    // Clang's objects for link-time optimisation are its bitcode, bare or
    // in a wrapper.
    if (MBytes.compare(0, 4, "BC\xC0\xDE") == 0 || MBytes.compare(0, 4, "\xDE\xC0\x17\x0B") == 0)
      Fail(LinkTimeObject);
    if (MBytes.size() < SELFMAG || MBytes.compare(0, SELFMAG, ELFMAG) != 0)
      Fail("is no " + Kind + " 64-bit ELF object of this machine's byte order");
    const auto Header = At<Elf64_Ehdr>(0);
    if (Header.e_ident[EI_CLASS] != ELFCLASS64 || Header.e_ident[EI_DATA] != ELFDATA2LSB ||
        Header.e_type != Type || Header.e_shentsize != sizeof(Elf64_Shdr))
      Fail("is no " + Kind + " 64-bit ELF object of this machine's byte order");
    // An object of more sections than the header can count (a C++ object
    // of many inline functions) counts them in its first section's size.
    std::size_t Count = Header.e_shnum;
    if (Count == 0 && Header.e_shoff != 0)
      Count = At<Elf64_Shdr>(Header.e_shoff).sh_size;
    if (Header.e_shoff > MBytes.size() ||
        Count > (MBytes.size() - Header.e_shoff) / sizeof(Elf64_Shdr))
      Fail("ends inside its own tables");
    for (std::size_t Index = 0; Index < Count; ++Index)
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
  // Each defined or undefined symbol of the first table of SectionType
  // (SHT_SYMTAB, SHT_DYNSYM) but the null one, with its name.
  template <typename F> void ForEachSymbol(Elf64_Word SectionType, F&& Visit) const {
    for (const Elf64_Shdr& Table : MSections) {
      if (Table.sh_type != SectionType)
        continue;
      if (Table.sh_link >= MSections.size() || Table.sh_entsize != sizeof(Elf64_Sym))
        Fail("has a symbol table it cannot read");
      const Elf64_Shdr& Strings = MSections[Table.sh_link];
      for (std::size_t Offset = sizeof(Elf64_Sym); Offset < Table.sh_size;
           Offset += sizeof(Elf64_Sym)) {
        const auto Symbol = At<Elf64_Sym>(Table.sh_offset + Offset);
        if (Symbol.st_name != 0)
          Visit(Symbol, StringAt(Strings, Symbol.st_name), Offset / sizeof(Elf64_Sym));
      }
      return;
    }
  }
  [[noreturn]] void Fail(const std::string& What) const {
    throw EBuildError(MPath.string() + ": " + What);
  }

private:
  fs::path MPath;
  std::string MBytes;
  std::vector<Elf64_Shdr> MSections;
};

// The JSON string whose opening quote is at At, its escapes read; At moves
// past its closing quote. Compile commands escape only quotes, backslashes
// and control characters.
std::string JsonString(const std::string& Json, std::size_t& At) {
  std::string Result;
  for (++At; At < Json.size() && Json[At] != '"'; ++At) {
    if (Json[At] == '\\' && At + 1 < Json.size()) {
      const char Escaped = Json[++At];
      if (Escaped == 'u' && At + 4 < Json.size()) {
        Result += static_cast<char>(std::strtol(Json.substr(At + 1, 4).c_str(), nullptr, 16));
        At += 4;
      } else {
        Result += Escaped == 'n' ? '\n' : Escaped == 't' ? '\t' : Escaped;
      }
    } else {
      Result += Json[At];
    }
  }
  ++At;
  return Result;
}

} // namespace

TObjectSymbols ReadObjectSymbols(const fs::path& Object) {
  const TElfFile File(Object, ET_REL);
  TObjectSymbols Symbols;
  const std::vector<Elf64_Shdr>& Sections = File.Sections();
  // The groups of copies that the linker keeps once (an inline function's
  // code and its tables of exceptions), by their symbols' indexes.
  std::unordered_map<std::size_t, std::vector<std::size_t>> Groups;
  for (const Elf64_Shdr& Group : Sections)
    if (Group.sh_type == SHT_GROUP && File.At<Elf64_Word>(Group.sh_offset) == GRP_COMDAT)
      for (std::size_t Offset = sizeof(Elf64_Word); Offset + sizeof(Elf64_Word) <= Group.sh_size;
           Offset += sizeof(Elf64_Word))
        Groups[Group.sh_info].push_back(File.At<Elf64_Word>(Group.sh_offset + Offset));
  // By index, the undefined symbols' positions in Symbols.Undefined; by
  // section, the weak copies it holds (an inline function's or a
  // template's) and whether it holds anything else named.
  std::unordered_map<std::size_t, std::size_t> Undefined;
  // (A weak copy by its position in Symbols.Weak, a group by its symbol.)
  std::unordered_map<std::size_t, std::vector<std::size_t>> WeakOf;
  std::unordered_map<std::size_t, std::string> GroupOf;
  std::unordered_set<std::size_t> OwnCode;
  std::unordered_map<std::size_t, std::string> Signatures;
  File.ForEachSymbol(SHT_SYMTAB, [&](const Elf64_Sym& Symbol, std::string Name, std::size_t Index) {
    const unsigned char Binding = ELF64_ST_BIND(Symbol.st_info);
    const unsigned char Type = ELF64_ST_TYPE(Symbol.st_info);
    // GCC's objects for link-time optimisation hold its intermediate code
    // and this marker alone.
    if (Name == "__gnu_lto_slim")
      File.Fail(LinkTimeObject);
    if (Type == STT_SECTION || Type == STT_FILE)
      return;
    if (Groups.count(Index))
      Signatures[Index] = Name;
    if (Symbol.st_shndx != SHN_UNDEF && Symbol.st_shndx < SHN_LORESERVE &&
        (Type == STT_FUNC || Type == STT_OBJECT)) {
      if (Binding == STB_WEAK)
        WeakOf[Symbol.st_shndx].push_back(Symbols.Weak.size());
      else
        OwnCode.insert(Symbol.st_shndx);
    }
    if (Binding == STB_LOCAL)
      return;
    if (Symbol.st_shndx == SHN_UNDEF) {
      Undefined[Index] = Symbols.Undefined.size();
      Symbols.Undefined.push_back(std::move(Name));
    } else if (Binding == STB_GLOBAL) {
      Symbols.Defined.push_back(std::move(Name));
    } else {
      Symbols.Weak.push_back(std::move(Name));
    }
  });
  for (const auto& [Index, Members] : Groups)
    if (const auto Signature = Signatures.find(Index); Signature != Signatures.end())
      for (const std::size_t Member : Members)
        if (!OwnCode.count(Member))
          GroupOf[Member] = Signature->second;
  // What uses each undefined symbol, by the relocations of the sections that
  // the program loads: the object's own code, or weak copies alone (by
  // their sections).
  std::vector<bool> UsedByOwnCode(Symbols.Undefined.size());
  std::vector<std::set<std::size_t>> Holders(Symbols.Undefined.size());
  for (const Elf64_Shdr& Table : Sections) {
    if ((Table.sh_type != SHT_RELA && Table.sh_type != SHT_REL) ||
        Table.sh_info >= Sections.size() || (Sections[Table.sh_info].sh_flags & SHF_ALLOC) == 0)
      continue;
    const std::size_t Size = Table.sh_type == SHT_RELA ? sizeof(Elf64_Rela) : sizeof(Elf64_Rel);
    const bool Weak = WeakOf.count(Table.sh_info) != 0 || GroupOf.count(Table.sh_info) != 0;
    const bool Own = OwnCode.count(Table.sh_info) != 0 || !Weak;
    // Data outside such a group (a variable's, a sanitizer's descriptions of
    // types) is its users', which only the offsets would tell: it counts for
    // none.
    if (!Weak && (Sections[Table.sh_info].sh_flags & SHF_EXECINSTR) == 0)
      continue;
    for (std::size_t Offset = 0; Offset + Size <= Table.sh_size; Offset += Size) {
      const auto Relocation = File.At<Elf64_Rel>(Table.sh_offset + Offset);
      const auto Target = Undefined.find(ELF64_R_SYM(Relocation.r_info));
      if (Target == Undefined.end())
        continue;
      if (Own)
        UsedByOwnCode[Target->second] = true;
      else
        Holders[Target->second].insert(Table.sh_info);
    }
  }
  for (std::size_t Index = 0; Index < Symbols.Undefined.size(); ++Index) {
    if (UsedByOwnCode[Index]) {
      Symbols.OwnUses.push_back(Symbols.Undefined[Index]);
      continue;
    }
    std::set<std::string> Copies;
    for (const std::size_t Section : Holders[Index]) {
      if (const auto Group = GroupOf.find(Section); Group != GroupOf.end()) {
        Copies.insert(Group->second);
        continue;
      }
      for (const std::size_t Copy : WeakOf[Section])
        Copies.insert(Symbols.Weak[Copy]);
    }
    if (!Copies.empty())
      Symbols.HeldBy.emplace(Symbols.Undefined[Index],
                             std::vector<std::string>(Copies.begin(), Copies.end()));
  }
  std::sort(Symbols.OwnUses.begin(), Symbols.OwnUses.end());
  return Symbols;
}

std::vector<TLibrarySymbol> ReadLibrarySymbols(const fs::path& Library) {
  std::vector<TLibrarySymbol> Symbols;
  if (Library.extension() == ".a") {
    // An archive's index: "!<arch>\n", then its first member "/", a count
    // and as many offsets as 32-bit big-endian numbers, then the names.
    std::ifstream Stream(Library, std::ios::binary);
    char Header[8 + 60] = {};
    if (!Stream.read(Header, sizeof(Header)) || std::memcmp(Header, "!<arch>\n", 8) != 0)
      throw EBuildError(Library.string() + ": is no archive");
    if (Header[8] != '/' || Header[9] != ' ')
      return Symbols; // an archive without an index defines nothing a linker finds
    const std::size_t Size = std::strtoul(std::string(Header + 8 + 48, 10).c_str(), nullptr, 10);
    std::string Index(Size, '\0');
    Stream.read(Index.data(), static_cast<std::streamsize>(Size));
    if (Size < 4 || static_cast<std::size_t>(Stream.gcount()) != Size)
      throw EBuildError(Library.string() + ": ends inside its index");
    const auto Byte = [&](std::size_t At) { return static_cast<unsigned char>(Index[At]); };
    const std::size_t Count = (std::size_t{Byte(0)} << 24) | (std::size_t{Byte(1)} << 16) |
                              (std::size_t{Byte(2)} << 8) | Byte(3);
    if (Count > (Size - 4) / 4)
      throw EBuildError(Library.string() + ": ends inside its index");
    for (std::size_t At = 4 + Count * 4, Read = 0; At < Size && Read < Count; ++Read) {
      const std::size_t End = std::min(Index.find('\0', At), Size);
      Symbols.push_back({Index.substr(At, End - At), 0});
      At = End + 1;
    }
    return Symbols;
  }
  const TElfFile File(Library, ET_DYN);
  File.ForEachSymbol(SHT_DYNSYM, [&](const Elf64_Sym& Symbol, std::string Name, std::size_t) {
    if (Symbol.st_shndx != SHN_UNDEF && ELF64_ST_BIND(Symbol.st_info) != STB_LOCAL)
      Symbols.push_back({std::move(Name), Symbol.st_value});
  });
  return Symbols;
}

std::string WithoutVersion(const std::string& Symbol) {
  // "unlink@GLIBC_2.2.5", "open@@GLIBC_2.2.5".
  return Symbol.substr(0, Symbol.find('@'));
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

// The object of a compile command: what follows -o, in its directory.
fs::path ObjectOf(const std::string& Directory, const std::vector<std::string>& Words) {
  for (std::size_t Index = 0; Index + 1 < Words.size(); ++Index)
    if (Words[Index] == "-o")
      return fs::path(Directory) / Words[Index + 1];
  return fs::path();
}

std::vector<TCompiledSource> ReadCompileCommands(const fs::path& BuildFolder) {
  const fs::path File = BuildFolder / "compile_commands.json";
  const std::string Text = ReadBytes(File);
  // An array of objects, each of the members directory, command and file,
  // as CMake writes them.
  std::vector<TCompiledSource> Sources;
  std::string Directory, Source, Command;
  for (std::size_t At = 0; At < Text.size();) {
    if (Text[At] == '}') {
      const std::vector<std::string> Words = SplitCommand(Command);
      const fs::path Object = ObjectOf(Directory, Words);
      if (Source.empty() || Object.empty())
        throw EBuildError(File.string() + ": an entry names no source or no object");
      Sources.push_back({fs::path(Directory) / Source, Object, Words});
      Directory.clear();
      Source.clear();
      Command.clear();
    }
    if (Text[At] != '"') {
      ++At;
      continue;
    }
    const std::string Key = JsonString(Text, At);
    At = Text.find_first_not_of(" \t\r\n", At);
    if (At == std::string::npos || Text[At] != ':')
      continue;
    At = Text.find_first_not_of(" \t\r\n", At + 1);
    if (At == std::string::npos || Text[At] != '"')
      continue;
    const std::string Value = JsonString(Text, At);
    if (Key == "directory")
      Directory = Value;
    else if (Key == "file")
      Source = Value;
    else if (Key == "command")
      Command = Value;
  }
  if (Sources.empty())
    throw EBuildError(File.string() + ": compiles nothing");
  return Sources;
}

} // namespace LayerCheck

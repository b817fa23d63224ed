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

#include "tools/layercheck/Objects.h"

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

namespace {

// What an object's tables tell of its symbols, read in three passes: the
// groups of copies that the linker keeps once, the symbols, and the
// relocations of the sections that the program loads.
class TObjectReader {
public:
  explicit TObjectReader(const fs::path& Object) : MFile(Object, ET_REL) {}
  TObjectSymbols Read() {
    ReadGroups();
    ReadSymbols();
    ReadRelocations();
    return std::move(MSymbols);
  }

private:
  // The groups of copies (an inline function's code and its tables of
  // exceptions), by their symbols' indexes.
  void ReadGroups();
  // The symbols; by section, the weak copies it holds (an inline
  // function's or a template's) and whether it holds anything else named.
  void ReadSymbols();
  // What uses each undefined symbol: the object's own code, or weak copies
  // alone (by their sections).
  void ReadRelocations();

  const TElfFile MFile;
  TObjectSymbols MSymbols;
  std::unordered_map<std::size_t, std::vector<std::size_t>> MGroups;
  // By index, the undefined symbols' positions in MSymbols.Undefined.
  std::unordered_map<std::size_t, std::size_t> MUndefined;
  // By section: a weak copy by its position in MSymbols.Weak, a group by
  // its symbol.
  std::unordered_map<std::size_t, std::vector<std::size_t>> MWeakOf;
  std::unordered_map<std::size_t, std::string> MGroupOf;
  std::unordered_set<std::size_t> MOwnCode;
};

void TObjectReader::ReadGroups() {
  for (const Elf64_Shdr& Group : MFile.Sections())
    if (Group.sh_type == SHT_GROUP && MFile.At<Elf64_Word>(Group.sh_offset) == GRP_COMDAT)
      for (std::size_t Offset = sizeof(Elf64_Word); Offset + sizeof(Elf64_Word) <= Group.sh_size;
           Offset += sizeof(Elf64_Word))
        MGroups[Group.sh_info].push_back(MFile.At<Elf64_Word>(Group.sh_offset + Offset));
}

void TObjectReader::ReadSymbols() {
  std::unordered_map<std::size_t, std::string> Signatures;
  MFile.ForEachSymbol(SHT_SYMTAB,
                      [&](const Elf64_Sym& Symbol, std::string Name, std::size_t Index) {
                        const unsigned char Binding = ELF64_ST_BIND(Symbol.st_info);
                        const unsigned char Type = ELF64_ST_TYPE(Symbol.st_info);
                        // GCC's objects for link-time optimisation hold its intermediate code
                        // and this marker alone.
                        if (Name == "__gnu_lto_slim")
                          MFile.Fail(LinkTimeObject);
                        if (Type == STT_SECTION || Type == STT_FILE)
                          return;
                        if (MGroups.count(Index))
                          Signatures[Index] = Name;
                        if (Symbol.st_shndx != SHN_UNDEF && Symbol.st_shndx < SHN_LORESERVE &&
                            (Type == STT_FUNC || Type == STT_OBJECT)) {
                          if (Binding == STB_WEAK)
                            MWeakOf[Symbol.st_shndx].push_back(MSymbols.Weak.size());
                          else
                            MOwnCode.insert(Symbol.st_shndx);
                        }
                        if (Binding == STB_LOCAL)
                          return;
                        if (Symbol.st_shndx == SHN_UNDEF) {
                          MUndefined[Index] = MSymbols.Undefined.size();
                          MSymbols.Undefined.push_back(std::move(Name));
                        } else if (Binding == STB_GLOBAL) {
                          MSymbols.Defined.push_back(std::move(Name));
                        } else {
                          MSymbols.Weak.push_back(std::move(Name));
                        }
                      });
  for (const auto& [Index, Members] : MGroups)
    if (const auto Signature = Signatures.find(Index); Signature != Signatures.end())
      for (const std::size_t Member : Members)
        if (!MOwnCode.count(Member))
          MGroupOf[Member] = Signature->second;
}

void TObjectReader::ReadRelocations() {
  const std::vector<Elf64_Shdr>& Sections = MFile.Sections();
  std::vector<bool> UsedByOwnCode(MSymbols.Undefined.size());
  std::vector<std::set<std::size_t>> Holders(MSymbols.Undefined.size());
  for (const Elf64_Shdr& Table : Sections) {
    if ((Table.sh_type != SHT_RELA && Table.sh_type != SHT_REL) ||
        Table.sh_info >= Sections.size() || (Sections[Table.sh_info].sh_flags & SHF_ALLOC) == 0)
      continue;
    const std::size_t Size = Table.sh_type == SHT_RELA ? sizeof(Elf64_Rela) : sizeof(Elf64_Rel);
    const bool Weak = MWeakOf.count(Table.sh_info) != 0 || MGroupOf.count(Table.sh_info) != 0;
    const bool Own = MOwnCode.count(Table.sh_info) != 0 || !Weak;
    // Data outside such a group (a variable's, a sanitizer's descriptions of
    // types) is its users', which only the offsets would tell: it counts for
    // none.
    if (!Weak && (Sections[Table.sh_info].sh_flags & SHF_EXECINSTR) == 0)
      continue;
    for (std::size_t Offset = 0; Offset + Size <= Table.sh_size; Offset += Size) {
      const auto Relocation = MFile.At<Elf64_Rel>(Table.sh_offset + Offset);
      const auto Target = MUndefined.find(ELF64_R_SYM(Relocation.r_info));
      if (Target == MUndefined.end())
        continue;
      if (Own)
        UsedByOwnCode[Target->second] = true;
      else
        Holders[Target->second].insert(Table.sh_info);
    }
  }
  for (std::size_t Index = 0; Index < MSymbols.Undefined.size(); ++Index) {
    if (UsedByOwnCode[Index])
      MSymbols.OwnUses.push_back(MSymbols.Undefined[Index]);
    std::set<std::string> Copies;
    for (const std::size_t Section : Holders[Index]) {
      if (const auto Group = MGroupOf.find(Section); Group != MGroupOf.end()) {
        Copies.insert(Group->second);
        continue;
      }
      for (const std::size_t Copy : MWeakOf[Section])
        Copies.insert(MSymbols.Weak[Copy]);
    }
    if (!Copies.empty())
      MSymbols.HeldBy.emplace(MSymbols.Undefined[Index],
                              std::vector<std::string>(Copies.begin(), Copies.end()));
  }
  std::sort(MSymbols.OwnUses.begin(), MSymbols.OwnUses.end());
}

} // namespace

TObjectSymbols ReadObjectSymbols(const fs::path& Object) {
  return TObjectReader(Object).Read();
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

std::vector<std::string> ReadLinkedLibraries(const fs::path& BuildFolder) {
  std::vector<std::string> Libraries;
  std::set<std::string> Seen;
  const fs::path Root = fs::weakly_canonical(BuildFolder);
  const auto Take = [&](const std::string& Line) {
    for (const std::string& Word : SplitCommand(Line)) {
      const std::string Name = fs::path(Word).filename().string();
      const bool Library =
          Name.rfind("lib", 0) == 0 &&
          (Name.ends_with(".so") || Name.ends_with(".a") || Name.find(".so.") != std::string::npos);
      // The tree's own archives stand in the build folder.
      const bool Outside =
          fs::path(Word).is_absolute() &&
          fs::weakly_canonical(Word).lexically_relative(Root).string().rfind("..", 0) == 0;
      if (((Library && Outside) || (Word.size() > 2 && Word.rfind("-l", 0) == 0)) &&
          Seen.insert(Word).second)
        Libraries.push_back(Word);
    }
  };
  std::error_code Error;
  if (std::ifstream Ninja(BuildFolder / "build.ninja"); Ninja) {
    for (std::string Line; std::getline(Ninja, Line);)
      if (Line.rfind("  LINK_LIBRARIES = ", 0) == 0)
        Take(Line.substr(19));
    return Libraries;
  }
  for (auto It = fs::recursive_directory_iterator(BuildFolder, Error);
       It != fs::recursive_directory_iterator(); It.increment(Error))
    if (It->path().filename() == "link.txt") {
      std::ifstream Link(It->path());
      for (std::string Line; std::getline(Link, Line);)
        Take(Line);
    }
  return Libraries;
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

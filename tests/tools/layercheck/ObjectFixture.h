#pragma once

// Objects for the layer check's tests: ELF objects written with the symbols a
// test names, and sources compiled with the flags of a file of the tree.

#include <cstring>
#include <elf.h>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/Programs.h"
#include "tests/support/ScratchFolder.h"
#include "tools/layercheck/Objects.h"
#include "tools/layercheck/Table.h"
#include "tools/layercheck/TreeCheck.h"

namespace LayerCheckTest {

// The symbols of an object to write, by their mangled names.
struct TSymbols {
  std::vector<std::string> Undefined = {};
  std::vector<std::string> Defined = {};
  std::vector<std::string> Weak = {};  // defined weakly, as an inline function's copy
  std::vector<std::string> Local = {}; // of the object alone
  // Its sections counted as in an object of too many for the header.
  bool ManySections = false;
};

template <typename T> void Append(std::string& Bytes, const T& Value) {
  Bytes.append(reinterpret_cast<const char*>(&Value), sizeof(T));
}

// A relocatable 64-bit ELF object of little-endian byte order with an empty
// text section and Symbols, as a compiler writes them.
inline std::string ObjectBytes(const TSymbols& Symbols) {
  std::string Names(1, '\0');
  std::vector<Elf64_Sym> Table(1, Elf64_Sym{});
  const auto Add = [&](const std::vector<std::string>& List, unsigned char Binding,
                       Elf64_Section Section) {
    for (const std::string& Name : List) {
      Elf64_Sym Symbol{};
      Symbol.st_name = static_cast<Elf64_Word>(Names.size());
      Symbol.st_info = ELF64_ST_INFO(Binding, Section == SHN_UNDEF ? STT_NOTYPE : STT_FUNC);
      Symbol.st_shndx = Section;
      Table.push_back(Symbol);
      Names += Name + '\0';
    }
  };
  Add(Symbols.Local, STB_LOCAL, 1);
  Add(Symbols.Undefined, STB_GLOBAL, SHN_UNDEF);
  Add(Symbols.Defined, STB_GLOBAL, 1);
  Add(Symbols.Weak, STB_WEAK, 1);
  const std::string SectionNames = std::string("\0.text\0.symtab\0.strtab\0.shstrtab\0", 33);
  // The header, then the symbols, their names and the sections' names, then
  // the section headers.
  const std::size_t SymbolsAt = sizeof(Elf64_Ehdr);
  const std::size_t NamesAt = SymbolsAt + Table.size() * sizeof(Elf64_Sym);
  const std::size_t SectionNamesAt = NamesAt + Names.size();
  const std::size_t HeadersAt = SectionNamesAt + SectionNames.size();
  Elf64_Ehdr Header{};
  std::memcpy(Header.e_ident, ELFMAG, SELFMAG);
  Header.e_ident[EI_CLASS] = ELFCLASS64;
  Header.e_ident[EI_DATA] = ELFDATA2LSB;
  Header.e_ident[EI_VERSION] = EV_CURRENT;
  Header.e_type = ET_REL;
  Header.e_machine = EM_X86_64;
  Header.e_version = EV_CURRENT;
  Header.e_shoff = HeadersAt;
  Header.e_ehsize = sizeof(Elf64_Ehdr);
  Header.e_shentsize = sizeof(Elf64_Shdr);
  Header.e_shnum = Symbols.ManySections ? 0 : 5;
  Header.e_shstrndx = 4;
  std::string Bytes;
  Append(Bytes, Header);
  for (const Elf64_Sym& Symbol : Table)
    Append(Bytes, Symbol);
  Bytes += Names + SectionNames;
  const auto Section = [](Elf64_Word Name, Elf64_Word Type, std::size_t Offset, std::size_t Size) {
    Elf64_Shdr Result{};
    Result.sh_name = Name;
    Result.sh_type = Type;
    Result.sh_offset = Offset;
    Result.sh_size = Size;
    return Result;
  };
  Elf64_Shdr First{};
  if (Symbols.ManySections)
    First.sh_size = 5;
  Append(Bytes, First);
  Append(Bytes, Section(1, SHT_PROGBITS, SymbolsAt, 0));
  Elf64_Shdr SymbolTable = Section(7, SHT_SYMTAB, SymbolsAt, Table.size() * sizeof(Elf64_Sym));
  SymbolTable.sh_link = 3;
  SymbolTable.sh_info = static_cast<Elf64_Word>(1 + Symbols.Local.size());
  SymbolTable.sh_entsize = sizeof(Elf64_Sym);
  Append(Bytes, SymbolTable);
  Append(Bytes, Section(15, SHT_STRTAB, NamesAt, Names.size()));
  Append(Bytes, Section(23, SHT_STRTAB, SectionNamesAt, SectionNames.size()));
  return Bytes;
}

// A word for a shell's single quotes.
inline std::string ShellWord(const std::string& Word) {
  std::string Result = "'";
  for (const char C : Word)
    Result += C == '\'' ? std::string("'\\''") : std::string(1, C);
  return Result + "'";
}

// A build folder's compile commands: each source (a path below Tree) with
// its object and its command.
struct TEntry {
  std::string Source;
  std::string Object;
  std::vector<std::string> Command;
};
inline void WriteCompileCommands(const std::string& BuildFolder, const std::string& Tree,
                                 const std::vector<TEntry>& Entries) {
  std::string Json = "[\n";
  for (const TEntry& Entry : Entries) {
    std::string Command;
    std::vector<std::string> Words = Entry.Command;
    if (Words.empty())
      Words = {"c++", "-o", Entry.Object, "-c", Tree + "/" + Entry.Source};
    for (const std::string& Word : Words)
      Command.append(Command.empty() ? "" : " ").append(ShellWord(Word));
    std::string Escaped;
    for (const char C : Command) {
      if (C == '"' || C == '\\')
        Escaped += '\\';
      Escaped += C;
    }
    Json += std::string(Json.size() > 2 ? ",\n" : "") + "{\"directory\": \"" + BuildFolder +
            "\", \"command\": \"" + Escaped + "\", \"file\": \"" + Tree + "/" + Entry.Source +
            "\"}";
  }
  TestSupport::WriteWholeFile(BuildFolder + "/compile_commands.json", Json + "\n]\n");
}

// The command by which the build in BuildFolder compiles Source, or none
// where that build does not compile it.
inline std::vector<std::string> CommandOf(const std::string& BuildFolder,
                                          const std::filesystem::path& Source) {
  for (const LayerCheck::TCompiledSource& Compiled : LayerCheck::ReadCompileCommands(BuildFolder))
    if (Compiled.Source == Source)
      return Compiled.Command;
  return {};
}

// The flags by which the build in BuildFolder finds Qt's headers (each
// "-isystem" with its folder), from its compile commands.
inline std::vector<std::string> QtIncludeFlags(const std::string& BuildFolder) {
  std::set<std::string> Folders;
  for (const LayerCheck::TCompiledSource& Compiled : LayerCheck::ReadCompileCommands(BuildFolder))
    for (std::size_t Index = 0; Index + 1 < Compiled.Command.size(); ++Index)
      if ((Compiled.Command[Index] == "-isystem" || Compiled.Command[Index] == "-I") &&
          Compiled.Command[Index + 1].find("/Qt") != std::string::npos)
        Folders.insert(Compiled.Command[Index + 1]);
  std::vector<std::string> Flags;
  for (const std::string& Folder : Folders) {
    Flags.push_back("-isystem");
    Flags.push_back(Folder);
  }
  return Flags;
}

// Command with the source and the object replaced: the same flags for
// another file. The library's precompiled header is left out: it serves the
// library's own sources, and no longer fits flags that the caller adds (GCC
// refuses it at another optimisation).
inline std::vector<std::string> CommandFor(const std::vector<std::string>& Command,
                                           const std::string& OldSource, const std::string& Source,
                                           const std::string& Object) {
  const auto Precompiled = [](const std::string& Word) {
    return Word.find("cmake_pch.hxx") != std::string::npos;
  };
  std::vector<std::string> Result;
  for (std::size_t Index = 0; Index < Command.size(); ++Index) {
    const std::string& Word = Command[Index];
    const bool HasNext = Index + 1 < Command.size();
    if (Word == "-Winvalid-pch")
      continue;
    // GCC's "-include <header>"; clang's "-Xclang -include(-pch) -Xclang <header>".
    if (Word == "-include" && HasNext && Precompiled(Command[Index + 1])) {
      ++Index;
      continue;
    }
    if (Word == "-Xclang" && Index + 3 < Command.size() &&
        (Command[Index + 1] == "-include" || Command[Index + 1] == "-include-pch") &&
        Precompiled(Command[Index + 3])) {
      Index += 3;
      continue;
    }
    if (Word == OldSource)
      Result.push_back(Source);
    else if (Word == "-o" && HasNext) {
      Result.push_back(Word);
      Result.push_back(Object);
      ++Index;
    } else
      Result.push_back(Word);
  }
  return Result;
}

} // namespace LayerCheckTest

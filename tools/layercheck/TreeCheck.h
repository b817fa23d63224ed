#pragma once

// The layer check of a tree: its includes, and what the objects of its build
// use, against the layer table.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tools/layercheck/Table.h"

namespace LayerCheck {

// What a check found: its violations, each "<file>:<line>: <what>" (without
// the line for an object's symbol or a whole file), sorted; and what it could
// not check, each a sentence.
struct TReport {
  std::vector<std::string> Violations;
  std::vector<std::string> Unchecked;
};

// Every violation of the table in the tree below Root, and, where Build
// names a build folder, in what the objects of that build use.
//
// Includes: a quoted include that names no file of the tree finds the
// system's header of that name, and is checked as one; a computed include is
// refused outside the platform; every file of the tree that a read file
// includes is read. What a row's "uses" or "POSIX" column names but no
// include or use of the row's folder reaches is a violation of the table
// itself, at the row's line of the table's file. Hidden folders and build
// folders at the root are not read.
//
// Objects: each symbol an object needs from elsewhere (its version stripped)
// is checked against the row of its source, by where the build defines it:
// a symbol that an object of the tree defines as an include of the header
// of the defining folder (or one below it) that declares it, else of the
// defining source's module header; a symbol of the C and C++ runtimes and
// of the other libraries that the programs link as the POSIX column gives
// it, where it is not what every row may use (IsComputing); Qt's as the Qt
// column gives it, and beyond what computes of it (IsComputingQt) as the
// POSIX column does; what the compiler adds passes. A global definition of
// a name of the runtimes outside the rows that may use the system is a
// violation. Every source that the compile commands name is read, one that
// the build generates against the row of its target's folder; one whose
// object is missing is a violation: the check reads a whole build. Throws EBuildError for a build
// whose objects cannot be read (one for link-time optimisation) or whose C library cannot be found.
// Assembly outside the platform is a violation of its file.
TReport CheckTree(const std::filesystem::path& Root, const TTable& Table,
                  const std::optional<std::filesystem::path>& Build = std::nullopt);

} // namespace LayerCheck

#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "Platform/System/FileIdentity.h"
#include "Platform/System/Files.h"

// The one composition of replacing a file as a whole by a new one: every
// file that the programs replace (a saved project, an export, a settings
// file, a report) goes through it.
//
// The new file is written beside the file it replaces, its target, under a
// name of its own (".<name>.<digits>~"), made privately and exclusively and
// held against deletion from its making. Once it is complete, Place writes it through to the
// device, gives it the target's permissions and group (a new file's where
// there is no target), renames it over the target and writes the folder
// through. A reader sees the old file or the new one, never a part. A
// replacement that was not placed removes its new file.
//
// A killed program leaves its new file behind: every replacement first
// removes those of its target that no running program holds (an empty one
// only once it is a minute old: a program that makes its file before it
// holds it may be between the two), and an empty claim of the target's name
// that a program killed before its rename left there, known by its mark
// (Files.h, IsLeftoverClaim): any other file at the target's name stays.
//
// Every function reports failure by its result and leaves the reason in
// errno, as Files.h does.
namespace Platform {

// A symbolic link at the target's name.
enum class TLinkHandling {
  // Is followed: the file it names is replaced, and the link stays.
  FOLLOW,
  // Is itself replaced by the new file; the file it names stays as it is.
  REPLACE,
};

// Where the new file goes.
enum class TPlacement {
  // Over whatever file is at the target's name, or where there is none.
  REPLACE,
  // Only where nothing is at the name: else EEXIST, and nothing changes.
  ONLY_NEW,
};

// A folder that cannot be written through once the new file took the
// target's place, so that the change may not survive a power cut.
enum class TFolderSync {
  // Fails Place (Placed still tells that the new file is in place).
  REPORTED,
  // Is not reported: the caller takes the file as written.
  QUIET,
};

class TReplacement {
public:
  // NewFile PRIVATE keeps the new file readable and writable by its owner
  // alone, whatever the target's permissions; BY_UMASK gives it the target's
  // (a new file's where there is no target).
  explicit TReplacement(const std::string& Target, TLinkHandling Link = TLinkHandling::FOLLOW,
                        TPrivacy NewFile = TPrivacy::BY_UMASK);
  // Removes the new file unless it took the target's place; errno stays.
  ~TReplacement();
  TReplacement(const TReplacement&) = delete;
  TReplacement& operator=(const TReplacement&) = delete;

  // Makes the new file; false with errno when the folder takes none.
  bool Make();
  // The new file's name, once made.
  const std::string& NewFile() const { return MNewFile; }
  // The name replaced: the target given, or where its links lead.
  const std::string& Target() const { return MTarget; }
  // The new file, open for reading and writing (-1 before Make and after
  // HandOver). Others may open it too; none may delete it.
  int Descriptor() const { return MFd; }
  // For a writer that keeps the new file open as its own and holds it so
  // (a holder that shares no deletion): the replacement lets its own hold go.
  // The writer may even put another file under the new file's name; Place
  // takes what is there then.
  void HandOver();

  // Writes the new file's data through to the device, once: a later Sync
  // or Place does not again. Data written through another descriptor of
  // the file counts as well.
  bool Sync();
  // For a caller that agreed to replace the file at the target's name as it
  // was then (Agreed), and keeps it open until Place (so that its inode
  // passes to no other file meanwhile), which its locks cannot keep every
  // other program from (one that takes no locks writes or renames as it
  // likes; on a file system without locks, so does every program): a
  // placement that replaces takes the target's place only while the target
  // is that file, unchanged, as one look right before the rename finds it
  // (TFileIdentity); where another file stands there, or that one was
  // written meanwhile, it fails with EEXIST and that file stays, and where
  // none does, it places the new file as ONLY_NEW.
  void ReplaceOnly(const TFileIdentity& Agreed) {
    MReplaceOnly = true;
    MAgreed = Agreed;
  }
  // For a caller that writes only into the folder that the target's name
  // led to when the user agreed (Folder, its device and inode): a placement
  // goes ahead only while the target's folder is that one, as the same last
  // look finds it; where another folder stands at its path (another file
  // system mounted there, or the one that was gone from there; the folder
  // renamed and another made in its place), it fails with EEXIST and
  // nothing changes there, and where none can be looked at, with the
  // system's reason. A new file that is gone from its name by then, its
  // folder moved with it, fails so too.
  void OnlyInFolder(const TFileIdentity& Folder) {
    MOnlyInFolder = true;
    MFolder = Folder;
  }

  // Finishes the new file, once, as Place does first: writes it through and
  // gives it the target's permissions and group (a new file's where there
  // is no target). It is then as it takes the target's place, for a caller
  // that takes its record and reads it back before Place: what another
  // program does to it from then on, the rename's moment and after
  // included, is a change of it. False with errno when that fails.
  bool Finish();
  // Puts the new file in the target's place as the header says, finishing
  // it first (Finish). False with errno when that fails: the new file is
  // then removed with the replacement, unless it took the target's place
  // (Placed) and only the folder could not be written through.
  bool Place(TPlacement How, TFolderSync Folder);
  // Whether the new file took the target's place.
  bool Placed() const { return MPlaced; }

private:
  // Whether the target's folder is the one of OnlyInFolder: false with
  // EEXIST where another one stands at its path, or with the reason where
  // none can be looked at.
  bool InAgreedFolder() const;
  // Whether the new file still stands under its name: false with ENOENT
  // where it is gone, or as InAgreedFolder where its folder went with it.
  bool NewFileNamed() const;

  std::string MTarget;
  // The file whose permissions the new file takes, empty for none.
  std::string MPermissionsFrom;
  TPrivacy MPrivacy;
  // The longest name that the target's file system takes.
  std::size_t MNameMax;
  std::string MNewFile;
  int MFd = -1;
  bool MSynced = false;
  bool MFinished = false;
  bool MPlaced = false;
  bool MReplaceOnly = false;
  TFileIdentity MAgreed;
  bool MOnlyInFolder = false;
  TFileIdentity MFolder;
};

// The name of the new file of a replacement of the file named TargetName
// (without a folder) numbered Number (at most 10 digits), on a file system
// whose names are at most NameMax bytes: ".<TargetName>.<Number>~", or,
// where that would be too long, ".<the start of TargetName>.<a hash of
// TargetName>.<Number>~". Whatever it gives, IsSiblingName knows.
std::string SiblingName(const std::string& TargetName, const std::string& Number,
                        std::size_t NameMax = 255);
// SiblingName with the number Number, written with its closing zero into
// Buffer of Size bytes, allocating nothing: for a file made where nothing
// may be allocated (the report of a crash). False when Buffer may be too
// small for it.
bool PutSiblingName(std::string_view TargetName, std::uint32_t Number, char* Buffer,
                    std::size_t Size, std::size_t NameMax = 255);
// Whether Name (without a folder) is a SiblingName of TargetName.
bool IsSiblingName(const std::string& Name, const std::string& TargetName,
                   std::size_t NameMax = 255);

} // namespace Platform
